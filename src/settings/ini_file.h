#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// An INI file held in memory as its bytes, read and changed the way the Windows profile
// functions read and change one, except that every line it does not change stays byte for byte:
// - the text is UTF-8; a UTF-8 byte order mark at the start is skipped and kept;
// - lines end at LF; a CR before the LF belongs to the line end. New lines take the line end of
//   the file's first line, or CR LF in a file that has none (what the Windows functions write);
// - "[name]" heads a section; "name=value" is a key; a line starting with ";" is a comment;
// - section and key names are trimmed of blanks and matched without regard to ASCII case; the
//   first matching section and, in it, the first matching key count;
// - a key that is written replaces its value in place; a new key goes after the last key of its
//   section (directly after the header when it has none); a new section goes at the end.
class IniFile {
  public:
    IniFile() = default;
    explicit IniFile(std::string bytes);

    // The value of the key, processed as profileValueOf does; nothing when the section or the
    // key is missing.
    std::optional<std::string> readString(std::string_view section, std::string_view key) const;

    // Sets the key to storableValue(value), adding the key and its section where missing.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    const std::string& bytes() const { return bytes_; }

  private:
    struct Line {
        std::size_t begin;    // first byte
        std::size_t textEnd;  // past the text, before CR LF or LF
        std::size_t end;      // past the line end
    };
    struct KeySearch {
        std::optional<std::size_t> header;  // begin of the section's header line
        std::optional<Line> key;            // the key's line
        std::optional<Line> anchor;         // where a new key goes after: last key, or header
    };

    Line lineAt(std::size_t begin) const;
    std::string_view textOf(const Line& line) const;
    KeySearch find(std::string_view section, std::string_view key) const;
    std::string lineEnd() const;

    std::string bytes_;
    std::size_t bodyBegin_ = 0;  // past the byte order mark, if any
};

// A raw value as the profile functions hand it out: cut at the first CR, LF or NUL, trimmed of
// blanks, one pair of matching enclosing quotes (' or ") removed, then cut to its first 2047
// UTF-16 code units.
std::string profileValueOf(std::string_view raw);

// A value as it is written: cut at the first CR, LF or NUL, so it can never break its line.
std::string_view storableValue(std::string_view value);

}  // namespace tessarin
