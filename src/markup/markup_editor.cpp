/*
 * Turns pointer, wheel and key input, given in picture pixels, into edits of a MarkupDocument, and
 * keeps the chosen tool, colour, width and text size for new marks. A press takes one of three
 * paths by tool: with no tool it selects a mark and drags it through the document's setLive and
 * commitLive; Text and Step place at once; every other kind builds draft_, which move extends and
 * release adds. A text being typed lives in draft_ plus preedit_ until finishTyping writes it into
 * the document or cancelTyping drops it. Each visible change is reported through changed() with
 * the area before and after, so one repaint covers both.
 */
#include "markup/markup_editor.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <algorithm>
#include <cmath>

#include "markup/mark_painter.h"

namespace tessarin {

namespace {

// A pen adds a point once the pointer has gone this far (picture pixels).
constexpr double kPenStep = 0.5;
// A shape smaller than this in both directions was a click, not a drag.
constexpr double kSmallestShape = 1.0;

// Shapes are kept as exactly two points, the press and the dragged corner: press gives {at, at}
// and move overwrites points[1], while pen-like kinds grow by appending.
bool isShape(MarkKind kind) {
    return kind != MarkKind::Pen && kind != MarkKind::Highlighter && kind != MarkKind::Text &&
           kind != MarkKind::Step;
}

// A text of the keyboard that can go into a mark: no control characters but the line break.
QString typedCharacters(const QString& text) {
    // CR and LF each become a line break, so "\r\n" gives two; tabs stay and other control
    // characters and non-characters are dropped, so an all-control text comes back empty, which
    // keyPress treats as no text.
    QString kept;
    for (const QChar ch : text) {
        if (ch == u'\r' || ch == u'\n')
            kept += u'\n';
        else if (ch == u'\t' || (!ch.isNonCharacter() && ch.category() != QChar::Other_Control))
            kept += ch;
    }
    return kept;
}

}  // namespace

MarkupEditor::MarkupEditor(QObject* parent) : QObject(parent) {
    // Gives color_, width_ and textSize_ their starting values, which the header leaves
    // uninitialised.
    applySettings(MarkupSettings());
    connect(&document_, &MarkupDocument::changed, this, &MarkupEditor::changed);
}

void MarkupEditor::setTool(MarkupTool tool) {
    // The text or shape in progress is finished before the tool changes, so it ends in the
    // document instead of being lost.
    if (typing_) finishTyping();
    if (drag_ == Drag::Drawing) finishDrawing();
    document_.setSelected(-1);
    // The selection is dropped even when the tool is unchanged; only toolChanged is skipped.
    if (tool == tool_) return;
    tool_ = tool;
    Q_EMIT toolChanged(tool);
}

void MarkupEditor::toggleTool(MarkupTool tool) {
    setTool(tool == tool_ ? MarkupTool::None : tool);
}

void MarkupEditor::setColor(QColor color) {
    if (!color.isValid()) return;
    const bool changedColor = color != color_;
    color_ = color;
    const int selected = document_.selected();
    // The selected mark is recoloured even when the colour equals the current one.
    if (selected >= 0) {
        Mark m = document_.mark(selected);
        m.color = color;
        document_.replace(selected, m);
    }
    if (typing_) {
        // Bounds are taken before the change so the repaint also clears the old extent.
        const QRectF before = markBounds(typedMark());
        draft_->color = color;
        showDraftChange(before);
    }
    if (changedColor) Q_EMIT colorChanged(color);
}

void MarkupEditor::choosePaletteColor(int index) {
    if (index >= 0 && index < kPaletteSize) setColor(markupPalette()[std::size_t(index)]);
}

void MarkupEditor::setWidth(int width) {
    width = std::clamp(width, kMinMarkWidth, kMaxMarkWidth);
    // Compared after clamping, so a request past the range that clamps to the current width emits
    // nothing.
    if (width == width_) return;
    width_ = width;
    Q_EMIT sizeChanged();
}

void MarkupEditor::setTextSize(int size) {
    size = std::clamp(size, kMinTextSize, kMaxTextSize);
    if (size == textSize_) return;
    textSize_ = size;
    if (typing_) {
        const QRectF before = markBounds(typedMark());
        draft_->width = size;
        showDraftChange(before);
    }
    Q_EMIT sizeChanged();
}

void MarkupEditor::changeSize(int steps) {
    if (typing_ || tool_ == MarkupTool::Text || tool_ == MarkupTool::Step) {
        // Larger steps for larger text, so that the whole range is a few turns of the wheel.
        const int step = textSize_ < 32 ? 2 : 4;
        setTextSize(textSize_ + steps * step);
    } else {
        // Width 9 plus one step gives 10; from 10 on each step adds 2.
        setWidth(width_ + steps * (width_ < 10 ? 1 : 2));
    }
}

MarkupSettings MarkupEditor::settings() const {
    MarkupSettings s;
    // Alpha is forced opaque on save and on load, so a translucent colour is kept as its opaque
    // version.
    s.color = color_.rgba() | 0xFF000000u;
    s.width = width_;
    s.textSize = textSize_;
    return s;
}

void MarkupEditor::applySettings(const MarkupSettings& s) {
    color_ = QColor::fromRgba(s.color | 0xFF000000u);
    width_ = std::clamp(s.width, kMinMarkWidth, kMaxMarkWidth);
    textSize_ = std::clamp(s.textSize, kMinTextSize, kMaxTextSize);
    // Emitted unconditionally so listeners pick up the loaded values even when nothing differs.
    Q_EMIT colorChanged(color_);
    Q_EMIT sizeChanged();
}

bool MarkupEditor::press(QPointF at, Qt::MouseButton button) {
    // Consumed so another button cannot start a second action mid-drag.
    if (drag_ != Drag::None) return true;  // a second button during a drag
    if (typing_) {
        // A left press inside the text being typed keeps typing; any other press ends the text and
        // then goes on as a normal press.
        if (button == Qt::LeftButton && textRect(typedMark()).contains(at)) return true;
        finishTyping();
    }
    if (button != Qt::LeftButton) return false;
    pressAt_ = at;
    const std::optional<MarkKind> kind = markKindOf(tool_);
    if (!kind) {
        // Inside the selected mark's box a press moves it, as the box shows.
        const int selected = document_.selected();
        // The selected mark's box is tried first, so a press anywhere in it moves that mark, even
        // off its stroke or under another mark.
        const bool inSelection = selected >= 0 && document_.bounds(selected).contains(at);
        const int hit = inSelection ? selected : document_.markAt(at, hitTolerance_);
        document_.setSelected(hit);
        if (hit < 0) return false;
        drag_ = Drag::Moving;
        movingIndex_ = hit;
        // movingBefore_ stays untouched; each move translates a fresh copy by the whole offset
        // from pressAt_.
        movingBefore_ = document_.mark(hit);
        return true;
    }
    switch (*kind) {
        case MarkKind::Text: {
            // A press on a text edits it; elsewhere a new text starts there.
            int hit = document_.markAt(at, 0);
            if (hit >= 0 && document_.mark(hit).kind != MarkKind::Text) hit = -1;
            startTyping(at, hit);
            // Placed makes later moves and the release be consumed without doing anything.
            drag_ = Drag::Placed;
            return true;
        }
        case MarkKind::Step: {
            Mark m;
            m.kind = MarkKind::Step;
            m.points = {at};
            m.color = color_;
            m.width = textSize_;
            m.fontFamily = textFamily_;
            m.step = document_.nextStepNumber();
            document_.add(m);
            drag_ = Drag::Placed;
            return true;
        }
        default:
            break;
    }
    Mark m;
    m.kind = *kind;
    // Redaction always takes its fixed colour, whatever colour is chosen.
    m.color = *kind == MarkKind::Redaction ? QColor::fromRgba(kRedactionColor) : color_;
    m.width = width_;
    m.points = isShape(*kind) ? QPolygonF{at, at} : QPolygonF{at};
    draft_ = m;
    drag_ = Drag::Drawing;
    // An empty before makes the repaint cover only the new draft.
    showDraftChange(QRectF());
    return true;
}

bool MarkupEditor::move(QPointF at, Qt::MouseButtons buttons) {
    // Any drag whose left button is no longer held is finished here at the current point.
    if (drag_ != Drag::None && !(buttons & Qt::LeftButton)) {
        // The release went elsewhere (a grab was lost): what was drawn or moved is kept.
        release(at, Qt::LeftButton);
        return false;
    }
    switch (drag_) {
        case Drag::Drawing: {
            Mark& m = *draft_;
            if (isShape(m.kind)) {
                const QRectF before = markBounds(m);
                m.points[1] = at;
                showDraftChange(before);
            } else if (QLineF(m.points.last(), at).length() >= kPenStep) {
                // Only the new segment is repainted: the rest of the stroke is unchanged.
                const QPointF last = m.points.last();
                m.points.append(at);
                // A copy holding just the new pair of points gives bounds that include the stroke
                // width of that segment only.
                Mark segment = m;
                segment.points = {last, at};
                Q_EMIT changed(markBounds(segment));
            }
            return true;
        }
        case Drag::Moving: {
            Mark m = movingBefore_;
            m.points.translate(at - pressAt_);
            document_.setLive(movingIndex_, m);
            return true;
        }
        case Drag::Placed:
            return true;
        case Drag::None:
            return false;
    }
    return false;
}

bool MarkupEditor::release(QPointF at, Qt::MouseButton button) {
    // A non-left release is still reported as used while a drag is active, and unused otherwise.
    if (button != Qt::LeftButton || drag_ == Drag::None) return drag_ != Drag::None;
    if (drag_ == Drag::Drawing) {
        Mark& m = *draft_;
        if (isShape(m.kind))
            m.points[1] = at;
        else if (QLineF(m.points.last(), at).length() >= kPenStep)
            m.points.append(at);
        // finishDrawing also resets draft_ and drag_.
        finishDrawing();
    } else if (drag_ == Drag::Moving) {
        Mark m = movingBefore_;
        m.points.translate(at - pressAt_);
        document_.setLive(movingIndex_, m);
        // The live mark is set to the final position first, then commitLive receives the mark as
        // it was before the drag.
        document_.commitLive(movingIndex_, movingBefore_);
        movingIndex_ = -1;
    }
    // Also ends the Placed state of a text or step press.
    drag_ = Drag::None;
    return true;
}

void MarkupEditor::finishDrawing() {
    if (!draft_) return;
    const Mark m = *draft_;
    const QRectF shown = markBounds(m);
    draft_.reset();
    drag_ = Drag::None;
    // Only first and last points count: a rectangle from (5,5) to (5.6,5.9) spans 0.6 by 0.9 and
    // is dropped as a click; a line to (5.5,8) spans 3 high and is kept. Pen-like kinds are never
    // dropped.
    const QRectF area = QRectF(m.points.first(), m.points.last()).normalized();
    const bool click = area.width() < kSmallestShape && area.height() < kSmallestShape;
    if (!(isShape(m.kind) && click)) document_.add(m);
    // Emitted even when the mark is dropped, so the draft's pixels are repainted away.
    Q_EMIT changed(shown);
}

bool MarkupEditor::wheel(QPoint angleDelta) {
    if (tool_ == MarkupTool::None && !typing_) return false;
    // The remainder carries over: three deltas of 40 make one step; -50 gives no step (division
    // truncates toward zero) and leaves -50.
    wheelRest_ += angleDelta.y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0) changeSize(steps);
    // The wheel is consumed whenever a tool is chosen or a text typed, even when no whole step was
    // reached.
    return true;
}

