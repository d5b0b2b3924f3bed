// Fuzzes the settings file: reading arbitrary bytes, then a write of arbitrary values into that
// file and a read back. The values must come back as the reader hands out what was written, and
// every line that is not one of the settings keys or their section headers must stay.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/framing_settings.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace fs = std::filesystem;
using namespace tessarin;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// A folder of our own for the file, removed when the fuzzer exits.
class WorkDir {
  public:
    WorkDir() {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("tessarin-fuzz-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    ~WorkDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path file() const { return dir_ / "Tessarin.ini"; }

  private:
    fs::path dir_;
};

const fs::path& workFile() {
    static const WorkDir dir;
    static const fs::path file = dir.file();
    return file;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Line {
    std::string text;
    std::string end;
};

// The file's lines, split as the INI reader splits them (past a byte order mark).
std::vector<Line> linesOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line =
            bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf + 1);
        bytes.remove_prefix(line.size());
        std::string end;
        if (line.ends_with('\n')) {
            end = line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
            line.remove_suffix(end.size());
        }
        lines.push_back({std::string(line), end});
    }
    return lines;
}

bool isOurs(const std::string& text) {
    // Any header of our sections and any key line of our keys, by the reader's own rules.
    constexpr std::string_view blanks = " \t\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return false;
    std::string t = text.substr(first);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.starts_with('[')) {
        const std::size_t close = t.find(']');
        if (close != std::string::npos) {
            std::string name = t.substr(1, close - 1);
            name.erase(0, std::min(name.size(), name.find_first_not_of(blanks)));
            name.erase(name.find_last_not_of(blanks) + 1);
            return name == "waku" || name == "kii" || name == "skymoj" || name == "framing" ||
                   name == "markup";
        }
    }
    if (t.starts_with(';')) return false;
    const std::size_t equals = t.find('=');
    if (equals == std::string::npos) return false;
    std::string name = t.substr(0, equals);
    name.erase(name.find_last_not_of(blanks) + 1);
    return name == "color" || name == "fontcolor" || name == "chap" || name == "mini" ||
           name == "clos" || name == "magnifier" || name == "lastregion" || name == "width" ||
           name == "textsize";
}

// The lines that are not ours must be the same, in the same order, byte for byte; a last line
// without a line end may have gained one.
void checkForeignLinesKept(const std::string& before, const std::string& after) {
    check(before.starts_with("\xEF\xBB\xBF") == after.starts_with("\xEF\xBB\xBF"));
    std::vector<Line> a;
    std::vector<Line> b;
    for (Line& l : linesOf(before)) {
        if (!isOurs(l.text)) a.push_back(std::move(l));
    }
    for (Line& l : linesOf(after)) {
        if (!isOurs(l.text)) b.push_back(std::move(l));
    }
    check(a.size() == b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].end.empty()) {
            // The last line gained a line end (a CR at its end may now belong to that).
            check((b[i].text + b[i].end).starts_with(a[i].text));
        } else {
            check(a[i].text == b[i].text && a[i].end == b[i].end);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const TAlphaColor waku = input.ConsumeIntegral<TAlphaColor>();
    const TAlphaColor kii = input.ConsumeIntegral<TAlphaColor>();
    std::array<std::string, 3> letters;
    for (std::string& letter : letters) letter = input.ConsumeRandomLengthString(40);
    const MagnifierMode mode =
        input.ConsumeBool() ? MagnifierMode::Always : MagnifierMode::WhileDragging;
    std::optional<StoredRegion> region;
    if (input.ConsumeBool()) {
        StoredRegion r;
        r.width = input.ConsumeIntegralInRange<std::int32_t>(1, kMaxRegionExtent);
        r.height = input.ConsumeIntegralInRange<std::int32_t>(1, kMaxRegionExtent);
        r.left = input.ConsumeIntegralInRange<std::int32_t>(0, kMaxRegionExtent - r.width);
        r.top = input.ConsumeIntegralInRange<std::int32_t>(0, kMaxRegionExtent - r.height);
        region = r;
    }
    const std::string before = input.ConsumeRemainingBytesAsString();

    // Reading: defaults or values, never a letter without a key, codes always derived.
    const fs::path& file = workFile();
    writeBytes(file, before);
    readSettingsFile(file);
    for (std::size_t i = 0; i < 3; ++i) {
        check(!shortcutLetters[i].empty());
        check(shortcutKeyCodes[i] == keyCodeOfLetter(shortcutLetters[i]));
    }
    // A region read from the file is always one this program could have written.
    if (lastRegion) check(parseStoredRegion(formatStoredRegion(*lastRegion)) == lastRegion);
    const std::optional<StoredRegion> regionRead = lastRegion;

    // Writing new values into the same file and reading them back.
    frameColour = waku;
    letterColour = kii;
    shortcutLetters = letters;
    magnifierMode = mode;
    if (region) lastRegion = region;
    writeSettingsFile(file);
    const std::string after = readBytes(file);
    readSettingsFile(file);
    check(frameColour == waku);
    check(letterColour == kii);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string expected = profileValueOf(letters[i]);
        check(shortcutLetters[i] ==
              (expected.empty() ? std::string(kDefaultShortcutLetters[i]) : expected));
    }
    check(magnifierMode == mode);
    check(lastRegion == (region ? region : regionRead));
    checkForeignLinesKept(before, after);
    return 0;
}
