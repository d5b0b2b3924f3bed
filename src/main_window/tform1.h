#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "capture/desktop_duplication.h"
#include "main_window/capture_rules.h"
#include "main_window/tool_bar_geometry.h"
#include "settings/settings.h"

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTimer;

namespace tessarin {

class FitImageView;
class SelectionFrame;
class KeyState;

// Capture state, shared with the shortcut poll.
extern bool gamenModo;   // true from the first step of the entry until the return ends
extern int monitorNum;   // display chosen at the last entry
extern float offsetX;    // main window's left edge relative to that display
extern float offsetY;    // main window's top edge relative to that display
extern float selStartX;  // where the selection frame is put at entry
extern float selStartY;

// The main window: a 150 x 60 tool bar at rest, the full-screen frozen picture in capture mode.
// One class; its implementation is split by concern: tform1.cpp (construction, tool bar, settings,
// closing), tform1_capture.cpp, tform1_shortcuts.cpp (poll and marker), tform1_export.cpp.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    using CaptureFactory = std::function<std::unique_ptr<TFMXDesktopDuplication>(
        int monitor, const DesktopRect& displayRect)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Tool bar
    void btnGetClick();
    void btnHelpClick();
    void btnSaisyoukaClick();
    void btnSyuryoClick();

    // Capture mode
    void gamenGetModo();
    void timChapTimer();
    void reSeto();
    void mnReturnMainClick();
    void mnIroHenkoClick();

    // Shortcut poll and pointer marker
    void TtimKeyGetTimer();

    // Region export
    void gazoCopy();
    void mnCopyClick();
    void mnToFileClick();

    // Settings
    void iniYomu();
    void iniKaku();
    void wakuIroSet(TAlphaColor iro);

    // The settings file's path, built anew for every read and write.
    static std::filesystem::path settingsPath();

    // Seams for tests: how capture objects are made, and the key state the poll reads.
    void setCaptureFactory(CaptureFactory factory) { captureFactory_ = std::move(factory); }
    void setKeyState(std::unique_ptr<KeyState> keyState);

    // Components, named as the rest of the program knows them.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnSaisyouka = nullptr;
    QPushButton* btnSyuryo = nullptr;
    QFrame* Panel3 = nullptr;
    FitImageView* Image1 = nullptr;
    SelectionFrame* Selection1 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* ImageViewer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnCopy = nullptr;
    QAction* mnToFile = nullptr;
    QAction* mnIroHenko = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* mnReturnMain = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QTimer* timChap = nullptr;
    QTimer* TtimKeyGet = nullptr;

    // The export picture: receives the selected region.
    QImage cropBitmap;

    // The current capture object, or none.
    std::unique_ptr<TFMXDesktopDuplication> DesktopDuplication;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void FormCreate();
    bool FormCloseQuery();
    void FormKeyDown(int key);
    void SaveDialog1Show();
    void setOuterSize(int width, int height);
    void minimise();
    FrameMargins currentFrameMargins() const;
    void leaveToolBar();
    void restoreToolBar();
    void showCaptured();
    void returnWithCaptureError();
    bool captureShown() const;
    static std::vector<DisplayBounds> displayList();
    void updateDisplays();
    void placeMarker();
    static bool useNativeDialogs();

    bool toolBarState() const;
    static bool onX11();

    static constexpr QRgb kToolBarGrey = 0xFF404040;  // the picture's fill in the tool bar state
    static constexpr int kToolBarWidth = 150;
    static constexpr int kToolBarHeight = 60;
    // The tool bar's buttons stay usable under a window manager with a very large frame.
    static constexpr int kMinimumClientWidth = 80;
    static constexpr int kMinimumClientHeight = 21;
    static constexpr int kCaptureRetryMs = 1000;
    static constexpr int kCaptureRetryIntervalMs = 20;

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
};

extern TForm1* Form1;

}  // namespace tessarin
