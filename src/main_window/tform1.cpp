#include "main_window/tform1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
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
#include <cmath>

#include "main_window/capture_rules.h"
#include "main_window/image_export.h"
#include "main_window/shortcut_rules.h"

#include "dialogs/tform2.h"
#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

TForm1* Form1 = nullptr;
bool gamenModo = false;
int monitorNum = 0;
float offsetX = 0;
float offsetY = 0;
float selStartX = 0;
float selStartY = 0;

namespace {
constexpr QRgb kToolBarGrey = 0xFF404040;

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

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Panel1);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(21);
    Panel2->setToolTip(QStringLiteral(
        "キャプチャーモード時は、[Esc]:メインフォームに戻る, [F1]:クリップボードにコピー, "
        "[F2]:ファイルに保存"));
    btnGet = makeToolButton(Panel2, QStringLiteral("G"), 0,
                            QStringLiteral("画面キャプチャーモード [Ctrl]+[Alt]+[G]"));
    btnHelp = makeToolButton(Panel2, QStringLiteral("A"), 20, QStringLiteral("About"));
    btnSaisyouka =
        makeToolButton(Panel2, QStringLiteral("S"), 40, QStringLiteral("最小化 [Ctrl]+[Alt]+[S]"));
    btnSyuryo = makeToolButton(Panel2, QStringLiteral("X"), 60,
                               QStringLiteral("Tessarinを閉じる [Ctrl]+[Alt]+[X]"));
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
    mnCopy = PopupMenu1->addAction(QStringLiteral("クリップボードへコピー"));
    mnToFile = PopupMenu1->addAction(QStringLiteral("ファイルへ保存"));
    mnIroHenko = PopupMenu1->addAction(QStringLiteral("枠色変更"));
    MenuItem2 = PopupMenu1->addAction(QStringLiteral("----------"));
    mnReturnMain = PopupMenu1->addAction(QStringLiteral("メインフォームに戻る"));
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

    captureFactory_ = [](int monitor, const DesktopRect& rect) {
        return TFMXDesktopDuplication::CreateParamMonitor(monitor, rect);
    };
    keyState_ = KeyState::create();
    // The tick reads the display list without building it anew each time.
    updateDisplays();
    connect(qApp, &QGuiApplication::screenAdded, this, &TForm1::updateDisplays);
    connect(qApp, &QGuiApplication::screenRemoved, this, &TForm1::updateDisplays);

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

void TForm1::setOuterSize(int width, int height) {
    // The outer size includes the window manager's frame, which is known only once the window
    // has been framed; until then the frame counts as nothing and the size is set again later.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    appliedFrameMargins_ = m;
    setFixedSize(std::max(kMinimumClientWidth, width - m.left() - m.right()),
                 std::max(kMinimumClientHeight, height - m.top() - m.bottom()));
}

bool TForm1::toolBarState() const {
    return !gamenModo && !isFullScreen();
}

bool TForm1::event(QEvent* event) {
    const bool result = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // A window manager that framed the window after it was shown: fit the frame in.
            // Not while minimised: resizing an iconified window makes some window managers
            // (openbox) restore it; the fit waits until the window is shown again.
            if (toolBarState() && !isMinimized() && windowHandle() &&
                windowHandle()->frameMargins() != appliedFrameMargins_) {
                setOuterSize(kToolBarWidth, kToolBarHeight);
            }
            break;
        default:
            break;
    }
    return result;
}

