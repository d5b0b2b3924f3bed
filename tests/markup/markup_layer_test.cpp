// The layer over a picture view, with the selection frame under it, as capture mode lays them:
// mouse events reach the editor as the picture pixels under the pointer at any display scale
// (run at 1, 1.5 and 2 through QT_SCALE_FACTOR), the export holds the marks drawn there, the
// mouse frames as before where no tool is chosen and no mark is hit, and a text is typed
// through the input method, [Esc] ending it without reaching the window. The program's style
// sheet is applied, as it is in the program.
#include "markup/markup_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "markup/mark_painter.h"
#include "markup/markup_editor.h"
#include "markup/tool_strip.h"
#include "test_application.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {
namespace {

// Counts the keys that reach the window: the ones the layer let through.
class KeyWatch : public QObject {
  public:
    int escapes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            ++escapes;
        return false;
    }
};

// A full-window picture at one picture pixel per device pixel, the frame, and the layer on top.
struct Scene {
    QWidget window;
    FitImageView* view;
    SelectionFrame* frame;
    MarkupEditor editor;
    MarkupLayer* layer;
    ToolStrip* strip;
    QImage picture;
    double ratio = 1;

    Scene() {
        window.resize(400, 300);
        // As the main window lays them: the frame and the layer are children of the view.
        view = new FitImageView(&window);
        view->setGeometry(window.rect());
        frame = new SelectionFrame(view);
        layer = new MarkupLayer(editor, view);
        strip = new ToolStrip(editor, view);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        ratio = window.devicePixelRatioF();
        picture = QImage(window.size() * ratio, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        view->setPicture(picture);
        layer->setPictureGeometry(view->pictureRect(), picture.size());
        layer->setPicture(picture);
        // The frame over the picture's middle, in view units.
        frame->setPosition(float(200 / ratio), float(150 / ratio));
        frame->setWidth(float(200 / ratio));
        frame->setHeight(float(150 / ratio));
        // The strip in the bottom-right corner, away from the marks the tests draw.
        strip->adjustSize();
        strip->move(window.width() - strip->width(), window.height() - strip->height());
    }

    // As the platform hands events to the window: in view units, fractions kept.
    void send(QEvent::Type type, QPointF pixel, Qt::MouseButtons held) {
        const QPointF at = pixel / ratio;
        QMouseEvent e(type, at, at, window.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window.windowHandle(), &e);
    }
    void drag(QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void click(QPointF at) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void key(int k, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        editor.keyPress(e);
    }
    // The window's pixels as the last repaints left them, against the window painted whole.
    bool shownAsPaintedWhole() {
        QApplication::processEvents();
        QPaintDevice* buffer = window.backingStore()->paintDevice();
        if (buffer->devType() != QInternal::Image) return false;
        const QImage shown = static_cast<QImage*>(buffer)->convertToFormat(QImage::Format_RGB32);
        return shown == window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    std::string name(const char* what) const {
        return std::string(what) + " at scale " + std::to_string(ratio);
    }
};

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

TEST(MarkupLayer, MarksLandOnThePicturePixelsUnderThePointer) {
    test::testApp();
    // Odd pixels: at 150 % and 200 % only the unrounded position reaches them.
    struct Case {
        const char* name;
        int key;
        QPointF from, to;
    } cases[] = {
        {"arrow", Qt::Key_A, {41, 31}, {151, 97}},
        {"line", Qt::Key_L, {41, 31}, {151, 97}},
        {"rectangle", Qt::Key_B, {41, 31}, {151, 97}},
        {"filled rectangle", Qt::Key_F, {41, 31}, {151, 97}},
        {"ellipse", Qt::Key_E, {41, 31}, {151, 97}},
        {"pen", Qt::Key_P, {41, 31}, {151, 97}},
        {"highlighter", Qt::Key_H, {41, 31}, {151, 97}},
        {"redaction", Qt::Key_D, {41, 31}, {151, 97}},
        {"pixelate", Qt::Key_K, {41, 31}, {151, 97}},
        {"step", Qt::Key_N, {101, 77}, {101, 77}},
    };
    for (const Case& c : cases) {
        Scene s;
        const QRectF frameBefore = s.frame->frameRect();
        s.key(c.key);
        if (c.from == c.to)
            s.click(c.from);
        else
            s.drag(c.from, c.to);
        const std::string name = s.name(c.name);
        ASSERT_EQ(s.editor.document().count(), 1) << name;
        const Mark& m = s.editor.document().mark(0);
        EXPECT_NEAR(m.points.first().x(), c.from.x(), 1e-6) << name;
        EXPECT_NEAR(m.points.first().y(), c.from.y(), 1e-6) << name;
        EXPECT_NEAR(m.points.last().x(), c.to.x(), 1e-6) << name;
        EXPECT_NEAR(m.points.last().y(), c.to.y(), 1e-6) << name;
        EXPECT_EQ(s.frame->frameRect(), frameBefore) << name << ": a tool does not frame";

        // The export holds the mark where it was drawn, as drawing it in picture pixels would.
        Mark want = m;
        want.points = {c.from};
        if (c.key == Qt::Key_P || c.key == Qt::Key_H) {
            for (int i = 1; i <= 4; ++i) want.points << c.from + (c.to - c.from) * i / 4;
        } else if (c.from != c.to) {
            want.points << c.to;
        }
        const QRect crop(20, 20, 250, 200);
        const QImage out = s.editor.renderCrop(s.picture, crop);
        EXPECT_LE(largestDifference(out, renderMarkedCrop(s.picture, crop, {want})), 1) << name;
        EXPECT_FALSE(out == s.picture.copy(crop)) << name << ": something was drawn";
    }
}

TEST(MarkupLayer, RedactionCoversExactlyThePixelsDraggedOverOnScreenAndInTheExport) {
    test::testApp();
    Scene s;
    s.key(Qt::Key_D);
    s.drag({41, 31}, {151, 97});
    const QRect box(QPoint(41, 31), QPoint(150, 96));
    const QImage out = s.editor.renderCrop(s.picture, s.picture.rect());
    const QImage shown = s.window.grab().toImage();
    ASSERT_EQ(shown.size(), s.picture.size()) << s.name("the window's device pixels");
    for (const QImage* image : {&out, &shown}) {
        const char* what = image == &out ? "export" : "screen";
        int wrong = 0;
        for (int y = 25; y < 105; ++y)
            for (int x = 35; x < 160; ++x) {
                const QRgb want = box.contains(x, y) ? 0xFF000000 : s.picture.pixel(x, y);
                wrong += (image->pixel(x, y) | 0xFF000000) != want;
            }
        EXPECT_EQ(wrong, 0) << s.name(what);
    }
}

TEST(MarkupLayer, WithoutAToolTheMouseFramesExceptOnMarks) {
    test::testApp();
    Scene s;
    s.key(Qt::Key_F);
    s.drag({41, 31}, {121, 91});
    s.key(Qt::Key_V);
    const Mark box = s.editor.document().mark(0);
    const QRectF frame = s.frame->frameRect();

    // A drag on the mark moves it by the picture pixels dragged over; the frame stays.
    s.drag({81, 61}, {96, 68});
    Mark moved = box;
    moved.points.translate(15, 7);
    const Mark& now = s.editor.document().mark(0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(now.points[i].x(), moved.points[i].x(), 1e-6) << s.name("moved");
        EXPECT_NEAR(now.points[i].y(), moved.points[i].y(), 1e-6) << s.name("moved");
    }
    EXPECT_EQ(s.frame->frameRect(), frame) << s.name("the frame under a mark");
    EXPECT_EQ(s.editor.document().selected(), 0);

    // A colour of the strip recolours the selected mark (the press there keeps the selection).
    QToolButton* blue = s.strip->colorButton(4);
    s.click(QPointF(blue->mapTo(&s.window, blue->rect().center())) * s.ratio);
    EXPECT_EQ(s.editor.document().mark(0).color, markupPalette()[4]) << s.name("recoloured");
    EXPECT_EQ(s.editor.document().selected(), 0);

    // A drag beside the marks draws a new frame and leaves the marks alone.
    s.drag({301, 31}, {371, 101});
    EXPECT_NE(s.frame->frameRect(), frame) << s.name("framing beside the marks");
    EXPECT_EQ(s.editor.document().count(), 1);
    EXPECT_EQ(s.editor.document().selected(), -1) << s.name("a press beside drops the selection");

    // Each change repaints only where marks changed: the window's pixels then are the same as
    // the window painted whole. With every mark gone the layer lets the whole picture through.
    s.editor.document().undoStack().undo();
    s.editor.document().undoStack().undo();
    EXPECT_EQ(s.editor.document().mark(0), box);
    EXPECT_TRUE(s.shownAsPaintedWhole()) << s.name("the move undone on the screen");
    s.editor.document().undoStack().undo();
    EXPECT_EQ(s.editor.document().count(), 0);
    EXPECT_TRUE(s.shownAsPaintedWhole()) << s.name("no mark left on the screen");
    EXPECT_TRUE(s.layer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(MarkupLayer, TypesThroughTheInputMethodAndEscEndsTheText) {
    test::testApp();
    Scene s;
    KeyWatch keys;
    s.window.installEventFilter(&keys);
    // The text tool chosen on the strip, whose tip names its key.
    QToolButton* textTool = s.strip->toolButton(MarkupTool::Text);
    EXPECT_EQ(textTool->toolTip(), QStringLiteral("テキスト (T)"));
    s.click(QPointF(textTool->mapTo(&s.window, textTool->rect().center())) * s.ratio);
    EXPECT_EQ(s.editor.tool(), MarkupTool::Text);
    s.click({51, 61});
    ASSERT_TRUE(s.editor.isTyping()) << s.name("typing");
    EXPECT_EQ(s.window.focusWidget(), s.layer);
    EXPECT_TRUE(s.layer->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(s.layer->inputMethodQuery(Qt::ImEnabled).toBool());

    // Composing: the pre-edit shows and the caret follows it.
    const QRect caretBefore = s.layer->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_NEAR(caretBefore.x(), 51 / s.ratio, 1.0) << s.name("caret at the text's start");
    QInputMethodEvent compose(
        QStringLiteral("にほんご"),
        {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 4, 1, QVariant())});
    QApplication::sendEvent(s.layer, &compose);
    EXPECT_EQ(s.editor.preedit(), QStringLiteral("にほんご"));
    EXPECT_GT(s.layer->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), caretBefore.x() + 20)
        << s.name("caret after the pre-edit");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(s.layer, &commit);
    EXPECT_EQ(s.editor.preedit(), QString());
    EXPECT_EQ(s.layer->inputMethodQuery(Qt::ImSurroundingText).toString(),
              QStringLiteral("日本語"));
    QTest::keyClick(s.layer, Qt::Key_A, Qt::NoModifier);  // a tool key is text now
    QTest::keyClick(s.layer, Qt::Key_Escape);
    EXPECT_EQ(keys.escapes, 0) << s.name("Esc while typing never reaches the window");
    EXPECT_FALSE(s.editor.isTyping());
    ASSERT_EQ(s.editor.document().count(), 1);
    EXPECT_EQ(s.editor.document().mark(0).text, QStringLiteral("日本語a"));
    EXPECT_EQ(s.editor.document().mark(0).fontFamily, QStringLiteral("IPAGothic"))
        << "the interface's font, as the style sheet gives it";
    EXPECT_NE(s.window.focusWidget(), s.layer);

    // The next Esc is capture mode's again.
    QTest::keyClick(&s.window, Qt::Key_Escape);
    EXPECT_EQ(keys.escapes, 1);
}

TEST(ToolStrip, SitsBesideTheFrameInsideTheParent) {
    test::testApp();
    QWidget parent;
    parent.resize(800, 600);
    MarkupEditor editor;
    ToolStrip strip(editor, &parent);
    strip.adjustSize();
    const QSize size = strip.size();
    struct Case {
        const char* name;
        QRectF frame;
        QPoint want;
    } cases[] = {
        {"under the frame, right edges aligned", {100, 100, 400, 200}, {500 - size.width(), 306}},
        {"above a frame at the bottom",
         {100, 500, 400, 100},
         {500 - size.width(), 494 - size.height()}},
        {"inside a frame that fills the parent",
         {0, 0, 800, 600},
         {800 - size.width(), 594 - size.height()}},
        {"never left of the parent", {0, 100, 50, 50}, {0, 156}},
    };
    for (const Case& c : cases) {
        strip.placeBeside(c.frame);
        EXPECT_EQ(strip.pos(), c.want) << c.name;
    }
}

}  // namespace
}  // namespace tessarin
