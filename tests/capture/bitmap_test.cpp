#include "capture/bitmap.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(Bitmap, KeepsItsMemoryWhileTheSizeStays) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.isEmpty());
    bitmap.setSize(7, 3);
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
    bitmap.setSize(8, 3);
    EXPECT_EQ(bitmap.sizeInBytes(), 96u);
    EXPECT_EQ(bitmap.map().pitch, 32);
}

TEST(Bitmap, NegativeSizesGiveAnEmptyBitmap) {
    Bitmap bitmap;
    bitmap.setSize(5, 5);
    bitmap.setSize(-2, 4);
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 4);
    EXPECT_EQ(bitmap.sizeInBytes(), 0u);
}

}  // namespace
}  // namespace tessarin
