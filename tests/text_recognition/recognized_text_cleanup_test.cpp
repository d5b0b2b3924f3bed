/*
 * Tests the cleanup of text from the recognition engine. cleanUpRecognizedText is checked against
 * a table of raw engine outputs and the strings expected from them. joinRecognizedLines is checked
 * against lines given with their vertical spans, for horizontal and vertical text. Each row's name
 * is printed beside a failing comparison, so the rule that broke can be seen.
 */
#include "text_recognition/recognized_text_cleanup.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

// One table row: a label for the rule, the text as the engine gives it, and the text expected
// after cleanup, all as UTF-8.
struct CleanupCase {
    const char* name;
    const char* engine;
    const char* expected;
};

const CleanupCase kCleanupCases[] = {
    {"spaces between kanji and kana go", "選 択 し た 範 囲", "選択した範囲"},
    {"katakana and the long vowel mark", "ス ク リ ー ン", "スクリーン"},
    {"kanji before CJK punctuation", "保 存 し ま し た 。", "保存しました。"},
    {"full-width forms count as Japanese", "設 定 （ 既 定 ） ： １ ２", "設定（既定）：１２"},
    {"half-width katakana", "ｶ ﾀ ｶ ﾅ", "ｶﾀｶﾅ"},
    {"Latin words keep their spaces", "Save the file as PNG", "Save the file as PNG"},
    {"between Latin and Japanese a space stays", "Qt 6.4 で 作 ら れ た", "Qt 6.4 で作られた"},
    {"a space before Japanese closing punctuation goes", "(ディスク) 。", "(ディスク)。"},
    {"a space after Japanese opening punctuation goes", "「 Save 」", "「Save」"},
    {"runs of spaces become one", "Save   the\tfile", "Save the\tfile"},
    {"a run between CJK characters goes entirely", "日  本", "日本"},
    {"Korean keeps the spaces between its words", "한국어 문장", "한국어 문장"},
    {"characters beyond the basic plane", "𠮷 野 家", "𠮷野家"},
    {"trailing spaces of each line go", "one  \ntwo \t", "one\ntwo"},
    {"empty lines before and after go", "\n\nline\n\n\n", "line"},
    {"an empty line between paragraphs stays", "one\n\ntwo", "one\n\ntwo"},
    {"carriage returns and the page break", "one\r\ntwo\f", "one\ntwo"},
    {"spaces at the start of a line go", "  indented", "indented"},
    {"nothing at all", "   \n \n", ""},
};

TEST(RecognizedTextCleanup, FollowsTheRulesOfEachScript) {
    for (const CleanupCase& c : kCleanupCases) {
        // Both sides go through fromUtf8, so the Japanese, Korean and beyond-basic-plane literals
        // compare as characters rather than bytes.
        EXPECT_EQ(cleanUpRecognizedText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(RecognizedTextCleanup, JoinsLinesWithAnEmptyLineOnlyWhereAParagraphsGapStandsOut) {
    // Each line carries its text, top and bottom. Once the blank line is dropped, the gaps from
    // one bottom to the next top are 6, 44 and 6. Only the 44 stands out, so the expected text has
    // an empty line between "close below it" and "a paragraph later".
    const std::vector<RecognizedLine> paragraphs = {
        {QStringLiteral("first line"), 10, 30},
        {QStringLiteral("close below it"), 36, 56},       // the usual gap of 6
        {QStringLiteral("  "), 60, 80},                   // nothing read: left out
        {QStringLiteral("a paragraph later"), 100, 120},  // a gap of 44
        {QStringLiteral("日 本 語"), 126, 146},
    };
    EXPECT_EQ(joinRecognizedLines(paragraphs),
              QStringLiteral("first line\nclose below it\n\na paragraph later\n日本語"));
    // Vertical text's lines are columns side by side: no gaps between them.
    EXPECT_EQ(joinRecognizedLines(paragraphs, true),
              QStringLiteral("first line\nclose below it\na paragraph later\n日本語"));
    // Widely but evenly spaced lines (gaps taller than the lines) stay together.
    const std::vector<RecognizedLine> doubleSpaced = {{QStringLiteral("one"), 10, 24},
                                                      {QStringLiteral("two"), 40, 54},
                                                      {QStringLiteral("three"), 71, 84},
                                                      {QStringLiteral("four"), 100, 114}};
    // Here the gaps are 16, 17 and 16, each taller than the 13 to 14 pixel lines, but alike, so
    // none stands out.
    EXPECT_EQ(joinRecognizedLines(doubleSpaced), QStringLiteral("one\ntwo\nthree\nfour"));
    // Two lines give no usual gap to compare with: no empty line.
    EXPECT_EQ(
        joinRecognizedLines({{QStringLiteral("one"), 0, 20}, {QStringLiteral("two"), 80, 100}}),
        QStringLiteral("one\ntwo"));
    // With no lines there is nothing to join, and the result is an empty string.
    EXPECT_EQ(joinRecognizedLines({}), QString());
}

}  // namespace
}  // namespace tessarin
