#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <array>
#include <optional>
#include <span>

#include "markup/mark.h"

namespace tessarin {

// The tool that the mouse uses on the picture. None: the mouse frames the region as without
// mark-up, and a click on a mark selects it.
enum class MarkupTool {
    None,
    Arrow,
    Line,
    Rectangle,
    FilledRectangle,
    Ellipse,
    Pen,
    Highlighter,
    Text,
    Step,
    Redaction,
    Pixelate,
};

// The kind of mark a tool draws; nothing for None.
std::optional<MarkKind> markKindOf(MarkupTool tool);

// One tool's key and labels, for the tool strip, the context menu and the README.
// `japanese` is the source text of the label (translated in the context "tessarin::MarkupTools"),
// `english` its English translation.
struct MarkupToolKey {
    Qt::Key key;
    MarkupTool tool;
    const char* japanese;
    const char* english;
};
// Every tool in the strip's order, the framing tool (None, key V) last.
std::span<const MarkupToolKey> markupToolKeys();

// The other keys of mark-up, for the same places: keys as shown, the labels as above.
struct MarkupCommandKey {
    const char* keys;
    const char* japanese;
    const char* english;
};
std::span<const MarkupCommandKey> markupCommandKeys();

// The tool a key chooses (pressed without [Ctrl] or [Alt]), if any.
std::optional<MarkupTool> markupToolForKey(int key);
// The tool's label in the interface's language, and its label with its key, "矢印 (A)" (for
// Pixelate with a second line: pixelated text can at times be read back, a redaction cannot).
QString markupToolLabel(MarkupTool tool);
QString markupToolTip(MarkupTool tool);

// The palette, chosen with the keys 1 to 8; red first, the default.
inline constexpr int kPaletteSize = 8;
const std::array<QColor, kPaletteSize>& markupPalette();
// A palette colour's name and key in the interface's language, "赤 (1)".
QString markupPaletteTip(int index);
// The colour of a new redaction box, whatever the palette's choice: hiding needs no colour.
inline constexpr QRgb kRedactionColor = 0xFF000000;

}  // namespace tessarin