bool MarkupEditor::keyPress(const QKeyEvent& event) {
    // The keypad flag is removed so keypad digits and Enter act like the main keys.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    const bool ctrl = mods & Qt::ControlModifier;
    if (typing_) {
        if (key == Qt::Key_Escape) {
            finishTyping();
            return true;
        }
        // While typing, Ctrl+Z throws the text away instead of undoing the document.
        if (ctrl && key == Qt::Key_Z) {
            cancelTyping();
            return true;
        }
        if (key == Qt::Key_Backspace) {
            removeLastCharacter();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl) {
            insertText(QStringLiteral("\n"));
            return true;
        }
        const QString text = typedCharacters(event.text());
        // Characters typed with Ctrl or Alt are not inserted; they fall through to the checks
        // below.
        if (!text.isEmpty() && !ctrl && !(mods & Qt::AltModifier)) {
            insertText(text);
            return true;
        }
        // A bare modifier press is consumed so it does not end the text.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
            key == Qt::Key_Meta || key == Qt::Key_AltGr)
            return true;
        // Any other key ends the text and goes on as usual.
        finishTyping();
    }
    // Esc discards the shape or stroke being drawn without adding it.
    if (key == Qt::Key_Escape && drag_ == Drag::Drawing) {
        const QRectF shown = markBounds(*draft_);
        draft_.reset();
        drag_ = Drag::None;
        Q_EMIT changed(shown);
        return true;
    }
    if (ctrl && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        const bool shift = mods & Qt::ShiftModifier;
        if (key == Qt::Key_Z && !shift) {
            // Undo and redo are ignored during a drag but the key is still consumed.
            if (drag_ == Drag::None) document_.undoStack().undo();
            return true;
        }
        if (key == Qt::Key_Y || (key == Qt::Key_Z && shift)) {
            if (drag_ == Drag::None) document_.undoStack().redo();
            return true;
        }
        return false;
    }
    // Any modifier left here, Shift included, leaves the key unused.
    if (mods != Qt::NoModifier) return false;
    if (key == Qt::Key_Delete) {
        const int selected = document_.selected();
        // Delete is unused when nothing is selected or a drag is in progress.
        if (selected < 0 || drag_ != Drag::None) return false;
        document_.remove(selected);
        return true;
    }
    if (const std::optional<MarkupTool> tool = markupToolForKey(key)) {
        // Tool keys are consumed during a drag but change nothing.
        if (drag_ == Drag::None) toggleTool(*tool);
        return true;
    }
    if (key >= Qt::Key_1 && key < Qt::Key_1 + kPaletteSize) {
        // The key '3' chooses palette index 2.
        choosePaletteColor(key - Qt::Key_1);
        return true;
    }
    if (key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight) {
        changeSize(key == Qt::Key_BracketRight ? 1 : -1);
        return true;
    }
    return false;
}

