#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tessarin {

// Up to maxBytes bytes from the start of a regular file; nothing when the path names no regular
// file (missing, a folder, a device, a pipe) or it cannot be read. Pipes and devices are never
// opened, so nothing can block or run on without end.
std::optional<std::string> readFileHead(const std::filesystem::path& file, std::size_t maxBytes);

// Whether an existing regular file may be changed: false when its permissions make it read-only
// for its owner (how a read-only file shows on Windows too) or when it cannot be opened for
// writing. Opening it changes nothing in it.
bool isWritableFile(const std::filesystem::path& file);

}  // namespace tessarin
