/*
 * Holds the fixed tables behind mark-up's keys and labels and answers lookups on them. The tool
 * table maps a key to a tool and a tool to its translated label or tool tip, and markKindOf maps
 * each tool to the kind of mark it draws. Labels are kept as Japanese source texts marked with
 * QT_TRANSLATE_NOOP and are translated only when asked for, through QCoreApplication::translate in
 * one shared context. The palette's colours are built into QColors once, on first use. Every
 * lookup is a linear scan over a small constant array and needs no set-up call.
 */
#include "markup/markup_tools.h"

#include <QCoreApplication>

namespace tessarin {

namespace {

// Must match the context written in each QT_TRANSLATE_NOOP below exactly, because the macro only
// marks the text and translate finds it again by context and source text; under another context
// the Japanese comes back untranslated.
constexpr const char* kContext = "tessarin::MarkupTools";

// markupToolKeys returns entries in this order, with None last; the tool strip moves None to the
// front itself. Each key and each tool appears once, so the first match a lookup finds is the only
// one.
constexpr MarkupToolKey kToolKeys[] = {
    {Qt::Key_A, MarkupTool::Arrow, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "矢印"), "Arrow"},
    {Qt::Key_L, MarkupTool::Line, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "直線"), "Line"},
    {Qt::Key_B, MarkupTool::Rectangle, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "四角"),
     "Rectangle"},
    {Qt::Key_F, MarkupTool::FilledRectangle,
     QT_TRANSLATE_NOOP("tessarin::MarkupTools", "塗りつぶし四角"), "Filled rectangle"},
    {Qt::Key_E, MarkupTool::Ellipse, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "楕円"), "Ellipse"},
    {Qt::Key_P, MarkupTool::Pen, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "ペン"), "Pen"},
    {Qt::Key_H, MarkupTool::Highlighter, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "蛍光ペン"),
     "Highlighter"},
    {Qt::Key_T, MarkupTool::Text, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "テキスト"), "Text"},
    {Qt::Key_N, MarkupTool::Step, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "番号"),
     "Numbered step"},
    {Qt::Key_D, MarkupTool::Redaction, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "黒塗り"),
     "Redact"},
    {Qt::Key_K, MarkupTool::Pixelate, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "モザイク"),
     "Pixelate"},
    {Qt::Key_V, MarkupTool::None, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "範囲と選択"),
     "Frame and select"},
};

// Display text only: the keys column is shown as written and never parsed.
constexpr MarkupCommandKey kCommandKeys[] = {
    {"1-8", QT_TRANSLATE_NOOP("tessarin::MarkupTools", "色"), "Colour"},
    {"[ ]", QT_TRANSLATE_NOOP("tessarin::MarkupTools", "太さ・文字の大きさ"), "Width, text size"},
    {"Delete", QT_TRANSLATE_NOOP("tessarin::MarkupTools", "選んだ印を削除"),
     "Delete the selected mark"},
    {"Ctrl+Z", QT_TRANSLATE_NOOP("tessarin::MarkupTools", "元に戻す"), "Undo"},
    {"Ctrl+Y, Ctrl+Shift+Z", QT_TRANSLATE_NOOP("tessarin::MarkupTools", "やり直す"), "Redo"},
};

struct PaletteEntry {
    QRgb rgb;
    const char* japanese;
};
// Sized by kPaletteSize, so a missing entry would be zero-filled rather than rejected. Index i is
// the colour of key i + 1.
constexpr PaletteEntry kPalette[kPaletteSize] = {
    {0xFFE53935, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "赤")},
    {0xFFFB8C00, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "橙")},
    {0xFFFDD835, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "黄")},
    {0xFF43A047, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "緑")},
    {0xFF1E88E5, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "青")},
    {0xFF8E24AA, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "紫")},
    {0xFF000000, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "黒")},
    {0xFFFFFFFF, QT_TRANSLATE_NOOP("tessarin::MarkupTools", "白")},
};