bool TForm1::FormCloseQuery() {
    try {
        iniKaku();
    } catch (const std::exception& e) {
        showErrorReport(this, QString::fromUtf8(e.what()));
        return false;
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

void TForm1::btnGetClick() {
    gamenGetModo();
}

void TForm1::btnHelpClick() {
    if (Form2) Form2->exec();
}

void TForm1::btnSaisyoukaClick() {
    showMinimized();
}

void TForm1::btnSyuryoClick() {
    close();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    runGuarded(this, [&] { FormKeyDown(event->key()); });
    QWidget::keyPressEvent(event);
}

void TForm1::FormKeyDown(int key) {
    // Keys arrive here only while the window has the focus; the three keys are tested apart.
    if (key == Qt::Key_Escape) reSeto();
    if (key == Qt::Key_F1) mnCopyClick();
    if (key == Qt::Key_F2) mnToFileClick();
}

std::vector<DisplayBounds> TForm1::displayList() {
    std::vector<DisplayBounds> list;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        list.push_back({float(g.left()), float(g.top()), float(g.left() + g.width()),
                        float(g.top() + g.height())});
    }
    return list;
}

bool TForm1::useNativeDialogs() {
    // Qt's own file dialog on Linux; the system's dialog where the platform has one of its own.
    return QGuiApplication::platformName() == QStringLiteral("windows");
}

void TForm1::gamenGetModo() {
    gamenModo = true;
    if (!isFullScreen()) toolBarGeometry_ = frameGeometry();

    const QPoint topLeft = frameGeometry().topLeft();
    const DisplayChoice choice = chooseDisplay(displays_, topLeft.x(), topLeft.y());
    monitorNum = choice.monitorNum;
    offsetX = choice.offsetX;
    offsetY = choice.offsetY;
    selStartX = offsetX + 15.0f;
    selStartY = offsetY + 15.0f;

    // The window is hidden before it turns full screen, so nothing of it shows in the picture.
    hide();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = monitorNum < screens.size() ? screens[monitorNum] : this->screen();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (windowHandle()) windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);

    Selection1->setPosition(selStartX, selStartY);
    Selection1->show();
    Panel2->hide();

    // The picture may show the old capture object's memory: let go of it before freeing it.
    if (DesktopDuplication) Image1->fillPicture(kToolBarGrey);
    DesktopDuplication.reset();
    const QRect g = screen->geometry();
    const double dpr = screen->devicePixelRatio();
    const DesktopRect rect{g.left(), g.top(), int(std::lround(g.width() * dpr)),
                           int(std::lround(g.height() * dpr))};
    DesktopDuplication = captureFactory_(monitorNum, rect);

    if (DesktopDuplication && DesktopDuplication->isCreated()) {
        captureStarted_.start();
        timChap->start(200);
        // Latency: the full-screen window buffer is written once during the capture delay
        // (queued, so the hide goes out first) instead of at the first paint of the picture.
        QTimer::singleShot(0, Image1, [this] { Image1->prepareWindowBuffer(); });
    } else {
        // Nothing can be captured: bring the tool bar back rather than leave no window.
        QTimer::singleShot(0, this, [this] { returnWithCaptureError(); });
    }
}

void TForm1::timChapTimer() {
    if (!timChap->isActive()) return;
    if (!DesktopDuplication || !DesktopDuplication->isCreated()) {
        timChap->stop();
        returnWithCaptureError();
        return;
    }
    if (!DesktopDuplication->FrameGet()) {
        // The first frame may not be ready yet: ask again on the next ticks for a second.
        if (captureStarted_.elapsed() < kCaptureRetryMs) {
            timChap->setInterval(kCaptureRetryIntervalMs);
            return;
        }
        timChap->stop();
        returnWithCaptureError();
        return;
    }
    const Bitmap* frame = DesktopDuplication->Bitmap();
    // The picture shows the capture object's own memory; it lives until the next entry.
    Image1->setPicture(QImage(frame->constBits(), frame->width(), frame->height(), frame->pitch(),
                              QImage::Format_RGB32));
    timChap->stop();
    timChap->setInterval(200);
    if (!isVisible()) showCaptured();
}

void TForm1::showCaptured() {
    Panel2->hide();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = monitorNum < screens.size() ? screens[monitorNum] : this->screen();
    setGeometry(screen->geometry());
    showFullScreen();
    // The view has its full-screen size now; keep the frame on the picture.
    layout()->activate();
    Panel1->layout()->activate();
    Panel3->layout()->activate();
    const QRectF area = Image1->pictureRect();
    Selection1->setDragBounds(area);
    const FramePlacement p = placeFrameInside(
        Selection1->x() - float(area.left()), Selection1->y() - float(area.top()),
        Selection1->width(), Selection1->height(), float(area.width()), float(area.height()));
    Selection1->setPosition(p.x + float(area.left()), p.y + float(area.top()));
    placeMarker();
    Panel4->show();
    Panel4->raise();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void TForm1::returnWithCaptureError() {
    reSeto();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                                QStringLiteral("画面をキャプチャーできませんでした"),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("captureErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TForm1::reSeto() {
    Image1->fillPicture(kToolBarGrey);
    timChap->stop();
    timChap->setInterval(200);
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMinimized));
    Panel2->show();
    Panel4->hide();
    show();
    if (!toolBarGeometry_.isNull()) move(toolBarGeometry_.topLeft());
    setOuterSize(kToolBarWidth, kToolBarHeight);
    Selection1->setDragBounds(QRectF());
    Selection1->setPosition(15, 15);
    Selection1->setWidth(70);
    Selection1->setHeight(70);
    Selection1->hide();
    gamenModo = false;
}