std::optional<Mark> MarkupEditor::draft() const {
    // While typing this is the typed mark with its pre-edit; otherwise draft_, empty when nothing
    // is being drawn.
    if (typing_) return typedMark();
    return draft_;
}

Mark MarkupEditor::typedMark() const {
    // Requires draft_ to be set, which holds while typing.
    Mark m = *draft_;
    m.text += preedit_;
    return m;
}

void MarkupEditor::startTyping(QPointF at, int editIndex) {
    Mark m;
    if (editIndex >= 0) {
        m = document_.mark(editIndex);
        // The copy lets finishTyping tell whether this mark is still at editIndex.
        editingOriginal_ = m;
        // The document's mark is hidden while its text is typed.
        Q_EMIT changed(document_.bounds(editIndex));
    } else {
        m.kind = MarkKind::Text;
        m.points = {at};
        m.color = color_;
        m.width = textSize_;
        m.fontFamily = textFamily_;
    }
    draft_ = m;
    editingIndex_ = editIndex;
    preedit_.clear();
    typing_ = true;
    showDraftChange(QRectF());
    Q_EMIT typingChanged(true);
}

void MarkupEditor::insertText(const QString& text) {
    if (!typing_ || text.isEmpty()) return;
    const QRectF before = markBounds(typedMark());
    draft_->text += text;
    showDraftChange(before);
}

