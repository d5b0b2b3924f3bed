// A dialog in front takes the keys that the window system gives to the program's other windows
// (as sway does with a full-screen window), their mouse input waits, and after it has closed
// they have their keys again; the save dialog takes a typed path there as well.
#include "widgets/front_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "test_application.h"

namespace tessarin {
namespace {

// A window that counts the keys and mouse presses it receives.
class Behind : public QWidget {
  public:
    int keys = 0;
    int presses = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(FrontDialog, TakesTheKeysOfTheWindowBehindUntilItCloses) {
    test::testApplication();
    Behind behind;
    behind.resize(400, 300);
    behind.show();
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Tessarin"),
                        QStringLiteral("クリップボードにコピーしました"), QMessageBox::Ok, &behind);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMessageBox> open(box);
    openInFront(box);
    ASSERT_TRUE(box->isVisible());

    QWindow* window = behind.windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(behind.presses, 0);
    EXPECT_EQ(behind.keys, 0);
    ASSERT_TRUE(open && open->isVisible());

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(!open || !open->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(behind.keys, 1);
    EXPECT_EQ(behind.presses, 1);
}

TEST(FrontDialog, ExecReturnsTheAnswerGivenAtTheWindowBehind) {
    test::testApplication();
    struct Case {
        const char* name;
        Qt::Key key;
        bool underModal;  // another modal dialog is open: the question is its modal child
        int want;
    } cases[] = {
        {"Return takes the default button", Qt::Key_Return, false, QMessageBox::No},
        {"the mnemonic of a button", Qt::Key_Y, false, QMessageBox::Yes},
        {"Escape takes the escape button", Qt::Key_Escape, false, QMessageBox::No},
        {"under a modal dialog", Qt::Key_Y, true, QMessageBox::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Behind behind;
        behind.resize(400, 300);
        behind.show();
        QDialog modal(&behind);
        if (c.underModal) modal.open();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessarin"),
                        QStringLiteral("設定を保存せずに終了しますか？"),
                        QMessageBox::Yes | QMessageBox::No,
                        c.underModal ? static_cast<QWidget*>(&modal) : &behind);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        // Typed at the window behind, as the window system sends them; a question that is
        // modal for Qt has the keys itself.
        QTimer::singleShot(50, [&] {
            if (c.underModal) {
                QTest::keyClick(&box, c.key);
            } else {
                QTest::keyClick(behind.windowHandle(), c.key);
            }
        });
        // Unanswered, it goes after a while, so that the test fails instead of waiting.
        QTimer::singleShot(3000, &box, [&box] { box.done(-1); });
        EXPECT_EQ(execInFront(box), c.want);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(behind.keys, 0);
    }
}

// Qt's own save dialog, the keyboard kept by the window behind: a path typed there is the file
// chosen. (Its name completion acts on the folders the path passes through unless the dialog
// counts as the active window.)
TEST(FrontDialog, SaveDialogTakesAPathTypedAtTheWindowBehind) {
    test::testApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    Behind behind;
    behind.resize(400, 300);
    behind.show();
    QFileDialog dialog(&behind);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("jpeg(*.jpg)"), QStringLiteral("png(*.png)")});
    dialog.selectFile(QStringLiteral("20261213-054950"));
    QTimer::singleShot(100, [&] {
        // As sway does: the window behind keeps the keyboard.
        behind.activateWindow();
        QTest::qWait(50);
        QWindow* window = behind.windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : path) {
            QTest::keyClick(window, c.toLatin1());
            QTest::qWait(10);
        }
        QTest::keyClick(window, Qt::Key_Return);
    });
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    ASSERT_EQ(execInFront(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
    EXPECT_EQ(behind.keys, 0);
}

}  // namespace
}  // namespace tessarin
