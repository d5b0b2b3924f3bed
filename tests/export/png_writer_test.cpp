/*
 * Tests the PNG encoder by decoding its output with libpng's simplified reader and comparing every
 * pixel with the source. Source pictures are B,G,R,A rows with junk bytes after each row, so a
 * pitch wider than the row is always exercised, and PngSource tells the encoder whether to keep
 * the alpha channel. Other tests check that writePng stops at the first refused write, that
 * invalid sources throw std::invalid_argument, and that isOpaque checks alpha all the way to the
 * last pixel.
 */
#include "export/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// A B,G,R,A picture with `padding` junk bytes after each row, as a pitch wider than the row.
struct Picture {
    int width, height, padding;
    std::vector<std::uint8_t> bytes;
    PngSource source(bool hasAlpha) const {
        // The pitch is the row's 4 bytes per pixel plus the padding, the same stride pixel() uses.
        return {bytes.data(), width, height, std::ptrdiff_t(width) * 4 + padding, hasAlpha};
    }
    const std::uint8_t* pixel(int x, int y) const {
        return bytes.data() + y * (std::ptrdiff_t(width) * 4 + padding) + x * 4;
    }
};

// Noise with flat patches, so deflate finds both literals and matches. With randomAlpha the
// A bytes are random too, otherwise 0xFF.
Picture makePicture(int width, int height, int padding, bool randomAlpha, unsigned seed) {
    Picture p{width, height, padding, {}};
    p.bytes.resize(std::size_t(width * 4 + padding) * height);
    std::mt19937 rng(seed);
    // Every byte is random at first, the padding included, so an encoder that read the padding
    // would give wrong pixels.
    for (auto& b : p.bytes) b = std::uint8_t(rng());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* px = const_cast<std::uint8_t*>(p.pixel(x, y));
            // Pixels on diagonal bands where (x / 7 + y / 5) % 3 is 0 get B, G and R set to 0x40;
            // alpha is left alone.
            if ((x / 7 + y / 5) % 3 == 0) std::memset(px, 0x40, 3);  // flat patches
            // Without randomAlpha every A byte becomes 0xFF; the padding keeps its random junk.
            if (!randomAlpha) px[3] = 0xFF;
        }
    }
    return p;
}

// Decodes with libpng's own reader to R,G,B,A rows.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& file, int& width, int& height) {
    png_image image{};
    // The simplified API requires the version field to be set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    // Asking for RGBA makes libpng convert RGB files too, adding an opaque alpha.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks libpng for tightly packed rows, the size PNG_IMAGE_SIZE allotted.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    width = int(image.width);
    height = int(image.height);
    return rgba;
}

TEST(PngWriter, DecodesToTheSourcePixels) {
    struct Case {
        const char* name;
        int width, height, padding;
        bool randomAlpha, alpha;
    };
    // Heights of 128 rows and more are split into bands compressed on several threads.
    const Case cases[] = {
        {"1 x 1 opaque", 1, 1, 0, false, false},
        {"1 x 1 transparent", 1, 1, 0, true, true},
        {"odd width opaque", 333, 17, 0, false, false},
        {"odd width with alpha", 77, 9, 12, true, true},
        {"junk alpha bytes written as RGB", 45, 13, 0, true, false},
        {"one column tall", 1, 700, 4, false, false},
        {"bands, opaque", 517, 611, 8, false, false},
        {"bands with alpha", 260, 1031, 0, true, true},
        {"wide single row", 4099, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = makePicture(c.width, c.height, c.padding, c.randomAlpha, 7);
        const std::vector<std::uint8_t> file = encodePng(p.source(c.alpha));
        // The smallest valid start is 33 bytes: the 8-byte signature and the 25-byte IHDR chunk,
        // made of 4 bytes length, 4 type, 13 data and 4 CRC.
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(file[25], c.alpha ? 6 : 2) << "colour type RGBA or RGB";

        int width = 0, height = 0;
        const std::vector<std::uint8_t> rgba = decode(file, width, height);
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = p.pixel(x, y);
                const std::uint8_t* d = rgba.data() + (std::size_t(y) * width + x) * 4;
                // Written as RGB, a pixel must decode as opaque whatever its source A byte held.
                const std::uint8_t a = c.alpha ? s[3] : 0xFF;
                // The source is B,G,R,A and the decoded rows are R,G,B,A, hence the swapped
                // indices; wrong pixels are counted so one failure reports them all.
                wrong += d[0] != s[2] || d[1] != s[1] || d[2] != s[0] || d[3] != a;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels differing from the source";
    }
}

TEST(PngWriter, StopsWhenTheSinkRefuses) {
    const Picture p = makePicture(300, 400, 0, false, 3);
    // The full size is measured first so that every budget below lies under it and the sink has to
    // refuse at some call.
    const std::size_t whole = encodePng(p.source(false)).size();
    // The budgets cover a refusal on the very first write, a few bytes in, halfway, and just
    // before the end.
    for (std::size_t allowed : {std::size_t{0}, std::size_t{40}, whole / 2, whole - 5}) {
        SCOPED_TRACE(allowed);
        std::size_t taken = 0;
        int callsAfterRefusal = 0;
        bool refused = false;
        const bool ok = writePng(p.source(false), [&](const std::uint8_t*, std::size_t size) {
            if (refused) ++callsAfterRefusal;
            // The assignment sets refused, and the negation makes the sink return false.
            if (taken + size > allowed) return !(refused = true);
            taken += size;
            return true;
        });
        EXPECT_FALSE(ok);
        // Once the sink has returned false, writePng must call it no more.
        EXPECT_EQ(callsAfterRefusal, 0);
    }
}

TEST(PngWriter, RejectsPicturesItCannotEncode) {
    const std::uint8_t pixel[8] = {};
    const PngSource bad[] = {
        {nullptr, 1, 1, 4, false},
        {pixel, 0, 1, 4, false},
        {pixel, 1, 0, 4, false},
        {pixel, 2, 1, 4, false},  // pitch shorter than the row
    };
    for (const PngSource& s : bad) EXPECT_THROW(encodePng(s), std::invalid_argument);
}

TEST(PngWriter, IsOpaqueLooksAtEveryAlphaByte) {
    Picture p = makePicture(31, 9, 4, false, 1);
    // The padding bytes are random, so this only holds if isOpaque reads the A bytes alone and
    // skips the padding.
    EXPECT_TRUE(isOpaque(p.source(false)));
    // The last row starts at 8 × (31 × 4 + 4) = 1024; pixel 30 adds 120 and the A byte 3 more,
    // giving byte 1147.
    p.bytes[(8 * (31 * 4 + 4)) + 30 * 4 + 3] = 0xFE;  // the last pixel only
    EXPECT_FALSE(isOpaque(p.source(false)));
}

}  // namespace
}  // namespace tessarin