void MarkupEditor::removeLastCharacter() {
    if (!typing_ || draft_->text.isEmpty()) return;
    const QRectF before = markBounds(typedMark());
    QString& text = draft_->text;
    // A low surrogate at the end removes its pair, so a character outside the basic plane goes
    // whole.
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    showDraftChange(before);
}

void MarkupEditor::setPreedit(const QString& text) {
    if (!typing_ || text == preedit_) return;
    const QRectF before = markBounds(typedMark());
    preedit_ = text;
    showDraftChange(before);
}

QRectF MarkupEditor::caretRect() const {
    if (!typing_) return {};
    const Mark m = typedMark();
    const QFontMetricsF metrics(markFont(m));
    const QStringList lines = m.text.split(u'\n');
    const QPointF at = m.points.first();
    // The caret follows the last line: for "ab\n" the split gives "ab" and "", so it sits at the
    // start x, one line spacing down.
    const double x = at.x() + metrics.horizontalAdvance(lines.last());
    const double y = at.y() + (lines.size() - 1) * metrics.lineSpacing();
    // About one twelfth of the text size wide, never under 1.
    return QRectF(x, y, std::max(1.0, m.width / 12), metrics.height());
}

QRectF MarkupEditor::preeditRect() const {
    if (!typing_ || preedit_.isEmpty()) return {};
    const QRectF caret = caretRect();
    const QFontMetricsF metrics(markFont(*draft_));
    const double w = metrics.horizontalAdvance(preedit_.split(u'\n').last());
    // The pre-edit is appended to the text, so its box ends at the caret and reaches left by its
    // width on the last line.
    return QRectF(caret.left() - w, caret.top(), w, caret.height());
}

