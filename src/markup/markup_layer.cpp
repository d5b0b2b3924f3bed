#include "markup/markup_layer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "markup/mark_painter.h"
#include "markup/markup_editor.h"
#include "markup/tool_strip.h"

namespace tessarin {

namespace {

// Where a mouse event happened in `receiver`'s units. On the way to a widget Qt 6.4 rounds the
// position to whole units, but the event keeps its position in the window as the platform gave
// it: only that reaches every picture pixel at 150 % or 200 %. An event whose window position
// does not round to its position (one made by hand, or forwarded) is taken at its position.
QPointF pointIn(const QWidget* receiver, const QSinglePointEvent& event) {
    const QPointF rounded = event.position();
    const QPointF fine = receiver->mapFrom(receiver->window(), event.scenePosition());
    const QPointF off = fine - rounded;
    return std::abs(off.x()) < 1.0 && std::abs(off.y()) < 1.0 ? fine : rounded;
}

// The keys that go into a text being typed rather than to a shortcut.
bool isTypingKey(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier) return e.key() == Qt::Key_Z && mods == Qt::ControlModifier;
    switch (e.key()) {
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return !e.text().isEmpty() && e.text().front().isPrint();
    }
}

}  // namespace

MarkupLayer::MarkupLayer(MarkupEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    connect(&editor_, &MarkupEditor::changed, this, &MarkupLayer::showChange);
    connect(&editor_, &MarkupEditor::toolChanged, this, &MarkupLayer::updateMouseRouting);
    connect(&editor_, &MarkupEditor::typingChanged, this, &MarkupLayer::typingChanged);
    updateMouseRouting();
}

void MarkupLayer::setPictureGeometry(const QRectF& pictureRect, QSize pictureSize) {
    pictureRect_ = pictureRect;
    pictureSize_ = pictureSize;
    if (!pictureRect.isEmpty() && !pictureSize.isEmpty())
        editor_.setHitTolerance(kHitTolerance * pictureSize.width() / pictureRect.width());
    updateMouseRouting();
    update();
}

void MarkupLayer::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QTransform MarkupLayer::pictureToLayer() const {
    if (pictureSize_.isEmpty())
        return QTransform::fromTranslate(pictureRect_.x(), pictureRect_.y());
    const double sx = pictureRect_.width() / pictureSize_.width();
    const double sy = pictureRect_.height() / pictureSize_.height();
    return QTransform(sx, 0, 0, sy, pictureRect_.x(), pictureRect_.y());
}

QPointF MarkupLayer::toPicture(QPointF layerPoint) const {
    return pictureToLayer().inverted().map(layerPoint);
}

QRectF MarkupLayer::toLayer(const QRectF& pictureArea) const {
    return pictureToLayer().mapRect(pictureArea);
}

void MarkupLayer::showChange(const QRectF& pictureArea) {
    if (pictureArea.isEmpty() && pictureArea.isNull()) return;
    // Two units more for the selection's outline drawn around a mark's box.
    update(toLayer(pictureArea).toAlignedRect().adjusted(-3, -3, 3, 3));
    if (!editor_.isDragging()) updateMouseRouting();
}

void MarkupLayer::updateMouseRouting() {
    const bool tool = editor_.tool() != MarkupTool::None || editor_.isTyping();
    const MarkupDocument& doc = editor_.document();
    if (tool || doc.count() == 0) {
        if (!mask().isEmpty()) clearMask();
        setAttribute(Qt::WA_TransparentForMouseEvents, !tool);
    } else {
        // Only where a press takes a mark; the selection's box moves its mark as a whole.
        const QTransform map = pictureToLayer();
        const double tolerance = editor_.hitTolerance();
        QRegion region;
        for (int i = 0; i < doc.count(); ++i) {
            const QPainterPath shape = map.map(markShape(doc.mark(i), tolerance));
            for (const QPolygonF& polygon : shape.toFillPolygons())
                region += QRegion(polygon.toPolygon(), Qt::WindingFill);
        }
        if (doc.selected() >= 0) region += toLayer(doc.bounds(doc.selected())).toAlignedRect();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // An empty mask means none: a region of nothing would take the whole widget.
        if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
        if (region != mask()) setMask(region);
    }
    if (editor_.isTyping() || editor_.tool() == MarkupTool::Text)
        setCursor(Qt::IBeamCursor);
    else if (editor_.tool() != MarkupTool::None)
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void MarkupLayer::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    const QTransform map = pictureToLayer();
    const QRectF dirty = map.inverted().mapRect(QRectF(event->rect())).adjusted(-1, -1, 1, 1);
    p.setTransform(map);
    const MarkupDocument& doc = editor_.document();
    const int editing = editor_.editingIndex();
    for (int i = 0; i < doc.count(); ++i) {
        if (i != editing && doc.bounds(i).intersects(dirty)) paintMark(p, doc.mark(i), picture_);
    }
    if (const std::optional<Mark> draft = editor_.draft()) paintMark(p, *draft, picture_);
    if (editor_.isTyping()) {
        p.fillRect(editor_.caretRect(), editor_.color());
        const QRectF preedit = editor_.preeditRect();
        if (!preedit.isEmpty()) {
            const double y = preedit.bottom() - preedit.height() * 0.08;
            p.setPen(QPen(editor_.color(), std::max(1.0, preedit.height() / 16)));
            p.drawLine(QPointF(preedit.left(), y), QPointF(preedit.right(), y));
        }
        // The text's box, so that an empty text shows where it goes.
        p.resetTransform();
        p.setPen(QPen(QColor(128, 128, 128, 180), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(toLayer(textRect(*editor_.draft())).adjusted(-2, -2, 2, 2));
    }
    if (doc.selected() >= 0) {
        // Dashed black over white: seen on any picture.
        p.resetTransform();
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect box =
            toLayer(doc.bounds(doc.selected())).toAlignedRect().adjusted(0, 0, -1, -1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(box);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(box);
    }
}

void MarkupLayer::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(editor_.press(toPicture(pointIn(this, *event)), event->button()));
}

void MarkupLayer::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(editor_.move(toPicture(pointIn(this, *event)), event->buttons()));
}

void MarkupLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(editor_.release(toPicture(pointIn(this, *event)), event->button()));
    updateMouseRouting();
}

