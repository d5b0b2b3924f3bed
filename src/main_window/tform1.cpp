#include "main_window/tform1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "capture/portal/desktop_capture.h"
#include "dialogs/tform2.h"
#include "platform/activation_token.h"
#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "platform/window_activation.h"
#include "platform/window_manager.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// The tool bar: construction, settings, size and frame, buttons, keys and closing.

TForm1* Form1 = nullptr;
bool gamenModo = false;
int monitorNum = 0;
float offsetX = 0;
float offsetY = 0;
float selStartX = 0;
float selStartY = 0;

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

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tessarin"));
    setFocusPolicy(Qt::StrongFocus);
    // The tool bar floats over the program the user works in and is rarely the active window:
    // its hints show on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Panel1);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(21);
    Panel2->setToolTip(
        tr("キャプチャーモード時は、[Esc]:メインフォームに戻る, [F1]:クリップボードにコピー, "
           "[F2]:ファイルに保存"));
    btnGet = makeToolButton(Panel2, QStringLiteral("G"), 0,
                            tr("画面キャプチャーモード [Ctrl]+[Alt]+[G]"));
    btnHelp = makeToolButton(Panel2, QStringLiteral("A"), 20, QStringLiteral("About"));
    btnSaisyouka = makeToolButton(Panel2, QStringLiteral("S"), 40, tr("最小化 [Ctrl]+[Alt]+[S]"));
    btnSyuryo =
        makeToolButton(Panel2, QStringLiteral("X"), 60, tr("Tessarinを閉じる [Ctrl]+[Alt]+[X]"));
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnSaisyouka->setObjectName(QStringLiteral("btnSaisyouka"));
    btnSyuryo->setObjectName(QStringLiteral("btnSyuryo"));

    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(Panel2);
    inner->addWidget(Panel3, 1);

    Image1 = new FitImageView(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto* imageLayout = new QVBoxLayout(Panel3);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(Image1);

    Selection1 = new SelectionFrame(Image1);
    Selection1->setObjectName(QStringLiteral("Selection1"));
    Selection1->setPosition(15, 15);
    Selection1->setWidth(70);
    Selection1->setHeight(70);

    // The pointer marker sits on the window itself, above everything else, and lets the mouse
    // through to the picture and the frame below it.
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(40, 100, 48, 44);
    Panel4->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel4->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    ImageViewer1 = new QLabel(Panel4);
    ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
    ImageViewer1->setGeometry(0, 0, 48, 48);
    ImageViewer1->setAlignment(Qt::AlignCenter);
    ImageViewer1->setPixmap(QPixmap(QStringLiteral(":/tessarin/marker-camera.png")));
    ImageViewer1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel4->raise();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnCopy = PopupMenu1->addAction(tr("クリップボードへコピー"));
    mnToFile = PopupMenu1->addAction(tr("ファイルへ保存"));
    mnIroHenko = PopupMenu1->addAction(tr("枠色変更"));
    MenuItem2 = PopupMenu1->addAction(QStringLiteral("----------"));
    mnReturnMain = PopupMenu1->addAction(tr("メインフォームに戻る"));
    for (QWidget* w : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Selection1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    }

    timChap = new QTimer(this);
    timChap->setObjectName(QStringLiteral("timChap"));
    timChap->setInterval(200);
    timChap->setSingleShot(false);
    TtimKeyGet = new QTimer(this);
    TtimKeyGet->setObjectName(QStringLiteral("TtimKeyGet"));
    TtimKeyGet->setInterval(20);

    auto guard = [this](auto member) {
        return [this, member] { runGuarded(this, [this, member] { (this->*member)(); }); };
    };
    connect(btnGet, &QPushButton::clicked, this, guard(&TForm1::btnGetClick));
    connect(btnHelp, &QPushButton::clicked, this, guard(&TForm1::btnHelpClick));
    connect(btnSaisyouka, &QPushButton::clicked, this, guard(&TForm1::btnSaisyoukaClick));
    connect(btnSyuryo, &QPushButton::clicked, this, guard(&TForm1::btnSyuryoClick));
    connect(mnCopy, &QAction::triggered, this, guard(&TForm1::mnCopyClick));
    connect(mnToFile, &QAction::triggered, this, guard(&TForm1::mnToFileClick));
    connect(mnIroHenko, &QAction::triggered, this, guard(&TForm1::mnIroHenkoClick));
    connect(mnReturnMain, &QAction::triggered, this, guard(&TForm1::mnReturnMainClick));
    connect(timChap, &QTimer::timeout, this, guard(&TForm1::timChapTimer));
    connect(TtimKeyGet, &QTimer::timeout, this, guard(&TForm1::TtimKeyGetTimer));

    captureFactory_ = [](int monitor, const DesktopRect& rect, CaptureUse use) {
        return createDesktopCapture(monitor, rect, use);
    };
    keyState_ = KeyState::create();
    // The tick reads the display list without building it anew each time. Qt puts the primary
    // screen first, so a new primary reorders the list without adding or removing a screen.
    updateDisplays();
    connect(qApp, &QGuiApplication::screenAdded, this, &TForm1::updateDisplays);
    connect(qApp, &QGuiApplication::screenRemoved, this, &TForm1::updateDisplays);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::updateDisplays);

    setUpFrameHelpers();
    setUpLook();
    setUpFramingHelpers();
    FormCreate();
    TtimKeyGet->start();
}

TForm1::~TForm1() {
    // FormDestroy: the export picture, then the capture object.
    cropBitmap = QImage();
    DesktopDuplication.reset();
}

void TForm1::setKeyState(std::unique_ptr<KeyState> keyState) {
    keyState_ = std::move(keyState);
}

