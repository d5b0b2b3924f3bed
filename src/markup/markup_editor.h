#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "markup/mark.h"
#include "markup/markup_document.h"
#include "settings/markup_settings.h"
#include "markup/markup_tools.h"

class QKeyEvent;

namespace tessarin {

// Mark-up on the frozen picture, keyboard first: the chosen tool, colour and sizes, and the
// handling of the mouse and the keys that draws, selects, moves, recolours, deletes, types and
// undoes marks. Every position is in picture pixels; every handler returns whether it used the
// event (an unused one is the caller's: framing, the context menu, capture mode's own keys).
//
// Keys (without [Ctrl] or [Alt]; see markupToolKeys()): A arrow, L line, B rectangle,
// F filled rectangle, E ellipse, P pen, H highlighter, T text, N numbered step, D redaction,
// K pixelate, V (or the chosen tool's key again) no tool; 1-8 the palette's colours; [ and ]
// the width (the text size while Text or Step is chosen); [Delete] the selected mark;
// [Ctrl]+[Z] undo, [Ctrl]+[Y] and [Ctrl]+[Shift]+[Z] redo. While a text is typed every key with
// a character goes into it, [Enter] starts a new line, [Backspace] removes the last character,
// [Esc] ends the text; any other key ends the text and is then handled as usual.
//
// With no tool a press on a mark selects it and a drag moves it; a press elsewhere drops the
// selection and is not used (it frames). A palette colour chosen while a mark is selected
// recolours that mark as well.
class MarkupEditor : public QObject {
    Q_OBJECT
  public:
    explicit MarkupEditor(QObject* parent = nullptr);

    MarkupDocument& document() { return document_; }
    const MarkupDocument& document() const { return document_; }

    MarkupTool tool() const { return tool_; }
    // Ends a text being typed and drops the selection.
    void setTool(MarkupTool tool);
    // The tool, or no tool when it is the chosen one already.
    void toggleTool(MarkupTool tool);

    QColor color() const { return color_; }
    // The colour of new marks; the selected mark (and a text being typed) takes it too.
    void setColor(QColor color);
    void choosePaletteColor(int index);

    int width() const { return width_; }
    void setWidth(int width);
    int textSize() const { return textSize_; }
    void setTextSize(int size);
    // A step up (steps > 0) or down of the width, or of the text size while Text or Step is
    // chosen or a text is typed.
    void changeSize(int steps);

    MarkupSettings settings() const;
    void applySettings(const MarkupSettings& settings);

    // The font family of new text and steps: the interface's (the layer sets its own, which the
    // style sheet gives it).
    void setTextFamily(const QString& family) { textFamily_ = family; }
    QString textFamily() const { return textFamily_; }

    // How far from a mark's stroke a press still takes it, in picture pixels.
    void setHitTolerance(double picturePixels) { hitTolerance_ = picturePixels; }
    double hitTolerance() const { return hitTolerance_; }

    bool press(QPointF at, Qt::MouseButton button);
    bool move(QPointF at, Qt::MouseButtons buttons);
    bool release(QPointF at, Qt::MouseButton button);
    // The wheel changes the size while a tool is chosen.
    bool wheel(QPoint angleDelta);
    bool keyPress(const QKeyEvent& event);

    // The mark being drawn or typed, not yet in the document; a typed text with its pre-edit.
    std::optional<Mark> draft() const;
    bool isTyping() const { return typing_; }
    bool isDragging() const { return drag_ != Drag::None; }
    // The document's mark that the text being typed replaces, or -1 (a new text).
    int editingIndex() const { return typing_ ? editingIndex_ : -1; }
    QString typedText() const { return typing_ ? draft_->text : QString(); }

    // Text from the keyboard or the input method into the text being typed.
    void insertText(const QString& text);
    void removeLastCharacter();
    // The input method's composition, shown after the typed text until it is committed.
    QString preedit() const { return preedit_; }
    void setPreedit(const QString& text);
    // Where the caret and the pre-edit are, in picture pixels.
    QRectF caretRect() const;
    QRectF preeditRect() const;
    // The typed text becomes a mark (a text emptied removes the mark it edited).
    void finishTyping();

    // The picture left: every mark, the history, the selection and the tool go.
    void reset();

    // The framed pixels with the marks (a text being typed or a shape being drawn is finished
    // first), see renderMarkedCrop.
    QImage renderCrop(const QImage& picture, const QRect& crop);

  Q_SIGNALS:
    // What to repaint, in picture pixels.
    void changed(QRectF pictureArea);
    void toolChanged(MarkupTool tool);
    void colorChanged(QColor color);
    // The width or the text size.
    void sizeChanged();
    // A text began or ended: the widget that shows it takes the keyboard and the input method.
    void typingChanged(bool typing);

  private:
    enum class Drag { None, Drawing, Moving, Placed };

    void startTyping(QPointF at, int editIndex);
    void cancelTyping();
    void finishDrawing();
    void showDraftChange(const QRectF& before);
    Mark typedMark() const;

    MarkupDocument document_;
    MarkupTool tool_ = MarkupTool::None;
    QColor color_;
    int width_;
    int textSize_;
    double hitTolerance_ = 4;
    QString textFamily_;
    int wheelRest_ = 0;

    Drag drag_ = Drag::None;
    std::optional<Mark> draft_;
    int movingIndex_ = -1;
    Mark movingBefore_;
    QPointF pressAt_;

    bool typing_ = false;
    int editingIndex_ = -1;
    Mark editingOriginal_;  // the edited mark as it was when its typing began
    QString preedit_;
};

}  // namespace tessarin
