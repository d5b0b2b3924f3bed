#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessarin {

// A new, uniquely named file in a folder ("<stem>.<random>.tmp") that is removed again when
// the object goes away, unless it has been moved over its target. Used to replace a file
// atomically and to find out whether a folder can be written at all.
class TempFile {
  public:
    // Creates the empty file; nothing when the folder does not take new files.
    static std::optional<TempFile> create(const std::filesystem::path& folder,
                                          std::string_view stem);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes, flushes and closes the file; false when any step fails.
    bool write(std::string_view bytes);

    // Renames the file over target, replacing it in one step; false when that fails, in which
    // case target is untouched and this file is still removed at the end.
    bool moveOver(const std::filesystem::path& target);

  private:
    explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;  // empty once moved or moved over its target
};

}  // namespace tessarin
