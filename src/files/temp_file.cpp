/*
 * Creates an empty, randomly named file in a folder and owns its path. The destructor removes the
 * file unless moveOver() has renamed it away, which clears the path. A moved-from object has an
 * empty path as well, so only one object ever removes a given file.
 */
#include "files/temp_file.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace tessarin {

namespace {

std::string randomSuffix(std::mt19937& random) {
    char text[9];
    // Eight hex digits from one draw; nine bytes leave room for the terminating NUL.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
    return text;
}

}  // namespace

std::optional<TempFile> TempFile::create(const std::filesystem::path& folder,
                                         std::string_view stem) {
    std::random_device seed;
    std::mt19937 random(seed());
    // A few attempts in case a name is taken; a folder that refuses one file refuses them all.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path path =
            folder / (std::string(stem) + "." + randomSuffix(random) + ".tmp");
        std::error_code ec;
        // A name already in use, even by a dangling link, is skipped and never opened, so no
        // existing file is truncated; after eight taken names create() gives nothing.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return std::nullopt;
        return TempFile(std::move(path));
    }
    return std::nullopt;
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) {
    // Cleared so that the moved-from object's destructor removes nothing.
    other.path_.clear();
}

TempFile::~TempFile() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool TempFile::write(std::string_view bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    out.close();
    return !out.fail();
}

bool TempFile::moveOver(const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::rename(path_, target, ec);
    if (ec) return false;
    path_.clear();
    return true;
}

}  // namespace tessarin
