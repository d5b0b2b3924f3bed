#include "capture/desktop_duplication.h"

#include "capture/frame_copy.h"
#include "capture/graphics_api.h"

namespace tessarin {
namespace {

// Gives an acquired frame back when the call that acquired it ends, whichever way it ends.
class HeldFrame {
  public:
    HeldFrame(GraphicsApi& api, GraphicsRef& duplication) : api_(api), duplication_(duplication) {}
    ~HeldFrame() { api_.releaseFrame(duplication_); }
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;

  private:
    GraphicsApi& api_;
    GraphicsRef& duplication_;
};

// Unmaps a mapped texture on every path out.
class MappedTextureGuard {
  public:
    MappedTextureGuard(GraphicsApi& api, GraphicsRef& context, GraphicsRef& texture)
        : api_(api), context_(context), texture_(texture) {}
    ~MappedTextureGuard() { api_.unmap(context_, texture_); }
    MappedTextureGuard(const MappedTextureGuard&) = delete;
    MappedTextureGuard& operator=(const MappedTextureGuard&) = delete;

  private:
    GraphicsApi& api_;
    GraphicsRef& context_;
    GraphicsRef& texture_;
};

// Larger than any desktop; keeps sizes and byte offsets far from overflow.
constexpr std::uint32_t kMaxSide = 1u << 16;

TextureDesc stagingDesc(TextureDesc desc) {
    desc.usage = kUsageStaging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = kCpuAccessRead | kCpuAccessWrite;
    desc.miscFlags = 0;
    return desc;
}

}  // namespace

DesktopDuplication::DesktopDuplication(std::unique_ptr<GraphicsApi> api, int monitorIndex,
                                       const DesktopRect& displayRect)
    : api_(std::move(api)) {
    created_ = false;
    if (!api_) return;
    // Local references: released when the constructor ends, whatever the outcome.
    Ref dxgiDevice, adapter, output, output1, duplicate;
    if (graphicsFailed(api_->createDevice(displayRect, device_, context_, featureLevel_))) return;
    if (graphicsFailed(api_->queryDxgiDevice(*device_, dxgiDevice))) return;
    if (graphicsFailed(api_->getAdapter(*dxgiDevice, adapter))) return;
    if (graphicsFailed(api_->findOutput(*adapter, monitorIndex, displayRect, output))) return;
    if (graphicsFailed(api_->queryOutput1(*output, output1))) return;
    if (graphicsFailed(api_->duplicateOutput(*output1, *device_, duplicate))) return;
    rotation_ = api_->duplicationRotation(*duplicate);
    bitmap_ = std::make_unique<tessarin::Bitmap>();
    duplicate_ = std::move(duplicate);
    created_ = true;
}

DesktopDuplication::~DesktopDuplication() {
    bitmap_.reset();
    duplicate_.reset();
    device_.reset();
    context_.reset();
}

CaptureProgress DesktopDuplication::progress() const {
    return created_ ? api_->progress(*duplicate_) : CaptureProgress::Failed;
}

bool DesktopDuplication::asksTheDesktop() const {
    return created_ && api_->asksTheDesktop();
}

void DesktopDuplication::setFrameNotify(std::function<void()> notify) {
    if (created_) api_->setNotify(*duplicate_, std::move(notify));
}

bool DesktopDuplication::takeFrame() {
    if (!created_) return false;
    FrameInfo info;
    // Declared before the held frame so that they are released after it; the staging texture
    // is declared after it and so released before the frame is given back.
    Ref resource, texture;
    if (graphicsFailed(api_->acquireNextFrame(*duplicate_, 0, info, resource))) return false;
    HeldFrame held(*api_, *duplicate_);
    // Only a frame with metadata has a changed desktop image; a pointer-only frame has none.
    if (info.totalMetadataBufferSize == 0) return false;
    if (graphicsFailed(api_->queryTexture(*resource, texture))) return false;
    const TextureDesc desc = api_->getDesc(*texture);
    Ref staging;
    if (graphicsFailed(api_->createTexture2D(*device_, stagingDesc(desc), staging))) return false;
    api_->copyResource(*context_, *staging, *texture);

    MappedTexture mapped;
    if (graphicsFailed(api_->map(*context_, *staging, mapped))) return false;
    MappedTextureGuard unmapStaging(*api_, *context_, *staging);
    // A mapping that cannot hold the rows it claims would be read past its end.
    if (desc.width > kMaxSide || desc.height > kMaxSide) return false;
    if (desc.width > 0 && desc.height > 0 &&
        (mapped.data == nullptr || mapped.rowPitch / 4 < desc.width))
        return false;

    FrameImage image;
    image.data = mapped.data;
    image.rowPitch = mapped.rowPitch;
    image.width = static_cast<int>(desc.width);
    image.height = static_cast<int>(desc.height);
    image.alphaUndefined = desc.format == kFormatB8G8R8X8;
    image.rotation = rotation_;

    // A back-end that grabbed into memory of its own saves the copy by lending that memory.
    const bool upright =
        rotation_ == OutputRotation::Identity || rotation_ == OutputRotation::Unspecified;
    if (upright && api_->handOver(*staging, *bitmap_)) return true;

    bitmap_->setSize(uprightWidth(image), uprightHeight(image));
    copyFrame(image, bitmap_->map());
    bitmap_->unmap();
    return true;
}

}  // namespace tessarin
