#pragma once

#include <QString>
#include <vector>

namespace tessarin {

// True for characters of Japanese text that is written without spaces between words: kanji,
// hiragana, katakana, CJK punctuation and symbols, full-width and half-width forms.
bool isWideScriptCharacter(char32_t c);

// The engine's text as the user wants it on the clipboard: no space between two wide-script
// characters (the engine puts one between every pair of CJK characters), the spaces between
// Latin words and between Latin and Japanese kept, one line per line of the picture, no
// spaces at the ends of a line and no empty lines before the first or after the last line.
QString cleanUpRecognizedText(const QString& engineText);

// One line of text as the engine found it, with its place in the picture (pixel rows).
struct RecognizedLine {
    QString text;
    int top = 0;
    int bottom = 0;  // the row below the line
};

// The lines in reading order as one text, one line each, each cleaned up as
// cleanUpRecognizedText() does, with an empty line where the gap above a line is well above the
// usual gap between these lines (a paragraph's gap). Vertical text's lines are its columns: no
// gaps are looked for.
QString joinRecognizedLines(const std::vector<RecognizedLine>& lines, bool vertical = false);

}  // namespace tessarin
