/*
 * Reads and edits INI text kept as raw bytes, editing in place so that untouched lines, comments
 * and line ends survive byte for byte. lineAt walks the lines from bodyBegin_, past a UTF-8 byte
 * order mark; find locates a section and a key; readString unquotes the value it finds.
 * writeString replaces a value, inserts a key after its section's last key, or appends a new
 * section.
 */
#include "settings/ini_file.h"

#include "settings/utf8_text.h"

namespace tessarin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\v\f\r";
// The explicit length keeps the NUL inside the view; storableValue cuts a value at the first of
// these, so "a\r\nb=c" is stored as "a" and cannot start a new line.
constexpr std::string_view kValueStops{"\r\n\0", 3};
constexpr std::size_t kMaxValueUnits = 2047;

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The name of a section header line, or nothing for any other line.
std::optional<std::string_view> sectionNameOf(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (!t.starts_with('[')) return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the closing bracket is ignored: "[ Framing ] ; note" names "Framing".
    return trimmed(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::size_t equals;  // position of "=" in the line's text
};

// A key line: not a header or a comment, a non-empty name before the first "=".
std::optional<KeyLine> keyLineOf(std::string_view text) {
    const std::string_view t = trimmed(text);
    // Headers are ruled out before looking for "=", so "[a=b]" is a section and not a key named
    // "[a".
    if (t.empty() || t.starts_with(';') || sectionNameOf(text)) return std::nullopt;
    // equals indexes the untrimmed text, so it can be used on textOf(line) directly.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = trimmed(text.substr(0, equals));
    if (name.empty()) return std::nullopt;
    return KeyLine{name, equals};
}

}  // namespace

std::string_view storableValue(std::string_view value) {
    return value.substr(0, value.find_first_of(kValueStops));
}

std::string profileValueOf(std::string_view raw) {
    std::string_view v = trimmed(storableValue(raw));
    // Quotes are stripped only when they match around the whole trimmed value: 'x' gives x, while
    // "x' and a lone quote stay as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(headOfUtf16Units(v, kMaxValueUnits));
}

IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.starts_with(kByteOrderMark)) bodyBegin_ = kByteOrderMark.size();
}

IniFile::Line IniFile::lineAt(std::size_t begin) const {
    const std::size_t lf = bytes_.find('\n', begin);
    if (lf == std::string::npos) return {begin, bytes_.size(), bytes_.size()};
    // textEnd drops a CR before the LF while end steps past the LF; a last line without a LF gets
    // textEnd == end == size.
    const std::size_t textEnd = (lf > begin && bytes_[lf - 1] == '\r') ? lf - 1 : lf;
    return {begin, textEnd, lf + 1};
}

std::string_view IniFile::textOf(const Line& line) const {
    return std::string_view(bytes_).substr(line.begin, line.textEnd - line.begin);
}

std::string IniFile::lineEnd() const {
    const std::size_t lf = bytes_.find('\n', bodyBegin_);
    // The body's first line end decides: a bare LF gives "\n", while a CRLF or a file with no LF
    // at all gives "\r\n".
    if (lf != std::string::npos && (lf == bodyBegin_ || bytes_[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

IniFile::KeySearch IniFile::find(std::string_view section, std::string_view key) const {
    KeySearch found;
    for (std::size_t pos = bodyBegin_; pos < bytes_.size();) {
        const Line line = lineAt(pos);
        pos = line.end;
        const std::string_view text = textOf(line);
        if (const auto name = sectionNameOf(text)) {
            // Only the first section with the name is searched; a section of the same name later
            // in the file is never seen.
            if (found.header) break;  // the section ends at the next header
            if (equalsIgnoringAsciiCase(*name, section)) {
                found.header = line.begin;
                found.anchor = line;
            }
            continue;
        }
        if (!found.header) continue;
        if (const auto k = keyLineOf(text)) {
            if (equalsIgnoringAsciiCase(k->name, key)) {
                found.key = line;
                break;
            }
            // anchor ends as the section's last key line, or as the header when the section has no
            // keys, so new keys go after the existing ones and before any trailing comments or
            // blank lines.
            found.anchor = line;
        }
    }
    return found;
}

std::optional<std::string> IniFile::readString(std::string_view section,
                                               std::string_view key) const {
    const KeySearch found = find(section, key);
    if (!found.key) return std::nullopt;
    const std::string_view text = textOf(*found.key);
    // keyLineOf cannot fail here, since find sets key only for lines it accepted as key lines.
    return profileValueOf(text.substr(keyLineOf(text)->equals + 1));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view stored = storableValue(value);
    const std::string eol = lineEnd();
    const KeySearch found = find(section, key);
    if (found.key) {
        // Keep the line up to "=" and the blanks between it and an old value; replace the rest.
        const std::string_view text = textOf(*found.key);
        const std::size_t equals = keyLineOf(text)->equals;
        // "magnifier =  drag" keeps "magnifier =  " and puts the new value after it; "a=   " holds
        // only blanks, so the value goes right after "="; the replace stops at the text's end, so
        // the line end is kept.
        std::size_t valueBegin = text.find_first_not_of(" \t", equals + 1);
        if (valueBegin == std::string_view::npos || trimmed(text.substr(valueBegin)).empty()) {
            valueBegin = equals + 1;
        }
        bytes_.replace(found.key->begin + valueBegin, text.size() - valueBegin, stored);
        return;
    }
    const std::string keyLine = std::string(key) + "=" + std::string(stored) + eol;
    if (found.anchor) {
        const Line& anchor = *found.anchor;
        // The anchor may be the file's last line without a line end: give it one first.
        const std::string added = anchor.end == anchor.textEnd ? eol + keyLine : keyLine;
        bytes_.insert(anchor.end, added);
        return;
    }
    // The check against bodyBegin_ keeps an empty or BOM-only file from starting with a line end.
    if (bytes_.size() > bodyBegin_ && !bytes_.ends_with('\n')) bytes_ += eol;
    bytes_.append("[").append(section).append("]").append(eol).append(keyLine);
}

}  // namespace tessarin
