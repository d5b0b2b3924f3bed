#include "capture/portal/portal_graphics_api.h"

#include <QDBusConnection>
#include <QImage>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/cpu/screen_grabber.h"
#include "capture/kwin/kwin_screenshot.h"
#include "capture/monitor_choice.h"
#include "capture/portal/portal_screenshot.h"

namespace tessarin {
namespace {

DesktopRect deviceRectOf(const PortalMonitor& m) {
    return {m.logical.left, m.logical.top, m.deviceWidth, m.deviceHeight};
}

// Hands a picture's memory to the capture object as it is: no copy of its pixels.
GrabbedImage lentImage(QImage picture) {
    auto kept = std::make_shared<const QImage>(std::move(picture));
    std::shared_ptr<std::uint8_t[]> pixels(kept, const_cast<std::uint8_t*>(kept->constBits()));
    return {pixels.get(), std::uint32_t(kept->bytesPerLine()), kept->width(), kept->height(), true,
            pixels};
}

// One picture per grabber, so one per capture object and per press. Under KDE Plasma, KWin's
// own screenshot of the chosen output comes first: it is the monitor's own pixels, with no
// file and no dialog, for a program that KWin authorises (an installed one). Anywhere else, or
// when KWin says no, the desktop portal's screenshot of the whole desktop, cut to the monitor.
// A refusal of the portal is final. A failure the portal answers is asked once more: KDE's
// portal fails its first screenshot at times (it reads back a truncated picture of KWin's) and
// answers as if cancelled.
class PortalScreenGrabber : public ScreenGrabber {
  public:
    PortalScreenGrabber(QDBusConnection bus, std::vector<PortalMonitor> monitors,
                        PortalMonitor chosen, bool interactive)
        : bus_(std::move(bus)),
          monitors_(std::move(monitors)),
          chosen_(std::move(chosen)),
          interactive_(interactive) {}

    GraphicsResult grab(bool& changed) override {
        changed = false;
        if (!started_) {
            start();
            return kGraphicsOk;  // the answer comes later
        }
        if (taken_) return kGraphicsOk;  // the one picture was handed out already
        QImage part;
        if (kwin_ && kwin_->state() == KWinScreenshot::State::Done) {
            // The output's own picture: nothing to cut.
            part = kwin_->picture();
        } else if (request_) {
            switch (request_->state()) {
                case PortalScreenshot::State::Idle:
                case PortalScreenshot::State::Waiting:
                    return kGraphicsOk;
                case PortalScreenshot::State::Refused:
                case PortalScreenshot::State::Cancelled:
                case PortalScreenshot::State::Failed:
                    return kGraphicsAccessLost;
                case PortalScreenshot::State::Done:
                    break;
            }
            part = cropped(request_->picture());
            if (part.isNull()) return kGraphicsFail;
        } else {
            return kGraphicsOk;  // KWin is answering
        }
        taken_ = true;
        image_ = lentImage(std::move(part));
        changed = true;
        return kGraphicsOk;
    }
    GrabbedImage image() const override { return image_; }
    CaptureProgress progress() const override {
        if (!started_) return CaptureProgress::Working;
        if (!request_) {
            return kwin_ && kwin_->state() == KWinScreenshot::State::Waiting
                       ? CaptureProgress::AwaitingDesktop
                       : CaptureProgress::Working;
        }
        switch (request_->state()) {
            case PortalScreenshot::State::Waiting:
                return CaptureProgress::AwaitingDesktop;
            case PortalScreenshot::State::Refused:
                return CaptureProgress::Refused;
            case PortalScreenshot::State::Cancelled:
                return CaptureProgress::Cancelled;
            case PortalScreenshot::State::Failed:
                return CaptureProgress::Failed;
            default:
                return CaptureProgress::Working;
        }
    }
    void setNotify(std::function<void()> notify) override { notify_ = std::move(notify); }

