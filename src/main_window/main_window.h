#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/factory/desktop_capture.h"
#include "capture/window_list.h"
#include "main_window/capture_rules.h"
#include "main_window/tool_bar_geometry.h"
#include "main_window/tool_bar_look.h"
#include "settings/settings.h"

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QDialog;
class QPushButton;
class QTimer;
class QThreadPool;

namespace tessarin {

class DesktopShortcuts;
class WindowSizeResender;
class PinBoard;
class MarkupEditor;
class MarkupLayer;
class ToolStrip;
class TextRecognitionWorker;
struct TextRecognitionResult;
class PinPicture;
class FitImageView;
class SelectionFrame;
class TitleStrip;
class KeyState;
class Loupe;
class RectOutline;

// The main window: a 150 x 60 tool bar at rest, the full-screen frozen picture in capture mode.
// One class; its implementation is split by concern: main_window.cpp (construction, tool bar,
// settings, closing), main_window_capture.cpp (entering and leaving capture mode),
// main_window_desktop_answer.cpp (captures answered later by the desktop), main_window_frame.cpp
// (the frame, its keys and the first capture's warm-up), main_window_framing.cpp (loupe, window
// under the pointer, last region), main_window_look.cpp (the look each desktop asks for),
// main_window_shortcuts.cpp (key poll and pointer marker), main_window_export.cpp,
// main_window_markup.cpp, main_window_pins.cpp and main_window_text.cpp.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    using CaptureFactory = std::function<std::unique_ptr<DesktopDuplication>(
        int monitor, const DesktopRect& displayRect, CaptureUse use)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // True from the first step into capture mode until the return to the tool bar has ended.
    bool inCaptureMode() const { return captureMode_; }
    // Capture mode waits for the desktop's answer (the portal may be asking the user).
    bool awaitingDesktop() const { return awaitingDesktop_; }
    // Gives up the wait for the desktop: the request is withdrawn, the tool bar comes back.
    void cancelDesktopWait();
    // How long the wait goes on before a notice with a cancel button shows, and before it
    // ends with a message (a desktop that never answers); tests shorten them.
    void setDesktopWaitTimes(int noticeAfterMs, int limitMs);
    // The current capture's picture is asked of the desktop, which answers later.
    bool capturesAskTheDesktop() const {
        return currentCapture && currentCapture->asksTheDesktop();
    }
    // The display chosen when capture mode was last entered.
    int captureMonitor() const { return captureMonitor_; }

    // Tool bar
    void captureButtonClicked();
    void aboutButtonClicked();
    void minimiseButtonClicked();
    void closeButtonClicked();

    // Capture mode
    void enterCaptureMode();
    void captureTick();
    void returnToToolBar();
    void returnMenuClicked();
    void frameColourMenuClicked();
    // Builds, once, what the first capture needs (the grab's connection and buffers), so that
    // it is as fast as the later ones. Runs once the tool bar has been shown and is idle.
    void warmUpCapture();

    // Shortcut poll and pointer marker
    void keyPollTick();
    // What a shortcut does (0 capture mode, 1 minimise, 2 close) when its keys are held, or
    // when the desktop's own shortcut runs `tessarin --capture|--minimise|--quit`.
    void shortcutAction(int action);
    // What keeps the shortcuts (and the commands that stand for them) from acting now.
    enum class ShortcutBlock {
        None,
        CaptureMode,
        AboutWindow,
        ShortcutWindow,
        SaveDialog,
        Message,
        OtherWindow
    };
    ShortcutBlock shortcutBlock() const;
    // Runs the shortcuts the desktop activates, while key monitoring is on.
    void attachDesktopShortcuts(DesktopShortcuts& shortcuts);

    // A second start of the program: the tool bar (or the window in front of it) comes
    // forward, restored when it was minimised; `activationToken` is the desktop's permission
    // to take the focus (Wayland), when the starting process had one. A Wayland compositor is
    // only asked, and tells nothing of minimised windows: Asked.
    enum class Forward { BroughtForward, Restored, Asked };
    Forward bringForward(const QByteArray& activationToken);
    // The close a command asks for: the settings are written first, and when that fails
    // nothing closes here; the usual close follows, whose question lets the user decide.
    // True when the window has closed.
    bool closeForCommand();

    // Framing helpers in capture mode (main_window_framing.cpp): the loupe ([M]: always or while
    // the mouse drags), a click beside the frame that frames the window under it, and [R], the
    // region of the last copy or save again.
    void lastRegionMenuClicked();
    void loupeAlwaysMenuClicked();

    // Pins (main_window_pins.cpp): [F3] pins the framed pixels where they are and returns to
    // the tool bar; pinPicture shows a picture from a file or the clipboard in the middle of the
    // tool bar's screen, or gives the reason it cannot.
    void pinMenuClicked();
    QString pinPicture(const PinPicture& source);

    // Mark-up (main_window_markup.cpp): the editor, the layer over the picture and the strip
    // beside the frame; the framed pixels leave with the marks.
    bool hasMarks() const;

    // The text of the framed pixels ([F4]) and the colour under the pointer ([I]) as text on
    // the clipboard (main_window_text.cpp); the text is read off the GUI thread.
    void copyTextMenuClicked();
    void copyPointerColour();
    bool readingText() const;

    // Region export: the framed pixels into cropBitmap, with the marks unless told otherwise.
    void copyRegion(bool withMarks = true);
    void copyMenuClicked();
    void saveMenuClicked();

    // Settings
    void readSettings();
    void writeSettings();
    void setFrameColour(TAlphaColor iro);

    // The settings file's path, built anew for every read and write.
    static std::filesystem::path settingsPath();

    // Seams for tests: how capture objects are made, and the key state the poll reads.
    void setCaptureFactory(CaptureFactory factory) { captureFactory_ = std::move(factory); }
    void setKeyState(std::unique_ptr<KeyState> keyState);
    // The list of windows to frame with a click; none where the platform has none.
    void setWindowList(std::unique_ptr<WindowList> list) { windowList_ = std::move(list); }
    // Whether capture mode still waits for the desktop's list of windows (a click beside the
    // frame frames a window once it has come).
    bool pictureWindowsPending() const { return pictureWindowsPending_; }
    // The loupe can be kept from showing, so that a benchmark can compare moves without it.
    void setLoupeEnabled(bool enabled);

    // Components, named as the rest of the program knows them.
    TitleStrip* titleStrip = nullptr;  // the program's own title strip, where the desktop has none
    QFrame* bodyPanel = nullptr;
    QFrame* buttonPanel = nullptr;
    QPushButton* captureButton = nullptr;
    QPushButton* aboutButton = nullptr;
    QPushButton* minimiseButton = nullptr;
    QPushButton* closeButton = nullptr;
    QFrame* picturePanel = nullptr;
    FitImageView* pictureView = nullptr;
    SelectionFrame* selectionFrame = nullptr;
    QFrame* markerPanel = nullptr;
    QLabel* pointerMarker = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* copyAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* frameColourAction = nullptr;
    QAction* separatorAction = nullptr;
    QAction* returnAction = nullptr;
    QFileDialog* saveDialog = nullptr;
    QTimer* captureTimer = nullptr;
    QTimer* keyPollTimer = nullptr;
    QLabel* sizeLabel = nullptr;    // the frame's size in picture pixels while it is changed
    QTimer* warmUpTimer = nullptr;  // single shot: warmUpCapture once the tool bar is idle
    // While the desktop's answer is awaited: a small window that says so, with a cancel button
    // ([Esc] too); made at the first wait.
    QDialog* desktopWaitNotice = nullptr;

    // The framing helpers' widgets and their context-menu items (after the five above).
    Loupe* loupe = nullptr;                // the magnifier beside the pointer
    RectOutline* windowOutline = nullptr;  // the window under the pointer, beside the frame
    QAction* lastRegionAction = nullptr;   // [R]
    QAction* loupeAlwaysAction = nullptr;  // [M]
    QAction* pinAction = nullptr;          // [F3]
    PinBoard* pinBoard = nullptr;          // the open pins
    MarkupEditor* markupEditor = nullptr;  // the marks and the tool in use
    MarkupLayer* markupLayer = nullptr;    // shows them over the picture
    ToolStrip* toolStrip = nullptr;        // beside the frame
    QMenu* markupMenu = nullptr;           // the tools, in the context menu
    QAction* copyTextAction = nullptr;     // [F4], where text can be read
    QAction* copyColourAction = nullptr;   // [I]
    QLabel* readingSign = nullptr;         // over the picture while its text is read

    // The export picture: receives the selected region.
    QImage cropBitmap;

    // The current capture object, or none.
    std::unique_ptr<DesktopDuplication> currentCapture;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void createWidgets();
    // The tool bar's frame's top-left corner, and the display it is on as the display list
    // numbers it (where the tool bar was when capture mode began, while it lasts).
    QPoint toolBarFrameTopLeft() const;
    DisplayChoice toolBarDisplay() const;
    // The screen of a display number; the window's own screen when the number names none.
    QScreen* displayScreen(int monitor) const;
    // A capture object for a display, its rectangle given in device pixels.
    std::unique_ptr<DesktopDuplication> createCapture(int monitor, const QScreen& screen,
                                                      CaptureUse use);
    bool confirmClose();
    void captureKeyDown(int key);
    // Arrow keys in capture mode: move the frame, or with [Shift] its right or bottom edge, by
    // one picture pixel (ten with [Ctrl]). True when the key was one of them.
    bool frameKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void setUpFrameHelpers();
    // Where the picture lies in pictureView and how many picture pixels make one unit of it.
    void pictureScale(QRectF& area, double& scaleX, double& scaleY) const;
    CropRect frameCrop() const;  // the frame's rectangle in picture pixels
    void setFrameCrop(const CropRect& crop);
    void updateSizeLabel();
    void hideSizeLabel();
    void setUpFramingHelpers();
    void setUpPins();
    void setUpMarkup();
    void startMarkup();
    void endMarkup();
    void updateMarkupGeometry();
    void placeToolStrip();
    void showToolStrip();
    bool markupKeyDown(QKeyEvent& event);
    void setUpTextCopy();
    void preloadTextReading();
    void cancelTextReading();
    void textRead(const TextRecognitionResult& result);
    // A short note where the frame's size is shown.
    void showFrameNote(const QString& text);
    // At the tick that shows the picture: the windows as the picture shows them.
    void startFramingHelpers();
    void endFramingHelpers();
    // [R] and [M] in capture mode; true when the key was one of them.
    bool framingKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void pointerOnPicture(QPointF viewPoint);
    void frameWindowAt(QPointF viewPoint);
    void rememberRegion();
    std::optional<CropRect> windowUnder(QPointF viewPoint) const;
    QPoint picturePixelAt(QPointF viewPoint) const;
    void showSaveDialog();
    void setOuterSize(int width, int height);
    void minimise();
    FrameMargins currentFrameMargins() const;
    void leaveToolBar();
    void restoreToolBar();
    // Where the tool bar's look depends on the desktop (main_window_look.cpp): its own title strip,
    // and how it keeps out of the picture without leaving its place (Wayland).
    void setUpLook();
    void takeOutOfPicture(QScreen* screen);
    void prepareFullScreen(QScreen* screen);
    void setSeeThrough(bool seeThrough);
    void showPictureFullScreen(QScreen* screen);
    void revealPicture();
    void compositorResized();
    bool compositorRestoresSize() const;
    void holdFrameUntilRestored();
    void backToToolBarLook();
    // Wayland: the tool bar's size waits until the compositor has ended full screen.
    bool sizeOnceRestored(QSize size);
    void applyRestoredSize();
    bool outOfPicture() const;
    void showCaptured();
    void returnWithCaptureError();
    // Capture objects whose picture is the desktop's answer (main_window_desktop_answer.cpp).
    void watchDesktopAnswer();
    bool awaitDesktopAnswer();
    void returnWithCaptureRefused();
    void startDesktopWait();
    void endDesktopWait();
    void showDesktopWaitNotice();
    void desktopWaitTimedOut();
    bool captureShown() const;
    static std::vector<DisplayBounds> displayList();
    void updateDisplays();
    void placeMarker();

    bool toolBarState() const;
    static bool onX11();

    static constexpr QRgb kToolBarGrey = 0xFF404040;  // the picture's fill in the tool bar state
    static constexpr int kToolBarWidth = 150;
    static constexpr int kToolBarHeight = 60;
    // The tool bar's buttons stay usable under a window manager with a very large frame.
    static constexpr int kMinimumClientWidth = 80;
    static constexpr int kMinimumClientHeight = 21;
    // A busy compositor may take over a second for a screen copy; each tick waits on it 2 ms at
    // most (sway's grabber), so the wait costs the program's thread next to nothing.
    static constexpr int kCaptureRetryMs = 2000;
    static constexpr int kCaptureRetryIntervalMs = 20;
    // The most a token of our own may take, on a pool thread (bringForward).
    static constexpr int kActivationTokenWaitMs = 500;

    // Capture mode: true from the first step of the entry until the return ends; the display
    // chosen at the last entry; the tool bar's left and top edges relative to that display; and
    // where the selection frame is put at entry.
    bool captureMode_ = false;
    int captureMonitor_ = 0;
    float toolBarOffsetX_ = 0;
    float toolBarOffsetY_ = 0;
    float frameStartX_ = 0;
    float frameStartY_ = 0;

    CaptureFactory captureFactory_;
    std::unique_ptr<KeyState> keyState_;
    QElapsedTimer captureStarted_;
    std::vector<DisplayBounds> displays_;  // the display list, kept current by the screens' signals
    // The tool bar's place while capture mode has the window: its frame's top-left corner and
    // the frame's margins, both from just before the window went full screen.
    bool toolBarLeft_ = false;
    QPoint toolBarFramePos_;
    FrameMargins toolBarMargins_;
    FrameMargins appliedFrameMargins_;    // the frame the tool bar's size was last fitted to
    bool minimiseAllowed_ = false;        // while minimised: the window manager may minimise it
    bool managerDoesFullScreen_ = false;  // asked at each entry into capture mode
    QTimer* sizeLabelTimer_ = nullptr;    // hides the size label a while after the last change
    bool warmedUp_ = false;
    QPoint pointerPixel_{-1, -1};  // the picture pixel under the pointer, as the loupe has it
    TextRecognitionWorker* textWorker_ = nullptr;  // made at the first [F4]
    quint64 textRequest_ = 0;                      // the answer that is awaited
    QElapsedTimer lastTextReading_;                // since text was last asked to be read

    std::shared_ptr<WindowList> windowList_;  // asked on windowListThread_ only
    std::vector<CropRect> pictureWindows_;    // topmost first, in picture pixels
    bool pictureWindowsPending_ = false;
    int windowListRound_ = 0;  // which capture an answer of the window list belongs to
    // One thread that asks the window list, one question at a time; its end waits for it.
    std::unique_ptr<QThreadPool> windowListThread_;
    bool loupeEnabled_ = true;
    bool settingsWrittenForClose_ = false;  // closeForCommand has written them just now
    // Waiting, with captureTimer stopped, for the desktop's answer to the capture object's request.
    bool awaitingDesktop_ = false;
    QTimer* desktopWaitNoticeTimer_ = nullptr;
    QTimer* desktopWaitLimitTimer_ = nullptr;
    // The notice that the program waits comes late enough that it shows only where the desktop
    // is slow or hangs: a desktop that asks the user first (GNOME's first capture) takes its
    // picture once the user has answered, and a window of ours shown by then would be in it.
    // The limit is long enough for a person to answer the desktop's question.
    int desktopWaitNoticeMs_ = 15000;
    int desktopWaitLimitMs_ = 120000;
    CaptureUse nextCaptureUse_ = CaptureUse::Capture;
    ToolBarLook look_;
    bool seeThrough_ = false;     // the window stays with nothing drawn (Wayland)
    QSize toolBarSize_;           // the window's size when it left the tool bar
    bool revealPending_ = false;  // the picture shows once the window has turned full screen
    QSize sizeAsked_;             // the window's size when full screen was asked on or off
    QTimer* revealTimer_ = nullptr;
    QSize restoredSize_;  // the tool bar's size, set once full screen has ended
    QTimer* restoreTimer_ = nullptr;
    QPointer<WindowSizeResender> sizeResender_;  // Wayland: the size after a late frame
};

extern MainWindow* theMainWindow;

}  // namespace tessarin
