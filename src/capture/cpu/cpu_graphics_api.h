#pragma once

#include <memory>

#include "capture/cpu/screen_grabber.h"
#include "capture/graphics_api.h"

namespace tessarin {

// The graphics operations for back-ends that read the screen into memory themselves (X11, GDI).
// There is no GPU: the device, adapter and outputs are bookkeeping, an acquired frame is the
// grabbed picture, and a staging texture is a view of it, so "copy" and "map" cost nothing and
// the only copy is the capture class's row copy into its bitmap, or none when the grabber's
// memory can be handed over.
class CpuGraphicsApi : public GraphicsApi {
  public:
    GraphicsResult createDevice(const DesktopRect& displayRect, GraphicsRefPtr& device,
                                GraphicsRefPtr& context, std::int32_t& featureLevel) override;
    GraphicsResult queryDxgiDevice(GraphicsRef& device, GraphicsRefPtr& dxgiDevice) override;
    GraphicsResult getAdapter(GraphicsRef& dxgiDevice, GraphicsRefPtr& adapter) override;
    GraphicsResult findOutput(GraphicsRef& adapter, int index, const DesktopRect& displayRect,
                              GraphicsRefPtr& output) override;
    GraphicsResult queryOutput1(GraphicsRef& output, GraphicsRefPtr& output1) override;
    GraphicsResult duplicateOutput(GraphicsRef& output1, GraphicsRef& device,
                                   GraphicsRefPtr& duplication) override;
    OutputRotation duplicationRotation(GraphicsRef& duplication) override;
    GraphicsResult acquireNextFrame(GraphicsRef& duplication, std::uint32_t timeoutMs,
                                    FrameInfo& info, GraphicsRefPtr& resource) override;
    GraphicsResult queryTexture(GraphicsRef& resource, GraphicsRefPtr& texture) override;
    TextureDesc getDesc(GraphicsRef& texture) override;
    GraphicsResult createTexture2D(GraphicsRef& device, const TextureDesc& desc,
                                   GraphicsRefPtr& texture) override;
    void copyResource(GraphicsRef& context, GraphicsRef& destination, GraphicsRef& source) override;
    GraphicsResult map(GraphicsRef& context, GraphicsRef& texture, MappedTexture& mapped) override;
    void unmap(GraphicsRef& context, GraphicsRef& texture) override;
    GraphicsResult releaseFrame(GraphicsRef& duplication) override;
    bool handOver(GraphicsRef& texture, Bitmap& bitmap) override;
    CaptureProgress progress(GraphicsRef& duplication) override;
    void setNotify(GraphicsRef& duplication, std::function<void()> notify) override;

  protected:
    // Connects to the display server (or whatever the platform needs before the monitors).
    virtual GraphicsResult openDisplay() = 0;
    // The monitor's rectangle for the display list's index or rectangle (see chooseMonitor).
    virtual GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                                       DesktopRect& monitor) = 0;
    virtual GraphicsResult createGrabber(const DesktopRect& monitor,
                                         std::unique_ptr<ScreenGrabber>& grabber) = 0;
};

}  // namespace tessarin
