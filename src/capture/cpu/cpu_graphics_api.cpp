/*
 * Implements the capture's graphics sequence without a GPU: each reference is a small object whose
 * dynamic type says what it stands for, and a reference of the wrong type is rejected.
 * createDevice opens the display, findOutput and duplicateOutput turn the chosen monitor into a
 * ScreenGrabber, and acquireNextFrame grabs and wraps its picture. copyResource gives the staging
 * texture that same GrabbedImage, so map returns the grabber's own memory and handOver may lend it
 * to the bitmap.
 */
#include "capture/cpu/cpu_graphics_api.h"

namespace tessarin {
namespace {

// Any acquired frame has a new picture; the size only has to be above 0.
constexpr std::uint32_t kChangedMetadataSize = 1;

// Empty markers: only their dynamic type matters, checked through as<> in each method.
struct DeviceRef : GraphicsRef {};
struct ContextRef : GraphicsRef {};
struct AdapterRef : GraphicsRef {};

struct OutputRef : GraphicsRef {
    explicit OutputRef(const DesktopRect& r) : monitor(r) {}
    DesktopRect monitor;
};

// Owns the grabber; acquireNextFrame sets frameHeld and releaseFrame clears it, so a second
// acquire without a release fails with kGraphicsInvalidCall.
struct DuplicationRef : GraphicsRef {
    explicit DuplicationRef(std::unique_ptr<ScreenGrabber> g) : grabber(std::move(g)) {}
    std::unique_ptr<ScreenGrabber> grabber;
    bool frameHeld = false;
};

// The acquired frame, or a staging texture once the frame was copied into it.
struct ImageRef : GraphicsRef {
    explicit ImageRef(const GrabbedImage& i) : image(i) {}
    GrabbedImage image;
};

// Holds the description given to createTexture2D; image is a copy of the frame's GrabbedImage that
// shares its pixel pointers, not its pixels.
struct StagingRef : GraphicsRef {
    explicit StagingRef(const TextureDesc& d) : desc(d) {}
    TextureDesc desc;
    bool filled = false;  // copyResource gave it the frame's picture
    GrabbedImage image;
};

template <class T>
T* as(GraphicsRef& ref) {
    return dynamic_cast<T*>(&ref);
}

}  // namespace

// The display rectangle is not needed here, since the monitor is chosen in findOutput; the feature
// level is always 0.
GraphicsResult CpuGraphicsApi::createDevice(const DesktopRect&, GraphicsRefPtr& device,
                                            GraphicsRefPtr& context, std::int32_t& featureLevel) {
    const GraphicsResult result = openDisplay();
    if (graphicsFailed(result)) return result;
    device = std::make_unique<DeviceRef>();
    context = std::make_unique<ContextRef>();
    featureLevel = 0;
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::queryDxgiDevice(GraphicsRef& device, GraphicsRefPtr& dxgiDevice) {
    if (!as<DeviceRef>(device)) return kGraphicsInvalidArg;
    dxgiDevice = std::make_unique<DeviceRef>();
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::getAdapter(GraphicsRef& dxgiDevice, GraphicsRefPtr& adapter) {
    if (!as<DeviceRef>(dxgiDevice)) return kGraphicsInvalidArg;
    adapter = std::make_unique<AdapterRef>();
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::findOutput(GraphicsRef& adapter, int index,
                                          const DesktopRect& displayRect, GraphicsRefPtr& output) {
    if (!as<AdapterRef>(adapter)) return kGraphicsInvalidArg;
    DesktopRect monitor;
    const GraphicsResult result = findMonitor(index, displayRect, monitor);
    if (graphicsFailed(result)) return result;
    output = std::make_unique<OutputRef>(monitor);
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::queryOutput1(GraphicsRef& output, GraphicsRefPtr& output1) {
    const auto* o = as<OutputRef>(output);
    if (!o) return kGraphicsInvalidArg;
    output1 = std::make_unique<OutputRef>(o->monitor);
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::duplicateOutput(GraphicsRef& output1, GraphicsRef& device,
                                               GraphicsRefPtr& duplication) {
    const auto* o = as<OutputRef>(output1);
    if (!o || !as<DeviceRef>(device)) return kGraphicsInvalidArg;
    std::unique_ptr<ScreenGrabber> grabber;
    const GraphicsResult result = createGrabber(o->monitor, grabber);
    if (graphicsFailed(result)) return result;
    duplication = std::make_unique<DuplicationRef>(std::move(grabber));
    return kGraphicsOk;
}

// Always Identity, so the capture never rotates a grabbed picture and may try handOver.
OutputRotation CpuGraphicsApi::duplicationRotation(GraphicsRef&) {
    return OutputRotation::Identity;
}

// The timeout is ignored and the grab happens now. An unchanged picture answers
// kGraphicsWaitTimeout without holding a frame, so the capture keeps its last bitmap.
GraphicsResult CpuGraphicsApi::acquireNextFrame(GraphicsRef& duplication, std::uint32_t,
                                                FrameInfo& info, GraphicsRefPtr& resource) {
    auto* d = as<DuplicationRef>(duplication);
    if (!d) return kGraphicsInvalidArg;
    if (d->frameHeld) return kGraphicsInvalidCall;
    bool changed = false;
    const GraphicsResult result = d->grabber->grab(changed);
    if (graphicsFailed(result)) return result;
    if (!changed) return kGraphicsWaitTimeout;
    d->frameHeld = true;
    info.totalMetadataBufferSize = kChangedMetadataSize;
    // The ImageRef points into the grabber's memory, valid only until the grabber's next grab.
    resource = std::make_unique<ImageRef>(d->grabber->image());
    return kGraphicsOk;
}

GraphicsResult CpuGraphicsApi::queryTexture(GraphicsRef& resource, GraphicsRefPtr& texture) {
    const auto* r = as<ImageRef>(resource);
    if (!r) return kGraphicsInvalidArg;
    texture = std::make_unique<ImageRef>(r->image);
    return kGraphicsOk;
}

// A staging texture reports its creation description; a frame reports its size with B8G8R8A8 when
// opaque, else B8G8R8X8. Any other reference gets a default description.
TextureDesc CpuGraphicsApi::getDesc(GraphicsRef& texture) {
    if (const auto* s = as<StagingRef>(texture)) return s->desc;
    TextureDesc desc;
    if (const auto* r = as<ImageRef>(texture)) {
        desc.width = static_cast<std::uint32_t>(r->image.width);
        desc.height = static_cast<std::uint32_t>(r->image.height);
        desc.format = r->image.opaque ? kFormatB8G8R8A8 : kFormatB8G8R8X8;
    }
    return desc;
}

// Only CPU-readable staging textures are allowed, as a staging texture here is just a view of the
// grabbed picture.
GraphicsResult CpuGraphicsApi::createTexture2D(GraphicsRef& device, const TextureDesc& desc,
                                               GraphicsRefPtr& texture) {
    if (!as<DeviceRef>(device)) return kGraphicsInvalidArg;
    if (desc.usage != kUsageStaging || !(desc.cpuAccessFlags & kCpuAccessRead))
        return kGraphicsInvalidArg;
    texture = std::make_unique<StagingRef>(desc);
    return kGraphicsOk;
}

// Copies nothing when the types or sizes differ; filled then stays false and map fails.
void CpuGraphicsApi::copyResource(GraphicsRef&, GraphicsRef& destination, GraphicsRef& source) {
    auto* staging = as<StagingRef>(destination);
    const auto* image = as<ImageRef>(source);
    if (!staging || !image) return;
    if (image->image.width != static_cast<int>(staging->desc.width) ||
        image->image.height != static_cast<int>(staging->desc.height))
        return;
    staging->image = image->image;
    staging->filled = true;
}

// Hands out the grabber's own memory and row pitch with no copy; an unfilled staging texture fails
// with kGraphicsInvalidArg.
GraphicsResult CpuGraphicsApi::map(GraphicsRef&, GraphicsRef& texture, MappedTexture& mapped) {
    const auto* staging = as<StagingRef>(texture);
    if (!staging || !staging->filled) return kGraphicsInvalidArg;
    mapped.data = staging->image.data;
    mapped.rowPitch = staging->image.rowPitch;
    return kGraphicsOk;
}

void CpuGraphicsApi::unmap(GraphicsRef&, GraphicsRef&) {}

// Fails when no frame is held, keeping one release per acquire.
GraphicsResult CpuGraphicsApi::releaseFrame(GraphicsRef& duplication) {
    auto* d = as<DuplicationRef>(duplication);
    if (!d || !d->frameHeld) return kGraphicsInvalidCall;
    d->frameHeld = false;
    return kGraphicsOk;
}

}  // namespace tessarin

namespace tessarin {

// Lends memory only when it is lendable, opaque and packed: 1920 pixels wide needs a row pitch of
// exactly 7680 bytes, since the bitmap assumes rows width * 4 apart. Otherwise the caller copies
// rows.
bool CpuGraphicsApi::handOver(GraphicsRef& texture, Bitmap& bitmap) {
    auto* staging = as<StagingRef>(texture);
    if (!staging || !staging->filled) return false;
    const GrabbedImage& image = staging->image;
    if (!image.lendable || !image.opaque ||
        image.rowPitch != static_cast<std::uint32_t>(image.width) * 4)
        return false;
    bitmap.adopt(image.width, image.height, image.lendable);
    return true;
}

}  // namespace tessarin

namespace tessarin {

CaptureProgress CpuGraphicsApi::progress(GraphicsRef& duplication) {
    const auto* d = as<DuplicationRef>(duplication);
    return d ? d->grabber->progress() : CaptureProgress::Failed;
}

void CpuGraphicsApi::setNotify(GraphicsRef& duplication, std::function<void()> notify) {
    if (auto* d = as<DuplicationRef>(duplication)) d->grabber->setNotify(std::move(notify));
}

}  // namespace tessarin