void TForm1::mnReturnMainClick() {
    reSeto();
}

void TForm1::mnIroHenkoClick() {
    if (Form2) Form2->exec();
}

void TForm1::placeMarker() {
    const QPoint p = QCursor::pos();
    if (const auto m = markerPosition(displays_, monitorNum, float(p.x()), float(p.y()))) {
        Panel4->move(int(std::lround(m->x)), int(std::lround(m->y)));
    }
}

void TForm1::updateDisplays() {
    displays_ = displayList();
    for (QScreen* screen : QGuiApplication::screens()) {
        connect(screen, &QScreen::geometryChanged, this, &TForm1::updateDisplays,
                Qt::UniqueConnection);
    }
}

void TForm1::TtimKeyGetTimer() {
    // The marker is only seen in capture mode; it is placed before it is shown, so an idle tick
    // skips the pointer query (one round trip to the display server fewer, 50 times a second).
    if (Panel4->isVisible()) placeMarker();
    if (gamenModo) return;
    // A modal window of ours is open: the shortcuts wait until it closes.
    if (QApplication::activeModalWidget()) return;
    keyState_->refresh();
    const std::array<bool, 3> held = heldShortcuts(*keyState_, keyCode);
    if (held[0]) gamenGetModo();
    if (held[1]) showMinimized();
    if (held[2]) close();
}

bool TForm1::captureShown() const {
    return gamenModo && isVisible() && !timChap->isActive() && !Image1->picture().isNull();
}

void TForm1::gazoCopy() {
    // The frame is in view units; the crop is in picture pixels (more of them at a display
    // scale above 100 %). With no picture yet, units are taken as pixels.
    const QImage& picture = Image1->picture();
    const QSize size = Image1->pictureSize();
    const QRectF area = Image1->pictureRect();
    const bool scaled = !size.isEmpty() && area.width() > 0 && area.height() > 0;
    const double sx = scaled ? size.width() / area.width() : 1.0;
    const double sy = scaled ? size.height() / area.height() : 1.0;
    const CropRect r = cropRectangle(Selection1->x() - area.left(), Selection1->y() - area.top(),
                                     Selection1->width(), Selection1->height(), sx, sy);
    cropBitmap = QImage(r.width, r.height, QImage::Format_RGB32);
    if (cropBitmap.isNull() && r.width > 0 && r.height > 0) throw std::bad_alloc();
    // Pixels the picture does not cover take the picture's fill colour (grey in the tool bar
    // state), so no part of the result is ever uninitialised memory.
    const QRgb fill = Image1->isSolidFill() ? Image1->solidColor() : kToolBarGrey;
    copyClipped(picture.isNull() ? nullptr : picture.constBits(), picture.width(), picture.height(),
                picture.bytesPerLine(), r, cropBitmap.bits(), cropBitmap.width(),
                cropBitmap.height(), cropBitmap.bytesPerLine(), fill);
}

void TForm1::mnCopyClick() {
    if (!captureShown()) return;
    gazoCopy();
    copyImageToClipboard(cropBitmap);
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Tessarin"),
                        QStringLiteral("クリップボードにコピーしました"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("copiedMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
}

void TForm1::mnToFileClick() {
    if (!captureShown()) return;
    gazoCopy();
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, !useNativeDialogs());
        SaveDialog1->setNameFilters({QStringLiteral("jpeg(*.jpg)"), QStringLiteral("png(*.png)")});
        SaveDialog1->setDefaultSuffix(QStringLiteral("jpg"));
    }
    SaveDialog1Show();
    if (SaveDialog1->exec() != QDialog::Accepted) return;
    const QStringList files = SaveDialog1->selectedFiles();
    if (files.isEmpty()) return;
    saveImageFile(cropBitmap, files.first());
}

void TForm1::SaveDialog1Show() {
    // Every opening proposes the moment's time stamp, replacing whatever was chosen before.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const std::string name =
        timestampName(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    SaveDialog1->selectFile(QString::fromStdString(name));
}

}  // namespace tessarin
