/*
 * Tests Bitmap's buffer rules. setSize reuses the existing memory, uncleared, whenever the byte
 * count stays the same. adopt shares a caller's array until the next setSize. A negative width
 * leaves an empty bitmap.
 */
#include "capture/bitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessarin {
namespace {

TEST(Bitmap, KeepsItsMemoryWhileTheSizeStays) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.isEmpty());
    bitmap.setSize(7, 3);
    // Each pixel takes four bytes, so 7 × 4 gives a pitch of 28, and three rows give 84 bytes.
    EXPECT_EQ(bitmap.pitch(), 28);
    EXPECT_EQ(bitmap.sizeInBytes(), 84u);
    const std::uint8_t* bits = bitmap.constBits();
    bitmap.map().bits[83] = 0x5A;
    bitmap.setSize(7, 3);
    EXPECT_EQ(bitmap.constBits(), bits);
    EXPECT_EQ(bitmap.constBits()[83], 0x5A);  // not cleared
    bitmap.setSize(3, 7);                     // same bytes, other shape
    EXPECT_EQ(bitmap.constBits(), bits);
    EXPECT_EQ(bitmap.pitch(), 12);
    // 8 × 3 needs 96 bytes, so the pitch becomes 32 and both pitch accessors agree.
    bitmap.setSize(8, 3);
    EXPECT_EQ(bitmap.sizeInBytes(), 96u);
    EXPECT_EQ(bitmap.map().pitch, 32);
}

TEST(Bitmap, AdoptedPixelsAreSharedUntilTheNextSetSize) {
    auto lent = std::make_shared<std::uint8_t[]>(2 * 3 * 4);
    lent[5] = 0x77;
    Bitmap bitmap;
    bitmap.adopt(2, 3, lent);
    EXPECT_EQ(bitmap.constBits(), lent.get());
    EXPECT_EQ(bitmap.pitch(), 8);
    EXPECT_EQ(bitmap.sizeInBytes(), 24u);
    EXPECT_EQ(lent.use_count(), 2);
    // Same size, but the lender may reuse its memory: the bitmap must write into its own.
    bitmap.setSize(2, 3);
    EXPECT_NE(bitmap.constBits(), lent.get());
    // The count falls back to 1, which shows the bitmap dropped its share, while the lender's byte
    // 5 keeps what was written.
    EXPECT_EQ(lent.use_count(), 1);
    EXPECT_EQ(lent[5], 0x77);
}

TEST(Bitmap, NegativeSizesGiveAnEmptyBitmap) {
    Bitmap bitmap;
    bitmap.setSize(5, 5);
    bitmap.setSize(-2, 4);
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.width(), 0);
    // Only the width is clamped to 0 and the height is kept, yet zero width alone makes the bitmap
    // empty with no bytes.
    EXPECT_EQ(bitmap.height(), 4);
    EXPECT_EQ(bitmap.sizeInBytes(), 0u);
}

}  // namespace
}  // namespace tessarin
