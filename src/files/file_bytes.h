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

}  // namespace tessarin
