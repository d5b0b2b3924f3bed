// The editor in picture pixels: the keys choose tools, colours and sizes; the mouse draws,
// selects, moves and recolours; [Delete] deletes; every step undoes and redoes, and undoing
// everything gives the exact bytes of the unmarked crop. Text is typed from the keyboard and
// the input method, and [Esc] ends it without leaving capture mode.
#include "markup/markup_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>
#include <cstring>

#include "markup/mark_painter.h"

namespace tessarin {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "markup_editor_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Waits until the global thread pool runs nothing and has nothing queued. Its idle threads are
// left alone: joining and deleting them (QThreadPool::waitForDone) hangs now and then under wine.
void waitForIdlePool() {
    while (QThreadPool::globalInstance()->activeThreadCount() > 0) QThread::msleep(1);
}

// The marks' export preparations run on the global thread pool; the application above is never
// destroyed (which would wait for them), so they are waited for before the program's statics go.
class ThreadPoolDrained : public ::testing::Environment {
  public:
    void TearDown() override { waitForIdlePool(); }
};
const ::testing::Environment* const kThreadPoolDrained =
    ::testing::AddGlobalTestEnvironment(new ThreadPoolDrained);

bool key(MarkupEditor& editor, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
    const QKeyEvent e(QEvent::KeyPress, k, mods, text);
    return editor.keyPress(e);
}

void drag(MarkupEditor& editor, QPointF from, QPointF to) {
    editor.press(from, Qt::LeftButton);
    editor.move((from + to) / 2, Qt::LeftButton);
    editor.move(to, Qt::LeftButton);
    editor.release(to, Qt::LeftButton);
}

bool sameBytes(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() &&
           std::memcmp(a.constBits(), b.constBits(), std::size_t(a.sizeInBytes())) == 0;
}

QImage gradientPicture() {
    QImage picture(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    return picture;
}

TEST(MarkupEditor, KeysChooseToolsColoursAndSizes) {
    app();
    MarkupEditor editor;
    for (const MarkupToolKey& k : markupToolKeys()) {
        if (k.tool == MarkupTool::None) continue;
        EXPECT_TRUE(key(editor, k.key)) << k.english;
        EXPECT_EQ(editor.tool(), k.tool) << k.english;
        EXPECT_TRUE(key(editor, k.key)) << k.english << " again";
        EXPECT_EQ(editor.tool(), MarkupTool::None) << k.english << " again: no tool";
    }
    key(editor, Qt::Key_A);
    EXPECT_TRUE(key(editor, Qt::Key_V));
    EXPECT_EQ(editor.tool(), MarkupTool::None);

    for (int i = 0; i < kPaletteSize; ++i) {
        EXPECT_TRUE(key(editor, Qt::Key_1 + i));
        EXPECT_EQ(editor.color(), markupPalette()[std::size_t(i)]);
    }
    const int width = editor.width();
    EXPECT_TRUE(key(editor, Qt::Key_BracketRight));
    EXPECT_EQ(editor.width(), width + 1);
    key(editor, Qt::Key_T);
    const int size = editor.textSize();
    EXPECT_TRUE(editor.wheel(QPoint(0, -120)));
    EXPECT_LT(editor.textSize(), size) << "the wheel sizes the text while Text is chosen";
    EXPECT_EQ(editor.width(), width + 1);
    key(editor, Qt::Key_V);
    EXPECT_FALSE(editor.wheel(QPoint(0, 120))) << "no tool: the wheel is not ours";

    // Capture mode's own keys stay capture mode's.
    struct Other {
        int key;
        Qt::KeyboardModifiers mods;
    } others[] = {{Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::ShiftModifier},
                  {Qt::Key_Up, Qt::ControlModifier}, {Qt::Key_M, Qt::NoModifier},
                  {Qt::Key_R, Qt::NoModifier},       {Qt::Key_F1, Qt::NoModifier},
                  {Qt::Key_F2, Qt::NoModifier},      {Qt::Key_Escape, Qt::NoModifier},
                  {Qt::Key_Delete, Qt::NoModifier},  {Qt::Key_A, Qt::ControlModifier}};
    for (const Other& o : others) EXPECT_FALSE(key(editor, o.key, o.mods)) << o.key;
}

// The table's English labels (for the README and the context menu) are the English interface's.
TEST(MarkupTools, TheTablesEnglishIsTheTranslation) {
    app();
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/tessarin/i18n/tessarin_en.qm")));
    for (const MarkupToolKey& k : markupToolKeys())
        EXPECT_EQ(english.translate("tessarin::MarkupTools", k.japanese).toStdString(), k.english);
    for (const MarkupCommandKey& k : markupCommandKeys())
        EXPECT_EQ(english.translate("tessarin::MarkupTools", k.japanese).toStdString(), k.english);
    // Every tool has its own key, and the tips name it.
    for (const MarkupToolKey& k : markupToolKeys()) {
        EXPECT_EQ(markupToolForKey(k.key), k.tool) << k.english;
        EXPECT_TRUE(markupToolTip(k.tool).contains(QChar(char16_t(k.key)))) << k.english;
    }
}

TEST(MarkupEditor, UndoAndRedoEveryStepBackToTheUnmarkedBytes) {
    app();
    const QImage picture = gradientPicture();
    const QRect crop(10, 10, 150, 120);
    MarkupEditor editor;
    const QImage plain = editor.renderCrop(picture, crop);
    ASSERT_TRUE(sameBytes(plain, picture.copy(crop)));

    key(editor, Qt::Key_B);
    drag(editor, {20, 20}, {80, 60});
    key(editor, Qt::Key_P);
    drag(editor, {30, 100}, {120, 110});
    key(editor, Qt::Key_D);
    drag(editor, {100, 20}, {150, 50});
    key(editor, Qt::Key_N);
    editor.press({40, 80}, Qt::LeftButton);
    editor.release({40, 80}, Qt::LeftButton);
    // A click with a shape tool draws nothing.
    key(editor, Qt::Key_E);
    editor.press({60, 60}, Qt::LeftButton);
    editor.release({60, 60}, Qt::LeftButton);
    ASSERT_EQ(editor.document().count(), 4);
    const QImage marked = editor.renderCrop(picture, crop);
    EXPECT_FALSE(sameBytes(marked, plain));

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(key(editor, Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(editor.document().count(), 0);
    EXPECT_TRUE(sameBytes(editor.renderCrop(picture, crop), plain));
    EXPECT_TRUE(key(editor, Qt::Key_Z, Qt::ControlModifier)) << "nothing left to undo";

    key(editor, Qt::Key_Y, Qt::ControlModifier);
    key(editor, Qt::Key_Y, Qt::ControlModifier);
    key(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.document().count(), 4);
    EXPECT_TRUE(sameBytes(editor.renderCrop(picture, crop), marked));
}

// Each mark the user finishes (drawn, changed, moved) is prepared for the export on the thread
// pool, so [F1] only blends it; a picture that leaves drops what was prepared.
TEST(MarkupEditor, FinishedMarksArePreparedForTheExportInTheBackground) {
    app();
    forgetPreparedMarks();
    MarkupEditor editor;
    MarkupDocument& doc = editor.document();
    Mark pen;
    pen.kind = MarkKind::Pen;
    pen.points = {{10, 10}, {40, 30}, {70, 12}};
    Mark arrow = pen;
    arrow.kind = MarkKind::Arrow;
    doc.add(pen);
    doc.add(arrow);
    Mark moved = pen;
    moved.points.translate(5, 7);
    doc.replace(0, moved);
    Mark dragged = arrow;
    dragged.points.translate(-3, 2);
    doc.setLive(1, dragged);
    doc.commitLive(1, arrow);
    waitForIdlePool();
    for (const Mark& m : {pen, arrow, moved, dragged})
        EXPECT_TRUE(isMarkPreparedForExport(m)) << int(m.kind);

    editor.reset();
    for (const Mark& m : {pen, arrow, moved, dragged}) EXPECT_FALSE(isMarkPreparedForExport(m));

    // Marks still being prepared when the picture leaves are not kept afterwards.
    std::vector<Mark> many;
    for (int i = 0; i < 200; ++i) {
        Mark m = pen;
        m.width = 8;
        m.points = {{0, 0}, {900.0 + i, 500}, {10, 700}};
        many.push_back(m);
        doc.add(m);
    }
    editor.reset();
    waitForIdlePool();
    for (const Mark& m : many) ASSERT_FALSE(isMarkPreparedForExport(m)) << m.points[1].x();
}

TEST(MarkupEditor, SelectMoveRecolourAndDeleteWithUndo) {
    app();
    MarkupEditor editor;
    key(editor, Qt::Key_F);
    drag(editor, {20, 20}, {60, 50});
    key(editor, Qt::Key_L);
    drag(editor, {100, 100}, {150, 100});
    key(editor, Qt::Key_V);
    const Mark box = editor.document().mark(0);
    const Mark line = editor.document().mark(1);

    // A press beside every mark is not the editor's (it frames) and selects nothing.
    EXPECT_FALSE(editor.press({90, 20}, Qt::LeftButton));
    EXPECT_EQ(editor.document().selected(), -1);

    // Moved by a drag from a point near the line's stroke.
    const double tolerance = editor.hitTolerance();
    EXPECT_TRUE(editor.press({120, 100 + tolerance}, Qt::LeftButton));
    EXPECT_EQ(editor.document().selected(), 1);
    editor.move({125, 110}, Qt::LeftButton);
    EXPECT_TRUE(editor.release({130, 120 + tolerance}, Qt::LeftButton));
    Mark moved = line;
    moved.points.translate(10, 20);
    EXPECT_EQ(editor.document().mark(1), moved);

    // Recoloured while selected.
    editor.choosePaletteColor(4);
    EXPECT_EQ(editor.document().mark(1).color, markupPalette()[4]);
    EXPECT_EQ(editor.document().mark(0).color, box.color);

    // Selected by a press inside the filled box, then deleted.
    EXPECT_TRUE(editor.press({40, 30}, Qt::LeftButton));
    editor.release({40, 30}, Qt::LeftButton);
    EXPECT_EQ(editor.document().selected(), 0);
    EXPECT_TRUE(key(editor, Qt::Key_Delete));
    ASSERT_EQ(editor.document().count(), 1);

    key(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.document().mark(0), box) << "delete undone";
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    moved.color = line.color;
    EXPECT_EQ(editor.document().mark(1), moved) << "recolour undone";
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.document().mark(1), line) << "move undone";
    key(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.document().mark(1).points, moved.points) << "move redone";
}

TEST(MarkupEditor, StepsCountUpByThemselves) {
    app();
    MarkupEditor editor;
    key(editor, Qt::Key_N);
    auto click = [&](QPointF at) {
        editor.press(at, Qt::LeftButton);
        editor.release(at, Qt::LeftButton);
    };
    click({10, 10});
    click({50, 10});
    click({90, 10});
    ASSERT_EQ(editor.document().count(), 3);
    EXPECT_EQ(editor.document().mark(2).step, 3);
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    click({90, 50});
    EXPECT_EQ(editor.document().mark(2).step, 3) << "an undone step's number comes again";
    EXPECT_EQ(editor.document().mark(2).width, editor.textSize());
}

TEST(MarkupEditor, TypesTextFromKeysAndTheInputMethodAndEscEndsIt) {
    app();
    MarkupEditor editor;
    int typingChanges = 0;
    QObject::connect(&editor, &MarkupEditor::typingChanged, [&typingChanges] { ++typingChanges; });
    key(editor, Qt::Key_T);
    EXPECT_TRUE(editor.press({30, 40}, Qt::LeftButton));
    editor.release({30, 40}, Qt::LeftButton);
    ASSERT_TRUE(editor.isTyping());
    EXPECT_EQ(typingChanges, 1);

    // Letters that are tool keys, digits and brackets are text now.
    EXPECT_TRUE(key(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("A")));
    EXPECT_TRUE(key(editor, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    EXPECT_TRUE(key(editor, Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("[")));
    EXPECT_TRUE(key(editor, Qt::Key_Backspace));
    EXPECT_EQ(editor.tool(), MarkupTool::Text);
    // The input method's composition shows after the text until it is committed.
    editor.setPreedit(QStringLiteral("にほん"));
    EXPECT_EQ(editor.draft()->text, QStringLiteral("A1にほん"));
    EXPECT_GT(editor.preeditRect().width(), 0);
    editor.setPreedit({});
    editor.insertText(QStringLiteral("日本語"));
    EXPECT_TRUE(key(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    editor.insertText(QStringLiteral("😀"));
    EXPECT_TRUE(key(editor, Qt::Key_Backspace)) << "a character beyond the BMP goes whole";
    EXPECT_EQ(editor.document().count(), 0) << "not a mark while typed";

    EXPECT_TRUE(key(editor, Qt::Key_Escape)) << "Esc ends the text and is used";
    EXPECT_FALSE(editor.isTyping());
    ASSERT_EQ(editor.document().count(), 1);
    EXPECT_EQ(editor.document().mark(0).text, QStringLiteral("A1日本語\n"));
    EXPECT_EQ(editor.document().mark(0).points, QPolygonF({QPointF(30, 40)}));
    EXPECT_FALSE(key(editor, Qt::Key_Escape)) << "a second Esc is capture mode's";

    // A press on the text edits it; emptied, the text goes (one undo step brings it back).
    editor.press({32, 45}, Qt::LeftButton);
    editor.release({32, 45}, Qt::LeftButton);
    ASSERT_EQ(editor.editingIndex(), 0);
    for (int i = 0; i < 7; ++i) key(editor, Qt::Key_Backspace);
    EXPECT_FALSE(key(editor, Qt::Key_F1)) << "another key ends the text and goes on";
    EXPECT_EQ(editor.document().count(), 0);
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.document().count(), 1);
}

TEST(MarkupEditor, ResetDropsEverything) {
    app();
    MarkupEditor editor;
    key(editor, Qt::Key_B);
    drag(editor, {20, 20}, {60, 50});
    editor.reset();
    EXPECT_EQ(editor.document().count(), 0);
    EXPECT_FALSE(editor.document().undoStack().canUndo());
    EXPECT_EQ(editor.tool(), MarkupTool::None);
}

}  // namespace
}  // namespace tessarin