void MarkupEditor::finishTyping() {
    if (!typing_) return;
    const Mark m = *draft_;
    const QRectF shown = markBounds(typedMark());
    const int index = editingIndex_;
    // State is cleared before the document is touched, so editingIndex() is -1 and the edited mark
    // is painted again once its signals arrive.
    typing_ = false;
    draft_.reset();
    preedit_.clear();
    editingIndex_ = -1;
    drag_ = Drag::None;
    // The document may have changed under the text (an undo from elsewhere): a text whose mark
    // is no longer there becomes a new one.
    const bool stillThere =
        index >= 0 && index < document_.count() && document_.mark(index) == editingOriginal_;
    if (stillThere) {
        // Repaints the edited mark's old area before it is replaced or removed.
        Q_EMIT changed(document_.bounds(index));
        if (m.text.isEmpty())
            document_.remove(index);
        else
            document_.replace(index, m);
    } else if (!m.text.isEmpty()) {
        // A new or orphaned text is added only when it is not empty.
        document_.add(m);
    }
    Q_EMIT changed(shown);
    Q_EMIT typingChanged(false);
}

void MarkupEditor::cancelTyping() {
    if (!typing_) return;
    const QRectF shown = markBounds(typedMark());
    const int index = editingIndex_;
    typing_ = false;
    draft_.reset();
    preedit_.clear();
    editingIndex_ = -1;
    // The edited mark was hidden while typing; repainting its area shows it again, unchanged.
    if (index >= 0 && index < document_.count()) Q_EMIT changed(document_.bounds(index));
    Q_EMIT changed(shown);
    Q_EMIT typingChanged(false);
}

void MarkupEditor::showDraftChange(const QRectF& before) {
    const std::optional<Mark> shown = draft();
    // Without a draft only the old area is repainted.
    Q_EMIT changed(shown ? before | markBounds(*shown) : before);
}

void MarkupEditor::reset() {
    // Cancelled rather than finished, since the document is cleared anyway.
    if (typing_) cancelTyping();
    draft_.reset();
    drag_ = Drag::None;
    movingIndex_ = -1;
    document_.clear();
    setTool(MarkupTool::None);
}

QImage MarkupEditor::renderCrop(const QImage& picture, const QRect& crop) {
    // Finished first so the rendered crop contains the text and shape in progress.
    if (typing_) finishTyping();
    if (drag_ == Drag::Drawing) finishDrawing();
    return renderMarkedCrop(picture, crop, document_.marks());
}

}  // namespace tessarin
