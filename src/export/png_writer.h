#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessarin {

// A picture in memory as the capture and Qt keep it: rows of B, G, R, A bytes, `pitch` bytes
// apart. With hasAlpha false the A bytes are ignored and the file is RGB, which is smaller.
struct PngSource {
    const std::uint8_t* bgra = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;
    bool hasAlpha = false;
};

// Takes the next piece of the file; returns false when it could not be stored.
using PngSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Encodes the picture as an ordinary 8-bit RGB or RGBA PNG, tuned for screen pictures (zlib
// level 1, the Sub filter), reading the rows straight from `source`. Horizontal bands are
// compressed on the available cores into one zlib stream. Returns false as soon as the sink
// refuses a piece; throws std::invalid_argument for an empty or oversized picture and
// std::runtime_error (or std::bad_alloc) when compression itself fails.
bool writePng(const PngSource& source, const PngSink& sink);

// The same PNG as one block of bytes, for the clipboard.
std::vector<std::uint8_t> encodePng(const PngSource& source);

// True when every A byte of the picture is 0xFF.
bool isOpaque(const PngSource& source);

}  // namespace tessarin