// Pixelated text of a known font can at times be matched back to its letters; a solid box
// leaves nothing to match. The pixelate tool says so where it is chosen.
constexpr const char* kPixelateNote = QT_TRANSLATE_NOOP(
    "tessarin::MarkupTools",
    "モザイクの文字は読み取れることがあります。確実に隠すには黒塗り (D) を使ってください。");

// Qt's codes for letter keys equal their upper-case character codes, so Qt::Key_A becomes "A".
// This holds for the letter keys in kToolKeys.
QString keyName(Qt::Key key) {
    return QString(QChar(char16_t(key)));
}

}  // namespace

// Maps each enumerator one to one. The return after the switch is reached only by a value cast
// from an integer outside the enumerators.
std::optional<MarkKind> markKindOf(MarkupTool tool) {
    switch (tool) {
        case MarkupTool::None:
            return std::nullopt;
        case MarkupTool::Arrow:
            return MarkKind::Arrow;
        case MarkupTool::Line:
            return MarkKind::Line;
        case MarkupTool::Rectangle:
            return MarkKind::Rectangle;
        case MarkupTool::FilledRectangle:
            return MarkKind::FilledRectangle;
        case MarkupTool::Ellipse:
            return MarkKind::Ellipse;
        case MarkupTool::Pen:
            return MarkKind::Pen;
        case MarkupTool::Highlighter:
            return MarkKind::Highlighter;
        case MarkupTool::Text:
            return MarkKind::Text;
        case MarkupTool::Step:
            return MarkKind::Step;
        case MarkupTool::Redaction:
            return MarkKind::Redaction;
        case MarkupTool::Pixelate:
            return MarkKind::Pixelate;
    }
    return std::nullopt;
}

std::span<const MarkupToolKey> markupToolKeys() {
    return kToolKeys;
}

std::span<const MarkupCommandKey> markupCommandKeys() {
    return kCommandKeys;
}

// Compares the raw key code only, and checking that [Ctrl] or [Alt] is not held is left to the
// caller. Letter keys carry the upper-case code with or without [Shift].
std::optional<MarkupTool> markupToolForKey(int key) {
    for (const MarkupToolKey& k : kToolKeys) {
        if (k.key == key) return k.tool;
    }
    return std::nullopt;
}

QString markupToolLabel(MarkupTool tool) {
    for (const MarkupToolKey& k : kToolKeys) {
        if (k.tool == tool) return QCoreApplication::translate(kContext, k.japanese);
    }
    return {};
}

// Builds "label (key)" from the same table entry. Only Pixelate gets the translated warning
// appended on a second line.
QString markupToolTip(MarkupTool tool) {
    for (const MarkupToolKey& k : kToolKeys) {
        if (k.tool != tool) continue;
        QString tip = QStringLiteral("%1 (%2)").arg(
            QCoreApplication::translate(kContext, k.japanese), keyName(k.key));
        if (tool == MarkupTool::Pixelate)
            tip += u'\n' + QCoreApplication::translate(kContext, kPixelateNote);
        return tip;
    }
    return {};
}

// Built by the lambda on the first call only, so every call returns the same array and the
// reference stays valid for the rest of the program.
const std::array<QColor, kPaletteSize>& markupPalette() {
    static const std::array<QColor, kPaletteSize> colors = [] {
        std::array<QColor, kPaletteSize> c;
        for (int i = 0; i < kPaletteSize; ++i)
            c[std::size_t(i)] = QColor::fromRgba(kPalette[i].rgb);
        return c;
    }();
    return colors;
}

// An index outside 0 to kPaletteSize - 1 gives an empty string. Index 0 shows key 1, and index 7
// shows key 8.
QString markupPaletteTip(int index) {
    if (index < 0 || index >= kPaletteSize) return {};
    return QStringLiteral("%1 (%2)")
        .arg(QCoreApplication::translate(kContext, kPalette[index].japanese))
        .arg(index + 1);
}

}  // namespace tessarin
