#include "main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "capture/factory/desktop_capture.h"
#include "dialogs/about_window.h"
#include "main_window/activation_token_request.h"
#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "platform/window_activation.h"
#include "platform/window_manager.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"
#include "widgets/window_size_resender.h"

namespace tessarin {

// The tool bar: construction, settings, size and frame, buttons, keys and closing.

MainWindow* theMainWindow = nullptr;

namespace {
QPushButton* makeToolButton(QWidget* parent, const QString& text, int x, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, 0, 20, 20);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tessarin"));
    setFocusPolicy(Qt::StrongFocus);
    // The tool bar floats over the program the user works in and is rarely the active window:
    // its hints show on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    bodyPanel = new QFrame(this);
    bodyPanel->setObjectName(QStringLiteral("bodyPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bodyPanel);

    buttonPanel = new QFrame(bodyPanel);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(21);
    buttonPanel->setToolTip(
        tr("キャプチャーモード時は、[Esc]:メインフォームに戻る, [F1]:クリップボードにコピー, "
           "[F2]:ファイルに保存"));
    captureButton = makeToolButton(buttonPanel, QStringLiteral("G"), 0,
                                   tr("画面キャプチャーモード [Ctrl]+[Alt]+[G]"));
    aboutButton = makeToolButton(buttonPanel, QStringLiteral("A"), 20, QStringLiteral("About"));
    minimiseButton =
        makeToolButton(buttonPanel, QStringLiteral("S"), 40, tr("最小化 [Ctrl]+[Alt]+[S]"));
    closeButton = makeToolButton(buttonPanel, QStringLiteral("X"), 60,
                                 tr("Tessarinを閉じる [Ctrl]+[Alt]+[X]"));
    captureButton->setObjectName(QStringLiteral("captureButton"));
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    minimiseButton->setObjectName(QStringLiteral("minimiseButton"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    picturePanel = new QFrame(bodyPanel);
    picturePanel->setObjectName(QStringLiteral("picturePanel"));
    auto* inner = new QVBoxLayout(bodyPanel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(buttonPanel);
    inner->addWidget(picturePanel, 1);

    pictureView = new FitImageView(picturePanel);
    pictureView->setObjectName(QStringLiteral("pictureView"));
    auto* imageLayout = new QVBoxLayout(picturePanel);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(pictureView);

    selectionFrame = new SelectionFrame(pictureView);
    selectionFrame->setObjectName(QStringLiteral("selectionFrame"));
    selectionFrame->setPosition(15, 15);
    selectionFrame->setWidth(70);
    selectionFrame->setHeight(70);

    // The pointer marker sits on the window itself, above everything else, and lets the mouse
    // through to the picture and the frame below it.
    markerPanel = new QFrame(this);
    markerPanel->setObjectName(QStringLiteral("markerPanel"));
    markerPanel->setGeometry(40, 100, 48, 44);
    markerPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    markerPanel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    pointerMarker = new QLabel(markerPanel);
    pointerMarker->setObjectName(QStringLiteral("pointerMarker"));
    pointerMarker->setGeometry(0, 0, 48, 48);
    pointerMarker->setAlignment(Qt::AlignCenter);
    pointerMarker->setPixmap(QPixmap(QStringLiteral(":/tessarin/marker-camera.png")));
    pointerMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    markerPanel->raise();

    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    copyAction = contextMenu->addAction(tr("クリップボードへコピー"));
    saveAction = contextMenu->addAction(tr("ファイルへ保存"));
    frameColourAction = contextMenu->addAction(tr("枠色変更"));
    separatorAction = contextMenu->addAction(QStringLiteral("----------"));
    returnAction = contextMenu->addAction(tr("メインフォームに戻る"));
    for (QWidget* w : {static_cast<QWidget*>(pictureView), static_cast<QWidget*>(selectionFrame)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { contextMenu->popup(w->mapToGlobal(pos)); });
    }

    captureTimer = new QTimer(this);
    captureTimer->setObjectName(QStringLiteral("captureTimer"));
    captureTimer->setInterval(200);
    captureTimer->setSingleShot(false);
    keyPollTimer = new QTimer(this);
    keyPollTimer->setObjectName(QStringLiteral("keyPollTimer"));
    keyPollTimer->setInterval(20);

    auto guard = [this](auto member) {
        return [this, member] { runGuarded(this, [this, member] { (this->*member)(); }); };
    };
    connect(captureButton, &QPushButton::clicked, this, guard(&MainWindow::captureButtonClicked));
    connect(aboutButton, &QPushButton::clicked, this, guard(&MainWindow::aboutButtonClicked));
    connect(minimiseButton, &QPushButton::clicked, this, guard(&MainWindow::minimiseButtonClicked));
    connect(closeButton, &QPushButton::clicked, this, guard(&MainWindow::closeButtonClicked));
    connect(copyAction, &QAction::triggered, this, guard(&MainWindow::copyMenuClicked));
    connect(saveAction, &QAction::triggered, this, guard(&MainWindow::saveMenuClicked));
    connect(frameColourAction, &QAction::triggered, this,
            guard(&MainWindow::frameColourMenuClicked));
    connect(returnAction, &QAction::triggered, this, guard(&MainWindow::returnMenuClicked));
    connect(captureTimer, &QTimer::timeout, this, guard(&MainWindow::captureTick));
    connect(keyPollTimer, &QTimer::timeout, this, guard(&MainWindow::keyPollTick));

    captureFactory_ = [](int monitor, const DesktopRect& rect, CaptureUse use) {
        return createDesktopCapture(monitor, rect, use);
    };
    keyState_ = KeyState::create();
    // The tick reads the display list without building it anew each time. Qt puts the primary
    // screen first, so a new primary reorders the list without adding or removing a screen.
    updateDisplays();
    connect(qApp, &QGuiApplication::screenAdded, this, &MainWindow::updateDisplays);
    connect(qApp, &QGuiApplication::screenRemoved, this, &MainWindow::updateDisplays);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &MainWindow::updateDisplays);

    setUpFrameHelpers();
    setUpLook();
    setUpFramingHelpers();
    setUpPins();
    setUpMarkup();
    setUpTextCopy();
    createWidgets();
    keyPollTimer->start();
}

MainWindow::~MainWindow() {
    // FormDestroy: the export picture, then the capture object.
    cropBitmap = QImage();
    currentCapture.reset();
    delete desktopWaitNotice;  // a window of its own
}

void MainWindow::setKeyState(std::unique_ptr<KeyState> keyState) {
    keyState_ = std::move(keyState);
}

void MainWindow::createWidgets() {
    markerPanel->hide();
    readSettings();
    setFrameColour(frameColour);
    selectionFrame->setColor(QColor::fromRgba(0xFF000000));
    switchSystemBeepOff();
    frameStartX_ = 15.0f;
    frameStartY_ = 15.0f;
    selectionFrame->setPosition(frameStartX_, frameStartY_);
    captureMode_ = false;
    setOuterSize(kToolBarWidth, kToolBarHeight);
    pictureView->fillPicture(kToolBarGrey);
    pictureView->setPictureShown(false);  // the tool bar shows its panel, not the small picture
    selectionFrame->hide();
    currentCapture.reset();
    cropBitmap = QImage();
    // Opens in the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kToolBarWidth / 2, kToolBarHeight / 2));
    }
}

namespace {
std::filesystem::path executableDir() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
}
std::filesystem::path userConfigDir() {
    return std::filesystem::path(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdU16String());
}
}  // namespace

std::filesystem::path MainWindow::settingsPath() {
    return settingsFilePath(executableDir(), userConfigDir());
}

void MainWindow::readSettings() {
    readSettingsFile(settingsReadPath(executableDir(), userConfigDir()));
}

void MainWindow::writeSettings() {
    writeSettingsFile(settingsPath());
}

void MainWindow::setFrameColour(TAlphaColor iro) {
    frameColour = iro;
    selectionFrame->setColor(QColor::fromRgba(frameColour));
}

FrameMargins MainWindow::currentFrameMargins() const {
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

void MainWindow::setOuterSize(int width, int height) {
    // The outer size includes the window manager's frame, which is known only once the window
    // has been framed; until then the frame counts as nothing and the size is set again later.
    // Only the size changes: the frame's top-left corner stays where it is.
    appliedFrameMargins_ = currentFrameMargins();
    const ClientRect r = toolBarClientRect(0, 0, appliedFrameMargins_, look_.frameUnreported, width,
                                           height, kMinimumClientWidth, kMinimumClientHeight);
    setFixedSize(r.width, r.height);
}

bool MainWindow::onX11() {
    // The window ids and the window manager asked about are those of an X server only when
    // the toolkit talks to one (not offscreen, not Wayland).
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool MainWindow::toolBarState() const {
    return !captureMode_ && !isFullScreen();
}

bool MainWindow::event(QEvent* event) {
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowStateChange && minimiseAllowed_ && !isMinimized()) {
        minimiseAllowed_ = false;
        allowMinimise(winId(), false);
    }
    // The compositor's answer to full screen on or off (Wayland, main_window_look.cpp).
    if (event->type() == QEvent::Resize) compositorResized();
    // The native window exists once shown (and anew after its flags change).
    if (event->type() == QEvent::Show && !sizeResender_ && windowHandle())
        sizeResender_ = new WindowSizeResender(windowHandle());
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // A window manager that framed the window after it was shown: fit the frame in.
            // Not while minimised: resizing an iconified window makes some window managers
            // (openbox) restore it; the fit waits until the window is shown again.
            if (toolBarState() && !isMinimized() && currentFrameMargins() != appliedFrameMargins_) {
                setOuterSize(kToolBarWidth, kToolBarHeight);
            }
            break;
        default:
            break;
    }
    return result;
}

namespace {

// The settings could not be written: the message, then the choice to close anyway, so that an
// always-on-top window whose settings file is protected never holds the user. Default: stay.
bool closeWithoutSaving(QWidget* parent, const QString& message, bool readOnly) {
    QString text = errorReportText(message);
    if (readOnly)
        text +=
            u'\n' + MainWindow::tr("読み取り専用のファイルなので、変更せずにそのまま残します。");
    text += QStringLiteral("\n\n") + MainWindow::tr("設定を保存せずに終了しますか？");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessarin"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("closeWithoutSaving"));
    box.button(QMessageBox::Yes)->setText(MainWindow::tr("はい(&Y)"));
    box.button(QMessageBox::No)->setText(MainWindow::tr("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool MainWindow::confirmClose() {
    if (settingsWrittenForClose_) return true;
    try {
        writeSettings();
    } catch (const SettingsWriteError& e) {
        const QString message = tr("%1 に書き込めません").arg(QString::fromUtf8(e.fullPath()));
        return closeWithoutSaving(this, message, e.readOnly());
    } catch (const std::exception& e) {
        return closeWithoutSaving(this, QString::fromUtf8(e.what()), false);
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose()) {
        cancelDesktopWait();  // its notice would keep the program running
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::closeForCommand() {
    try {
        writeSettings();
    } catch (const std::exception&) {
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
    }
    settingsWrittenForClose_ = true;
    const bool closed = close();
    settingsWrittenForClose_ = false;
    return closed;
}

MainWindow::Forward MainWindow::bringForward(const QByteArray& activationToken) {
    const bool onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const bool wasMinimised = isMinimized();
    const Forward done =
        onWayland ? Forward::Asked : (wasMinimised ? Forward::Restored : Forward::BroughtForward);
    if (wasMinimised) setWindowState(windowState() & ~Qt::WindowMinimized);
    // Waiting for the desktop, the tool bar is out of sight: the user wants it back.
    cancelDesktopWait();
    // Between the entry into capture mode and the frozen picture the window stays hidden, so
    // that it is not in the picture: it comes forward by itself once the picture is there.
    if (captureMode_ && !isVisible()) return done;
    show();
    raise();
    // The window in front of the tool bar takes the focus: a modal window of ours, if open.
    QWidget* front = QApplication::activeModalWidget();
    if (front) {
        front->raise();
    } else {
        front = this;
    }
    if (onWayland) {
        // Qt hands the desktop's token to the compositor with the activation request; without
        // one from the start, a token of our own asks all the same once the compositor gives it
        // (nothing waits for it; without an answer in time the request goes without a token).
        auto activate = [front = QPointer<QWidget>(front)](const std::string& token) {
            if (!token.empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
            if (front && front->windowHandle()) front->windowHandle()->requestActivate();
        };
        if (activationToken.isEmpty())
            requestActivationToken(this, kActivationTokenWaitMs, activate);
        else
            activate(activationToken.toStdString());
    } else {
        front->activateWindow();
        activateWindowForUser(front->winId());
    }
    return done;
}

void MainWindow::captureButtonClicked() {
    enterCaptureMode();
}

void MainWindow::aboutButtonClicked() {
    if (theAboutWindow) theAboutWindow->exec();
}

void MainWindow::minimiseButtonClicked() {
    minimise();
}

void MainWindow::minimise() {
    // The tool bar shows no minimise box, and some window managers then refuse to minimise it:
    // minimising is allowed for as long as it is minimised, so that no box shows meanwhile.
    if (onX11()) {
        minimiseAllowed_ = true;
        allowMinimise(winId(), true);
    }
    showMinimized();
}

void MainWindow::closeButtonClicked() {
    close();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    bool frameKey = false;
    runGuarded(this, [&] {
        // [Esc] while the text is read stops the reading, not capture mode; the mark-up's keys
        // ([Esc] while a text is typed among them) come before capture mode's own.
        if (readingText() && event->key() == Qt::Key_Escape) {
            cancelTextReading();
            frameKey = true;
            return;
        }
        if (markupKeyDown(*event)) {
            frameKey = true;
            return;
        }
        captureKeyDown(event->key());
        if (event->key() == Qt::Key_I && !(event->modifiers() & ~Qt::KeypadModifier))
            copyPointerColour();
        frameKey = frameKeyDown(event->key(), event->modifiers()) ||
                   framingKeyDown(event->key(), event->modifiers());
    });
    if (frameKey) return;
    QWidget::keyPressEvent(event);
}

void MainWindow::captureKeyDown(int key) {
    // Keys arrive here only while the window has the focus; the three keys are tested apart.
    if (key == Qt::Key_Escape) returnToToolBar();
    if (key == Qt::Key_F1) copyMenuClicked();
    if (key == Qt::Key_F2) saveMenuClicked();
    if (key == Qt::Key_F3) pinMenuClicked();
    if (key == Qt::Key_F4) copyTextMenuClicked();
}

}  // namespace tessarin