void TForm1::FormCreate() {
    Panel4->hide();
    iniYomu();
    wakuIroSet(wakuIro);
    Selection1->setColor(QColor::fromRgba(0xFF000000));
    switchSystemBeepOff();
    selStartX = 15.0f;
    selStartY = 15.0f;
    Selection1->setPosition(selStartX, selStartY);
    gamenModo = false;
    setOuterSize(kToolBarWidth, kToolBarHeight);
    Image1->fillPicture(kToolBarGrey);
    Image1->setPictureShown(false);  // the tool bar shows its panel, not the small picture
    Selection1->hide();
    DesktopDuplication.reset();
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

std::filesystem::path TForm1::settingsPath() {
    return settingsFilePath(executableDir(), userConfigDir());
}

void TForm1::iniYomu() {
    readSettingsFile(settingsReadPath(executableDir(), userConfigDir()));
}

void TForm1::iniKaku() {
    writeSettingsFile(settingsPath());
}

void TForm1::wakuIroSet(TAlphaColor iro) {
    wakuIro = iro;
    Selection1->setColor(QColor::fromRgba(wakuIro));
}

FrameMargins TForm1::currentFrameMargins() const {
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

void TForm1::setOuterSize(int width, int height) {
    // The outer size includes the window manager's frame, which is known only once the window
    // has been framed; until then the frame counts as nothing and the size is set again later.
    // Only the size changes: the frame's top-left corner stays where it is.
    appliedFrameMargins_ = currentFrameMargins();
    const ClientRect r = framedClientRect(0, 0, appliedFrameMargins_, width, height,
                                          kMinimumClientWidth, kMinimumClientHeight);
    setFixedSize(r.width, r.height);
}

bool TForm1::onX11() {
    // The window ids and the window manager asked about are those of an X server only when
    // the toolkit talks to one (not offscreen, not Wayland).
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool TForm1::toolBarState() const {
    return !gamenModo && !isFullScreen();
}

bool TForm1::event(QEvent* event) {
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowStateChange && minimiseAllowed_ && !isMinimized()) {
        minimiseAllowed_ = false;
        allowMinimise(winId(), false);
    }
    // The compositor's answer to full screen on or off (Wayland, tform1_look.cpp).
    if (event->type() == QEvent::Resize) compositorResized();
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
        text += u'\n' + TForm1::tr("読み取り専用のファイルなので、変更せずにそのまま残します。");
    text += QStringLiteral("\n\n") + TForm1::tr("設定を保存せずに終了しますか？");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessarin"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("closeWithoutSaving"));
    box.button(QMessageBox::Yes)->setText(TForm1::tr("はい(&Y)"));
    box.button(QMessageBox::No)->setText(TForm1::tr("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool TForm1::FormCloseQuery() {
    if (settingsWrittenForClose_) return true;
    try {
        iniKaku();
    } catch (const SettingsWriteError& e) {
        const QString message = tr("%1 に書き込めません").arg(QString::fromUtf8(e.fullPath()));
        return closeWithoutSaving(this, message, e.readOnly());
    } catch (const std::exception& e) {
        return closeWithoutSaving(this, QString::fromUtf8(e.what()), false);
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::closeForCommand() {
    try {
        iniKaku();
    } catch (const std::exception&) {
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
    }
    settingsWrittenForClose_ = true;
    const bool closed = close();
    settingsWrittenForClose_ = false;
    return closed;
}

TForm1::Forward TForm1::bringForward(const QByteArray& activationToken) {
    const bool onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const bool wasMinimised = isMinimized();
    const Forward done =
        onWayland ? Forward::Asked : (wasMinimised ? Forward::Restored : Forward::BroughtForward);
    if (wasMinimised) setWindowState(windowState() & ~Qt::WindowMinimized);
    // Between the entry into capture mode and the frozen picture the window stays hidden, so
    // that it is not in the picture: it comes forward by itself once the picture is there.
    if (gamenModo && !isVisible()) return done;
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
        // one from the start, a token of our own asks all the same.
        std::string token = activationToken.toStdString();
        if (token.empty()) token = newActivationToken(kActivationTokenWaitMs);
        if (!token.empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
        if (front->windowHandle()) front->windowHandle()->requestActivate();
    } else {
        front->activateWindow();
        activateWindowForUser(front->winId());
    }
    return done;
}

void TForm1::btnGetClick() {
    gamenGetModo();
}

void TForm1::btnHelpClick() {
    if (Form2) Form2->exec();
}

void TForm1::btnSaisyoukaClick() {
    minimise();
}

void TForm1::minimise() {
    // The tool bar shows no minimise box, and some window managers then refuse to minimise it:
    // minimising is allowed for as long as it is minimised, so that no box shows meanwhile.
    if (onX11()) {
        minimiseAllowed_ = true;
        allowMinimise(winId(), true);
    }
    showMinimized();
}

void TForm1::btnSyuryoClick() {
    close();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    bool frameKey = false;
    runGuarded(this, [&] {
        FormKeyDown(event->key());
        frameKey = frameKeyDown(event->key(), event->modifiers()) ||
                   framingKeyDown(event->key(), event->modifiers());
    });
    if (frameKey) return;
    QWidget::keyPressEvent(event);
}

void TForm1::FormKeyDown(int key) {
    // Keys arrive here only while the window has the focus; the three keys are tested apart.
    if (key == Qt::Key_Escape) reSeto();
    if (key == Qt::Key_F1) mnCopyClick();
    if (key == Qt::Key_F2) mnToFileClick();
}

}  // namespace tessarin
