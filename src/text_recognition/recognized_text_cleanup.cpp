#include "text_recognition/recognized_text_cleanup.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace tessarin {

bool isWideScriptCharacter(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Hangul is left out: Korean puts spaces between its words.
    static constexpr Range kRanges[] = {
        {0x2E80, 0x2FDF},    // CJK and Kangxi radicals
        {0x3001, 0x303F},    // CJK symbols and punctuation (not the ideographic space)
        {0x3040, 0x309F},    // hiragana
        {0x30A0, 0x30FF},    // katakana, the middle dot and the long vowel mark
        {0x31F0, 0x31FF},    // katakana phonetic extensions
        {0x3200, 0x33FF},    // enclosed CJK letters, CJK compatibility
        {0x3400, 0x4DBF},    // CJK extension A
        {0x4E00, 0x9FFF},    // CJK unified ideographs
        {0xF900, 0xFAFF},    // CJK compatibility ideographs
        {0xFE30, 0xFE4F},    // CJK compatibility forms
        {0xFF01, 0xFFEF},    // full-width and half-width forms
        {0x20000, 0x3FFFF},  // CJK extensions B and later
    };
    for (const Range& r : kRanges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

namespace {

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Japanese punctuation that no space precedes (、。」）and the like) or follows (「（).
bool isClosingWidePunctuation(char32_t c) {
    return c == U'、' || c == U'。' || c == U'」' || c == U'』' || c == U'）' || c == U'】' ||
           c == U'〕' || c == U'〉' || c == U'》' || c == U'，' || c == U'．' || c == U'！' ||
           c == U'？' || c == U'：' || c == U'；';
}
bool isOpeningWidePunctuation(char32_t c) {
    return c == U'「' || c == U'『' || c == U'（' || c == U'【' || c == U'〔' || c == U'〈' ||
           c == U'《';
}

// One line with the spaces between two wide-script characters taken out and none at its ends.
QString cleanUpLine(const QString& line) {
    const QList<uint> in = line.toUcs4();
    std::vector<char32_t> out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        if (!isSpace(c)) {
            out.push_back(c);
            continue;
        }
        qsizetype next = i;
        while (next < in.size() && isSpace(in[next])) ++next;
        const bool atEdge = out.empty() || next == in.size();
        const bool dropped =
            atEdge ||
            (((isWideScriptCharacter(out.back()) && isWideScriptCharacter(in[next])) ||
              isOpeningWidePunctuation(out.back()) || isClosingWidePunctuation(in[next])));
        if (!dropped) out.push_back(c);
        i = next - 1;  // a run of spaces becomes one space or none
    }
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace

QString cleanUpRecognizedText(const QString& engineText) {
    QString text = engineText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\f', u'\n');
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) line = cleanUpLine(line);
    while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(u'\n');
}

QString joinRecognizedLines(const std::vector<RecognizedLine>& lines, bool vertical) {
    std::vector<const RecognizedLine*> read;
    std::vector<QString> texts;
    for (const RecognizedLine& line : lines) {
        QString text = cleanUpRecognizedText(line.text);
        if (text.isEmpty()) continue;
        read.push_back(&line);
        texts.push_back(std::move(text));
    }
    // The usual gap between lines here (the lower median), against which a paragraph's gap
    // stands out: an empty line goes where a gap is well above it and above most of a line's
    // height, so evenly spaced lines never get one, however wide their spacing.
    std::vector<int> gaps;
    for (std::size_t i = 1; i < read.size(); ++i)
        gaps.push_back(read[i]->top - read[i - 1]->bottom);
    std::vector<int> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const int usualGap = sorted.empty() ? 0 : std::max(sorted[(sorted.size() - 1) / 2], 1);
    QStringList joined;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!vertical && i > 0) {
            const int height = read[i - 1]->bottom - read[i - 1]->top;
            if (gaps[i - 1] * 10 > usualGap * 18 && gaps[i - 1] * 10 > height * 8)
                joined << QString();
        }
        joined << texts[i];
    }
    return joined.join(u'\n');
}

}  // namespace tessarin
