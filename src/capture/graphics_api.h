#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "capture/bitmap.h"
#include "capture/capture_progress.h"
#include "capture/desktop_rect.h"

namespace tessarin {

// Results in the platform's HRESULT convention: negative is a failure.
using GraphicsResult = std::int32_t;
inline constexpr GraphicsResult kGraphicsOk = 0;
inline constexpr GraphicsResult kGraphicsFail = static_cast<GraphicsResult>(0x80004005u);
inline constexpr GraphicsResult kGraphicsNotImplemented = static_cast<GraphicsResult>(0x80004001u);
inline constexpr GraphicsResult kGraphicsInvalidArg = static_cast<GraphicsResult>(0x80070057u);
inline constexpr GraphicsResult kGraphicsInvalidCall = static_cast<GraphicsResult>(0x887A0001u);
inline constexpr GraphicsResult kGraphicsNotFound = static_cast<GraphicsResult>(0x887A0002u);
inline constexpr GraphicsResult kGraphicsUnsupported = static_cast<GraphicsResult>(0x887A0004u);
inline constexpr GraphicsResult kGraphicsAccessLost = static_cast<GraphicsResult>(0x887A0026u);
inline constexpr GraphicsResult kGraphicsWaitTimeout = static_cast<GraphicsResult>(0x887A0027u);
inline bool graphicsFailed(GraphicsResult r) {
    return r < 0;
}

// Pixel formats we meet: B, G, R, A bytes; the X variant's fourth byte carries no alpha.
inline constexpr std::uint32_t kFormatB8G8R8A8 = 87;
inline constexpr std::uint32_t kFormatB8G8R8X8 = 88;

inline constexpr std::uint32_t kUsageStaging = 3;
inline constexpr std::uint32_t kCpuAccessWrite = 0x10000;
inline constexpr std::uint32_t kCpuAccessRead = 0x20000;

// How the output's picture is turned relative to the desktop (DXGI_MODE_ROTATION values).
enum class OutputRotation : std::uint32_t {
    Unspecified = 0,
    Identity = 1,
    Rotate90 = 2,
    Rotate180 = 3,
    Rotate270 = 4,
};

// The fields of a 2-D texture's description that the capture class reads or sets.
struct TextureDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipLevels = 1;
    std::uint32_t arraySize = 1;
    std::uint32_t format = kFormatB8G8R8A8;
    std::uint32_t sampleCount = 1;
    std::uint32_t sampleQuality = 0;
    std::uint32_t usage = 0;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
};

struct FrameInfo {
    std::uint32_t totalMetadataBufferSize = 0;
};

struct MappedTexture {
    const std::uint8_t* data = nullptr;
    std::uint32_t rowPitch = 0;  // bytes from one row to the next
};

// A counted reference handed out by a GraphicsApi; destroying it releases the reference.
// Every reference must be released before the GraphicsApi that made it is destroyed.
class GraphicsRef {
  public:
    virtual ~GraphicsRef() = default;
};
using GraphicsRefPtr = std::unique_ptr<GraphicsRef>;

// The graphics operations that desktop duplication needs, in the shape of Direct3D 11 and
// DXGI 1.2, so that the capture class is written once for every platform. Each operation
// fills its out-references only on success.
class GraphicsApi {
  public:
    virtual ~GraphicsApi() = default;

    // A device with its immediate context on the adapter that shows displayRect (the default
    // adapter when no adapter has an output with that desktop rectangle).
    virtual GraphicsResult createDevice(const DesktopRect& displayRect, GraphicsRefPtr& device,
                                        GraphicsRefPtr& context, std::int32_t& featureLevel) = 0;
    virtual GraphicsResult queryDxgiDevice(GraphicsRef& device, GraphicsRefPtr& dxgiDevice) = 0;
    virtual GraphicsResult getAdapter(GraphicsRef& dxgiDevice, GraphicsRefPtr& adapter) = 0;
    // The adapter's output whose desktop rectangle is displayRect, else output number `index`.
    virtual GraphicsResult findOutput(GraphicsRef& adapter, int index,
                                      const DesktopRect& displayRect, GraphicsRefPtr& output) = 0;
    virtual GraphicsResult queryOutput1(GraphicsRef& output, GraphicsRefPtr& output1) = 0;
    virtual GraphicsResult duplicateOutput(GraphicsRef& output1, GraphicsRef& device,
                                           GraphicsRefPtr& duplication) = 0;
    virtual OutputRotation duplicationRotation(GraphicsRef& duplication) = 0;

    // Never waits longer than timeoutMs; a frame acquired is held until releaseFrame.
    virtual GraphicsResult acquireNextFrame(GraphicsRef& duplication, std::uint32_t timeoutMs,
                                            FrameInfo& info, GraphicsRefPtr& resource) = 0;
    virtual GraphicsResult queryTexture(GraphicsRef& resource, GraphicsRefPtr& texture) = 0;
    virtual TextureDesc getDesc(GraphicsRef& texture) = 0;
    virtual GraphicsResult createTexture2D(GraphicsRef& device, const TextureDesc& desc,
                                           GraphicsRefPtr& texture) = 0;
    virtual void copyResource(GraphicsRef& context, GraphicsRef& destination,
                              GraphicsRef& source) = 0;
    virtual GraphicsResult map(GraphicsRef& context, GraphicsRef& texture,
                               MappedTexture& mapped) = 0;
    virtual void unmap(GraphicsRef& context, GraphicsRef& texture) = 0;
    virtual GraphicsResult releaseFrame(GraphicsRef& duplication) = 0;

    // Back-ends whose mapped texture is memory of their own, already upright and opaque with
    // rows width * 4 apart, may give that memory to the bitmap instead of having it copied.
    // Returns false (and leaves the bitmap alone) when the texture must be copied.
    virtual bool handOver(GraphicsRef& texture, Bitmap& bitmap) {
        (void)texture;
        (void)bitmap;
        return false;
    }

    // Back-ends whose frames come as the answer of another process (the desktop portal) say
    // where the duplication stands while no frame is there, and call `notify` (on the thread
    // of the event loop) once its state has changed, so the caller asks again then.
    virtual CaptureProgress progress(GraphicsRef& duplication) {
        (void)duplication;
        return CaptureProgress::Working;
    }
    virtual void setNotify(GraphicsRef& duplication, std::function<void()> notify) {
        (void)duplication;
        (void)notify;
    }
    // Whether the frames are asked of the desktop (and so come when it answers, if at all).
    virtual bool asksTheDesktop() const { return false; }
};

}  // namespace tessarin
