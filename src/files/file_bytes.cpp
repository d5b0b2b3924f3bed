/*
 * Reads the start of a regular file in chunks and checks whether an existing regular file can be
 * opened for writing. Both give up before opening anything that is not a regular file, and they
 * report any failure as nothing or false.
 */
#include "files/file_bytes.h"

#include <algorithm>
#include <fstream>

namespace tessarin {

std::optional<std::string> readFileHead(const std::filesystem::path& file, std::size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (bytes.size() < maxBytes) {
        const std::size_t have = bytes.size();
        // The string grows by one chunk, is read into, and then shrinks to what arrived; with
        // maxBytes 100000 the reads ask for 65536 and then 34464 bytes.
        const std::size_t want = std::min(kChunk, maxBytes - have);
        bytes.resize(have + want);
        in.read(bytes.data() + have, static_cast<std::streamsize>(want));
        bytes.resize(have + static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return std::nullopt;
        if (!in) break;  // end of file
    }
    return bytes;
}

bool isWritableFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
    // In and out: opened for writing without being created or emptied.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    return stream.is_open();
}

}  // namespace tessarin
