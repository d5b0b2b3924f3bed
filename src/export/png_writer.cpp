#include "export/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tessarin {
namespace {

// Level 1 with the Sub filter: measured on desktop pictures it keeps files within a few per
// cent of Qt's default writer (level 6, adaptive filters) at about a quarter of its time.
constexpr int kLevel = 1;
constexpr std::uint8_t kFilterSub = 1;
// Fewer rows than this per band cost more in thread start and lost context than they save.
constexpr int kMinRowsPerBand = 128;
constexpr unsigned kMaxBands = 4;
constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
constexpr int kMaxSide = 1 << 24;

// One band of rows compressed as raw deflate data. Every band but the last ends with a sync
// flush (byte aligned, no final block), so the bands' outputs concatenate into one stream.
struct Band {
    int firstRow = 0;
    int rowCount = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::exception_ptr error;
};

class Deflater {
  public:
    Deflater() {
        if (deflateInit2(&z_, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("PNG: zlib could not start");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `size` bytes and appends the output to `out`.
    void feed(const std::uint8_t* data, std::size_t size, int flush,
              std::vector<std::uint8_t>& out) {
        z_.next_in = const_cast<Bytef*>(data);  // zlib's API is not const-correct
        z_.avail_in = static_cast<uInt>(size);
        for (;;) {
            z_.next_out = buffer_.data();
            z_.avail_out = static_cast<uInt>(buffer_.size());
            const int rc = deflate(&z_, flush);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                throw std::runtime_error("PNG: zlib failed");
            }
            out.insert(out.end(), buffer_.data(), buffer_.data() + buffer_.size() - z_.avail_out);
            if (rc == Z_STREAM_END) return;
            // Done when all input is taken and deflate left room in the output buffer.
            if (z_.avail_in == 0 && z_.avail_out != 0 && flush != Z_FINISH) return;
        }
    }

  private:
    z_stream z_{};
    std::array<std::uint8_t, 65536> buffer_{};
};

// Turns one B,G,R,A row into a Sub-filtered R,G,B(,A) row: each byte minus the same channel
// of the pixel to its left, modulo 256. `out` holds 1 + width * channels bytes.
void filterRow(const std::uint8_t* src, int width, bool alpha, std::uint8_t* out) {
    *out++ = kFilterSub;
    std::uint8_t r0 = 0, g0 = 0, b0 = 0, a0 = 0;
    for (int x = 0; x < width; ++x, src += 4) {
        const std::uint8_t b = src[0], g = src[1], r = src[2];
        *out++ = static_cast<std::uint8_t>(r - r0);
        *out++ = static_cast<std::uint8_t>(g - g0);
        *out++ = static_cast<std::uint8_t>(b - b0);
        r0 = r, g0 = g, b0 = b;
        if (alpha) {
            const std::uint8_t a = src[3];
            *out++ = static_cast<std::uint8_t>(a - a0);
            a0 = a;
        }
    }
}

void compressBand(const PngSource& source, Band& band) {
    try {
        const int channels = source.hasAlpha ? 4 : 3;
        const std::size_t rowBytes = 1 + std::size_t(source.width) * channels;
        // A few rows at a time keep deflate's per-call cost low.
        const int rowsPerBlock = std::max(1, int(65536 / rowBytes));
        std::vector<std::uint8_t> block(rowBytes * rowsPerBlock);
        band.deflated.reserve(rowBytes * band.rowCount / 4);
        // The zlib header (32 KiB window, fastest level) opens the first band's data.
        if (band.firstRow == 0) band.deflated.assign({0x78, 0x01});
        Deflater deflater;
        const int end = band.firstRow + band.rowCount;
        for (int y = band.firstRow; y < end; y += rowsPerBlock) {
            const int rows = std::min(rowsPerBlock, end - y);
            for (int i = 0; i < rows; ++i) {
                filterRow(source.bgra + (y + i) * source.pitch, source.width, source.hasAlpha,
                          block.data() + i * rowBytes);
            }
            const std::size_t size = rowBytes * rows;
            band.adler = adler32(band.adler, block.data(), static_cast<uInt>(size));
            const bool final = y + rows == end;
            const int flush = !final ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
            deflater.feed(block.data(), size, flush, band.deflated);
        }
    } catch (...) {
        band.error = std::current_exception();
    }
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// Writes one chunk: length, type, data, CRC of type and data.
bool writeChunk(const PngSink& sink, const char* type, const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 8> head{};
    putU32(head.data(), static_cast<std::uint32_t>(size));
    std::copy(type, type + 4, head.begin() + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (size != 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::array<std::uint8_t, 4> tail{};
    putU32(tail.data(), static_cast<std::uint32_t>(crc));
    return sink(head.data(), head.size()) && (size == 0 || sink(data, size)) &&
           sink(tail.data(), tail.size());
}

// Writes `size` bytes of the zlib stream as IDAT chunks of at most kMaxChunk bytes.
bool writeIdat(const PngSink& sink, const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kMaxChunk) {
        if (!writeChunk(sink, "IDAT", data + at, std::min(kMaxChunk, size - at))) return false;
    }
    return true;
}

}  // namespace

bool isOpaque(const PngSource& source) {
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.bgra + y * source.pitch;
        std::uint8_t all = 0xFF;
        for (int x = 0; x < source.width; ++x) all &= row[4 * x + 3];
        if (all != 0xFF) return false;
    }
    return true;
}

bool writePng(const PngSource& source, const PngSink& sink) {
    if (source.bgra == nullptr || source.width <= 0 || source.height <= 0 ||
        source.width > kMaxSide || source.height > kMaxSide ||
        source.pitch < std::ptrdiff_t(source.width) * 4) {
        throw std::invalid_argument("PNG: no picture to encode");
    }
    // The Adler-32 sums are combined over lengths held in z_off_t (32 bits on Windows).
    const std::size_t rowBytes = 1 + std::size_t(source.width) * (source.hasAlpha ? 4 : 3);
    if (rowBytes * std::size_t(source.height) > std::size_t(std::numeric_limits<z_off_t>::max())) {
        throw std::invalid_argument("PNG: picture too large");
    }

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bandCount =
        std::clamp(source.height / kMinRowsPerBand, 1, int(std::min(cores, kMaxBands)));
    std::vector<Band> bands(bandCount);
    for (int i = 0; i < bandCount; ++i) {
        bands[i].firstRow = int(std::int64_t(source.height) * i / bandCount);
        bands[i].rowCount =
            int(std::int64_t(source.height) * (i + 1) / bandCount) - bands[i].firstRow;
        bands[i].last = i == bandCount - 1;
    }
    {
        // Bands without a thread of their own (none could be started) run on this one.
        std::vector<int> here = {0};
        std::vector<std::jthread> helpers;
        for (int i = 1; i < bandCount; ++i) {
            try {
                helpers.emplace_back([&source, &band = bands[i]] { compressBand(source, band); });
            } catch (const std::system_error&) {
                here.push_back(i);
            }
        }
        for (int i : here) compressBand(source, bands[i]);
    }  // the helpers are joined here
    for (const Band& band : bands) {
        if (band.error) std::rethrow_exception(band.error);
    }

    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};
    std::array<std::uint8_t, 13> ihdr{};
    putU32(ihdr.data(), static_cast<std::uint32_t>(source.width));
    putU32(ihdr.data() + 4, static_cast<std::uint32_t>(source.height));
    ihdr[8] = 8;                        // bits per channel
    ihdr[9] = source.hasAlpha ? 6 : 2;  // RGBA or RGB; compression, filter, interlace 0
    if (!sink(kSignature.data(), kSignature.size()) ||
        !writeChunk(sink, "IHDR", ihdr.data(), ihdr.size())) {
        return false;
    }

    // The zlib stream ends with the Adler-32 of all filtered rows, combined from the bands'.
    uLong adler = bands[0].adler;
    for (int i = 1; i < bandCount; ++i) {
        adler = adler32_combine(adler, bands[i].adler, z_off_t(rowBytes * bands[i].rowCount));
    }
    std::array<std::uint8_t, 4> trailer{};
    putU32(trailer.data(), static_cast<std::uint32_t>(adler));

    bands.back().deflated.insert(bands.back().deflated.end(), trailer.begin(), trailer.end());
    for (const Band& band : bands) {
        if (!writeIdat(sink, band.deflated.data(), band.deflated.size())) return false;
    }
    return writeChunk(sink, "IEND", nullptr, 0);
}

std::vector<std::uint8_t> encodePng(const PngSource& source) {
    std::vector<std::uint8_t> out;
    writePng(source, [&out](const std::uint8_t* data, std::size_t size) {
        out.insert(out.end(), data, data + size);
        return true;
    });
    return out;
}

}  // namespace tessarin
