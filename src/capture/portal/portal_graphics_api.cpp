#include "capture/portal/portal_graphics_api.h"

#include <QDBusConnection>
#include <cstring>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/cpu/screen_grabber.h"
#include "capture/monitor_choice.h"
#include "capture/portal/portal_screenshot.h"

namespace tessarin {
namespace {

DesktopRect deviceRectOf(const PortalMonitor& m) {
    return {m.logical.left, m.logical.top, m.deviceWidth, m.deviceHeight};
}

// One request per grabber, so one per capture object and per press; a refusal is final. A
// failure the portal answers is asked once more: KDE's portal fails its first screenshot at
// times (it reads back a truncated picture of KWin's) and answers as if cancelled.
class PortalScreenGrabber : public ScreenGrabber {
  public:
    PortalScreenGrabber(QDBusConnection bus, std::vector<PortalMonitor> monitors,
                        PortalMonitor chosen, bool interactive)
        : bus_(std::move(bus)),
          monitors_(std::move(monitors)),
          chosen_(chosen),
          interactive_(interactive) {}

    GraphicsResult grab(bool& changed) override {
        changed = false;
        if (!request_) {
            startRequest();
            return kGraphicsOk;  // the answer comes later
        }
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
        if (taken_) return kGraphicsOk;  // the one picture was handed out already
        taken_ = true;
        const QImage picture = request_->picture();
        QImage part = cropped(picture);
        if (part.isNull()) return kGraphicsFail;
        const std::size_t rowBytes = std::size_t(part.width()) * 4;
        pixels_ = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[rowBytes * part.height()]);
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(pixels_.get() + rowBytes * y, part.constScanLine(y), rowBytes);
        image_ = {pixels_.get(), std::uint32_t(rowBytes), part.width(), part.height(), true,
                  pixels_};
        changed = true;
        return kGraphicsOk;
    }
    GrabbedImage image() const override { return image_; }
    CaptureProgress progress() const override {
        if (!request_) return CaptureProgress::Working;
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
    // (logical layout, a monitor at a smaller scale than another), brought down to its device
    // size. Never enlarged: under GNOME's physical layout Qt 6.4 gives a scaled monitor its
    // pixel size as logical size, and so twice its real device size. With the interactive
    // dialog, whatever the user took.
    QImage cropped(const QImage& picture) const {
        const auto crop = portalCrop(picture.width(), picture.height(), monitors_, chosen_);
        if (!crop) return interactive_ ? picture : QImage();
        QImage part = picture.copy(crop->left, crop->top, crop->width, crop->height);
        if (part.width() > chosen_.deviceWidth && part.height() > chosen_.deviceHeight) {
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
    std::unique_ptr<PortalScreenshot> request_;
    bool askedAgain_ = false;
    bool taken_ = false;
    std::function<void()> notify_;
    std::shared_ptr<std::uint8_t[]> pixels_;
    GrabbedImage image_;
};

class PortalGraphicsApi : public CpuGraphicsApi {
  public:
    PortalGraphicsApi(QDBusConnection bus, std::vector<PortalMonitor> monitors, bool interactive)
        : bus_(std::move(bus)), monitors_(std::move(monitors)), interactive_(interactive) {}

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
