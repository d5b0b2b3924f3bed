#include "capture/portal/portal_graphics_api.h"

#include <QDBusConnection>
#include <cstring>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/monitor_choice.h"
#include "capture/cpu/screen_grabber.h"
#include "capture/portal/portal_crop.h"
#include "capture/portal/portal_screenshot.h"

namespace tessarin {
namespace {

class PortalScreenGrabber : public ScreenGrabber {
  public:
    PortalScreenGrabber(QDBusConnection bus, std::vector<DesktopRect> monitors, DesktopRect chosen)
        : bus_(std::move(bus)), monitors_(std::move(monitors)), chosen_(chosen) {}

    GraphicsResult grab(bool& changed) override {
        changed = false;
        if (!pending_) {
            pending_ = std::make_unique<PortalScreenshot>(bus_);
            if (!pending_->request()) {
                pending_.reset();
                return kGraphicsNotFound;
            }
        }
        switch (pending_->state()) {
            case PortalScreenshot::State::Waiting:
                return kGraphicsOk;  // not yet: the capture class asks again later
            case PortalScreenshot::State::Failed:
                pending_.reset();
                return kGraphicsAccessLost;
            case PortalScreenshot::State::Done:
                break;
        }
        const QImage picture = pending_->picture();
        pending_.reset();
        const auto crop = portalCrop(picture.width(), picture.height(), monitors_, chosen_);
        if (!crop) return kGraphicsFail;
        const std::size_t rowBytes = std::size_t(crop->width) * 4;
        image_ = {};
        if (!pixels_ || pixels_.use_count() > 1 || pixelBytes_ != rowBytes * crop->height) {
            pixelBytes_ = rowBytes * crop->height;
            pixels_ = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[pixelBytes_]);
        }
        for (int y = 0; y < crop->height; ++y) {
            const std::uint8_t* in = picture.constScanLine(crop->top + y) + crop->left * 4;
            std::memcpy(pixels_.get() + rowBytes * y, in, rowBytes);
        }
        image_ = {pixels_.get(), std::uint32_t(rowBytes), crop->width, crop->height, true, pixels_};
        changed = true;
        return kGraphicsOk;
    }
    GrabbedImage image() const override { return image_; }

  private:
    QDBusConnection bus_;
    std::vector<DesktopRect> monitors_;
    DesktopRect chosen_;
    std::unique_ptr<PortalScreenshot> pending_;
    std::shared_ptr<std::uint8_t[]> pixels_;
    std::size_t pixelBytes_ = 0;
    GrabbedImage image_;
};

class PortalGraphicsApi : public CpuGraphicsApi {
  public:
    PortalGraphicsApi(QDBusConnection bus, std::vector<DesktopRect> monitors)
        : bus_(std::move(bus)), monitors_(std::move(monitors)) {}

  protected:
    GraphicsResult openDisplay() override {
        return PortalScreenshot::available(bus_) ? kGraphicsOk : kGraphicsNotFound;
    }
    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        const auto chosen = chooseMonitor(monitors_, index, displayRect);
        if (!chosen) return kGraphicsNotFound;
        monitor = *chosen;
        return kGraphicsOk;
    }
    GraphicsResult createGrabber(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber) override {
        grabber = std::make_unique<PortalScreenGrabber>(bus_, monitors_, monitor);
        return kGraphicsOk;
    }

  private:
    QDBusConnection bus_;
    std::vector<DesktopRect> monitors_;
};

}  // namespace

std::unique_ptr<GraphicsApi> makePortalGraphicsApi(const QDBusConnection& bus,
                                                   std::vector<DesktopRect> monitors) {
    return std::make_unique<PortalGraphicsApi>(bus, std::move(monitors));
}

}  // namespace tessarin
