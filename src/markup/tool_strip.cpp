/*
 * Builds the floating strip of tool buttons, colour swatches and a size label, and places it
 * beside the frame. Icons are painted at twice their logical size, most of them by passing a small
 * sample Mark to paintMark so that each button looks like the mark it draws. A click changes the
 * editor and then re-reads the editor's state into every button. The editor's toolChanged,
 * colorChanged, sizeChanged and typingChanged signals run the same show functions, so the strip
 * also follows changes made from elsewhere.
 */
#include "markup/tool_strip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

#include "markup/mark_painter.h"
#include "markup/markup_editor.h"

namespace tessarin {

namespace {

// This is the logical size of every icon; the images behind the icons hold twice as many pixels in
// each direction.
constexpr int kIconSize = 18;
// The strip keeps this far from the frame.
constexpr double kGap = 6;

// A small picture of what the tool draws, drawn with the mark painter itself where it can be.
QIcon toolIcon(MarkupTool tool) {
    const double ratio = 2;  // sharp at 200 %, scaled down elsewhere
    QImage image(QSize(kIconSize, kIconSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter coordinates below are logical, so 0 to 18 spans the whole
    // icon.
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(230, 230, 230);
    Mark m;
    m.color = ink;
    m.width = 2;
    // This default sample is one diagonal stroke from lower left to upper right. Arrow and Line
    // keep it, since they fall to the default case.
    m.points = {QPointF(3, 15), QPointF(15, 3)};
    const std::optional<MarkKind> kind = markKindOf(tool);
    // None has no mark kind, so the pointer is drawn by hand and the function returns before
    // paintMark.
    if (!kind) {
        // The mouse pointer: framing and selecting.
        QPainterPath arrow;
        arrow.moveTo(5, 2);
        arrow.lineTo(5, 15);
        arrow.lineTo(8.5, 11.5);
        arrow.lineTo(11, 16.5);
        arrow.lineTo(13, 15.5);
        arrow.lineTo(10.5, 10.5);
        arrow.lineTo(15, 10.5);
        arrow.closeSubpath();
        p.fillPath(arrow, ink);
        return QIcon(QPixmap::fromImage(image));
    }
    m.kind = *kind;
    switch (*kind) {
        case MarkKind::Rectangle:
        case MarkKind::FilledRectangle:
        case MarkKind::Ellipse:
            // These are the opposite corners of the box that the mark spans.
            m.points = {QPointF(2.5, 4.5), QPointF(15.5, 13.5)};
            break;
        case MarkKind::Pen:
        case MarkKind::Highlighter:
            m.points = {QPointF(2, 13), QPointF(6, 6), QPointF(10, 12), QPointF(16, 4)};
            m.width = *kind == MarkKind::Pen ? 2 : 1.5;
            m.color = *kind == MarkKind::Pen ? ink : QColor(255, 235, 59);
            break;
        case MarkKind::Text:
            m.points = {QPointF(3, 0)};
            m.width = 16;
            m.text = QStringLiteral("A");
            break;
        case MarkKind::Step:
            // A single point at the icon's centre, showing step number 1.
            m.points = {QPointF(9, 9)};
            m.width = 10;
            m.step = 1;
            m.color = QColor(229, 57, 53);
            break;
        case MarkKind::Redaction:
            m.points = {QPointF(2, 5), QPointF(16, 13)};
            m.color = Qt::black;
            p.fillRect(QRectF(1, 4, 16, 10), ink);  // a light edge around the black box
            break;
        case MarkKind::Pixelate: {
            // Grey cells of four shades.
            const QColor shades[] = {QColor(90, 90, 90), QColor(200, 200, 200),
                                     QColor(150, 150, 150), QColor(240, 240, 240)};
            // This is a 3 x 3 grid of 4-unit cells from (3, 3) to (15, 15). The shade index (i *
            // 5) % 4 runs 0, 1, 2, 3, 0, 1, 2, 3, 0, so cells next to each other in a row or a
            // column always differ.
            for (int i = 0; i < 9; ++i)
                p.fillRect(QRectF(3 + (i % 3) * 4, 3 + (i / 3) * 4, 4, 4), shades[(i * 5) % 4]);
            return QIcon(QPixmap::fromImage(image));
        }
        default:
            break;
    }
    if (*kind == MarkKind::Redaction) m.points = {QPointF(2, 5), QPointF(16, 13)};
    // A null picture is passed here; Pixelate, the kind that shows picture pixels, has already
    // returned above.
    paintMark(p, m, QImage());
    return QIcon(QPixmap::fromImage(image));
}

// Uses the same twice-size approach as toolIcon. The 2.5 inset puts the 1-unit grey border on
// whole device pixels at 200 % and leaves a 13 x 13 swatch.
QIcon swatchIcon(QColor color) {
    QPixmap pixmap(QSize(kIconSize, kIconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2.5, 2.5, kIconSize - 5, kIconSize - 5), 2, 2);
    return QIcon(pixmap);
}

QToolButton* makeButton(QWidget* parent, const QIcon& icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setToolTip(tip);
    // Buttons are checkable so that showTool and showColor can mark the one in use.
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

ToolStrip::ToolStrip(MarkupEditor& editor, QWidget* parent) : QFrame(parent), editor_(editor) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);
    auto* toolRow = new QHBoxLayout;
    toolRow->setSpacing(0);
    // The framing tool first, then the tools in the table's order.
    std::vector<MarkupTool> order{MarkupTool::None};
    for (const MarkupToolKey& k : markupToolKeys())
        if (k.tool != MarkupTool::None) order.push_back(k.tool);
    for (const MarkupTool tool : order) {
        QToolButton* b = makeButton(this, toolIcon(tool), markupToolTip(tool));
        // Clicking the tool already in use switches to None. A checkable button flips its own
        // check on every click, so showTool runs right after to set every button back to the
        // editor's actual tool, even when that tool ends up unchanged.
        connect(b, &QToolButton::clicked, this, [this, tool] {
            editor_.setTool(tool == editor_.tool() ? MarkupTool::None : tool);
            showTool(editor_.tool());
        });
        tools_[tool] = b;
        toolRow->addWidget(b);
    }
    grid->addLayout(toolRow, 0, 0);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(0);
    for (int i = 0; i < kPaletteSize; ++i) {
        QToolButton* b =
            makeButton(this, swatchIcon(markupPalette()[std::size_t(i)]), markupPaletteTip(i));
        // showColor runs for the same reason: otherwise a click on the colour already chosen would
        // leave its swatch unchecked.
        connect(b, &QToolButton::clicked, this, [this, i] {
            editor_.choosePaletteColor(i);
            showColor(editor_.color());
        });
        colors_[std::size_t(i)] = b;
        colorRow->addWidget(b);
    }
    colorRow->addStretch(1);
    size_ = new QLabel(this);
    size_->setToolTip(tr("太さ・文字の大きさ ([ ] またはホイール)"));
    colorRow->addWidget(size_);
    grid->addLayout(colorRow, 1, 0);

    connect(&editor_, &MarkupEditor::toolChanged, this, &ToolStrip::showTool);
    connect(&editor_, &MarkupEditor::colorChanged, this, &ToolStrip::showColor);
    connect(&editor_, &MarkupEditor::sizeChanged, this, &ToolStrip::showSize);
    // typingChanged carries a bool that showSize does not take; Qt accepts a slot with fewer
    // arguments than the signal.
    connect(&editor_, &MarkupEditor::typingChanged, this, &ToolStrip::showSize);
    showTool(editor_.tool());
    showColor(editor_.color());
    showSize();
    adjustSize();
}

void ToolStrip::showTool(MarkupTool tool) {
    // One tool button ends up checked, since every tool has a button. The size label is refreshed
    // because the size it shows depends on the tool.
    for (const auto& [t, button] : tools_) button->setChecked(t == tool);
    showSize();
}

void ToolStrip::showColor(QColor color) {
    // Colours are compared with exact palette values, so a colour outside the palette leaves every
    // swatch unchecked.
    for (int i = 0; i < kPaletteSize; ++i)
        colors_[std::size_t(i)]->setChecked(markupPalette()[std::size_t(i)] == color);
}

void ToolStrip::showSize() {
    // Text and Step are sized by the text size and every other tool by the width. While typing,
    // the text size is shown whatever the tool.
    const bool text = editor_.isTyping() || editor_.tool() == MarkupTool::Text ||
                      editor_.tool() == MarkupTool::Step;
    size_->setText(QStringLiteral("%1 px ").arg(text ? editor_.textSize() : editor_.width()));
}

void ToolStrip::placeBeside(const QRectF& frame) {
    QWidget* parent = parentWidget();
    if (!parent) return;
    // The strip is never made smaller than its present size.
    const QSize own = sizeHint().expandedTo(size());
    resize(own);
    const QRectF area(parent->rect());
    // The strip's right edge lines up with the frame's, or with the parent's when the frame runs
    // past it. Example: a 1000 x 600 parent, a 300 x 60 strip and a frame from (100, 100) to (500,
    // 560) give x = 200. y = 566 overflows 600, so y becomes 100 - 6 - 60 = 34, above the frame.
    const double right = std::min(frame.right(), area.right());
    double x = std::max(area.left(), right - own.width());
    double y = frame.bottom() + kGap;
    if (y + own.height() > area.bottom()) {
        y = frame.top() - kGap - own.height();
        // When neither below nor above fits, the strip goes just inside the frame's bottom edge.
        if (y < area.top()) y = frame.bottom() - kGap - own.height();  // inside the frame
    }
    // The max keeps each upper bound at or above the lower one, as std::clamp requires. A strip
    // larger than the parent is then pinned to the left or top edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - own.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - own.height()));
    move(int(std::lround(x)), int(std::lround(y)));
}

}  // namespace tessarin