  private:
    void start() {
        started_ = true;
        if (interactive_ || chosen_.name.empty()) return startRequest();
        kwin_ = std::make_unique<KWinScreenshot>(bus_, QString::fromStdString(chosen_.name));
        kwin_->setFinished([this] {
            if (kwin_->state() == KWinScreenshot::State::Done) {
                if (notify_) notify_();
                return;
            }
            // Not KWin, or KWin does not authorise this copy of the program: the portal.
            startRequest();
        });
        kwin_->request();
    }

    void startRequest() {
        request_ = std::make_unique<PortalScreenshot>(bus_, interactive_);
        request_->setFinished([this] {
            if (request_->failedByAnswer() && !askedAgain_) {
                askedAgain_ = true;
                // This runs inside the old request's own slot: it goes once that has returned.
                request_.release()->deleteLater();
                startRequest();
                return;
            }
            if (notify_) notify_();
        });
        request_->request();
    }

    // The chosen monitor's part; where the picture drew the monitor larger than its own pixels
    // (logical layout, a monitor at a smaller scale than another) or a rounding pixel off,
    // brought to its device size (portalPartToDeviceSize). With the interactive dialog,
    // whatever the user took. A picture of just this monitor is kept as it is.
    QImage cropped(const QImage& picture) const {
        const auto crop = portalCrop(picture.width(), picture.height(), monitors_, chosen_);
        if (!crop) return interactive_ ? picture : QImage();
        if (crop->left == 0 && crop->top == 0 && crop->width == picture.width() &&
            crop->height == picture.height())
            return picture;
        QImage part = picture.copy(crop->left, crop->top, crop->width, crop->height);
        if (portalPartToDeviceSize(part.width(), part.height(), chosen_.deviceWidth,
                                   chosen_.deviceHeight)) {
            part = part.scaled(chosen_.deviceWidth, chosen_.deviceHeight, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
        }
        return part;
    }

    QDBusConnection bus_;
    std::vector<PortalMonitor> monitors_;
    PortalMonitor chosen_;
    bool interactive_;
    bool started_ = false;
    std::unique_ptr<KWinScreenshot> kwin_;
    std::unique_ptr<PortalScreenshot> request_;
    bool askedAgain_ = false;
    bool taken_ = false;
    std::function<void()> notify_;
    GrabbedImage image_;
};

class PortalGraphicsApi : public CpuGraphicsApi {
  public:
    PortalGraphicsApi(QDBusConnection bus, std::vector<PortalMonitor> monitors, bool interactive)
        : bus_(std::move(bus)), monitors_(std::move(monitors)), interactive_(interactive) {}

    bool asksTheDesktop() const override { return true; }

  protected:
    // Nothing is asked of the portal here (asking would wait on it): a portal that is not
    // there makes the request fail, through the event loop.
    GraphicsResult openDisplay() override {
        return bus_.isConnected() ? kGraphicsOk : kGraphicsNotFound;
    }
    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        std::vector<DesktopRect> rects;
        for (const PortalMonitor& m : monitors_) rects.push_back(deviceRectOf(m));
        const auto chosen = chooseMonitor(rects, index, displayRect);
        if (!chosen) return kGraphicsNotFound;
        monitor = *chosen;
        return kGraphicsOk;
    }
    GraphicsResult createGrabber(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber) override {
        for (const PortalMonitor& m : monitors_) {
            if (deviceRectOf(m) == monitor) {
                grabber = std::make_unique<PortalScreenGrabber>(bus_, monitors_, m, interactive_);
                return kGraphicsOk;
            }
        }
        return kGraphicsNotFound;
    }

  private:
    QDBusConnection bus_;
    std::vector<PortalMonitor> monitors_;
    bool interactive_;
};

}  // namespace

std::unique_ptr<GraphicsApi> makePortalGraphicsApi(const QDBusConnection& bus,
                                                   std::vector<PortalMonitor> monitors,
                                                   bool interactive) {
    return std::make_unique<PortalGraphicsApi>(bus, std::move(monitors), interactive);
}

}  // namespace tessarin