void MarkupLayer::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second press like the first: a double click on the picture draws or selects again.
    mousePressEvent(event);
}

void MarkupLayer::wheelEvent(QWheelEvent* event) {
    event->setAccepted(editor_.wheel(event->angleDelta()));
}

void MarkupLayer::keyPressEvent(QKeyEvent* event) {
    event->setAccepted(editor_.keyPress(*event));
}

bool MarkupLayer::event(QEvent* event) {
    // Text is written in the interface's font, which the style sheet gives this widget.
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        editor_.setTextFamily(font().family());
    // While a text is typed its keys are not shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride && editor_.isTyping() &&
        isTypingKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool MarkupLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (event->type() == QEvent::MouseButtonPress && window()->windowHandle() == watched)
        pressPassedBy(*static_cast<QMouseEvent*>(event));
    return false;
}

void MarkupLayer::showEvent(QShowEvent*) {
    // The window's own events: they show the presses that never reach this widget.
    if (QWindow* w = window()->windowHandle()) w->installEventFilter(this);
}

void MarkupLayer::pressPassedBy(const QMouseEvent& event) {
    MarkupDocument& doc = editor_.document();
    if (doc.selected() < 0 || editor_.tool() != MarkupTool::None || editor_.isTyping()) return;
    const QPoint inWindow = event.scenePosition().toPoint();
    if (!mask().isEmpty() && mask().contains(mapFrom(window(), inWindow))) return;
    // Only presses on the picture and its frame: the tool strip's colours recolour the selection.
    QWidget* target = window()->childAt(inWindow);
    if (!target) target = window();
    QWidget* parent = parentWidget();
    const bool onPicture =
        target == parent || (target->parentWidget() == parent && !qobject_cast<ToolStrip*>(target));
    if (onPicture) doc.setSelected(-1);
}

void MarkupLayer::typingChanged(bool typing) {
    setAttribute(Qt::WA_InputMethodEnabled, typing);
    if (typing) {
        focusBeforeTyping_ = QApplication::focusWidget();
        setFocus(Qt::OtherFocusReason);
    } else if (hasFocus()) {
        QGuiApplication::inputMethod()->reset();
        if (focusBeforeTyping_ && focusBeforeTyping_ != this)
            focusBeforeTyping_->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    updateMouseRouting();
}

void MarkupLayer::inputMethodEvent(QInputMethodEvent* event) {
    if (!editor_.isTyping()) {
        event->ignore();
        return;
    }
    editor_.insertText(event->commitString());
    editor_.setPreedit(event->preeditString());
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    event->accept();
}

QVariant MarkupLayer::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return editor_.isTyping();
        case Qt::ImCursorRectangle:
            return toLayer(editor_.caretRect()).toAlignedRect();
        case Qt::ImFont: {
            if (!editor_.isTyping()) return font();
            QFont f = markFont(*editor_.draft());
            f.setPixelSize(std::max(1, int(std::lround(toLayer(editor_.caretRect()).height()))));
            return f;
        }
        case Qt::ImSurroundingText:
            return editor_.typedText();
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            return int(editor_.typedText().size());
        case Qt::ImCurrentSelection:
            return QString();
        case Qt::ImHints:
            return int(Qt::ImhMultiLine);
        default:
            return QWidget::inputMethodQuery(query);
    }
}

}  // namespace tessarin
