#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "capture/graphics_api.h"

namespace tessarin::testing {

// A frame the fake hands out: rows `rowPitch` bytes apart, the bytes past each row's pixels
// filled with 0xEE so a sheared copy shows. Pixel (x, y) is patternPixel(seed, x, y).
struct FakeFrame {
    int width = 4;
    int height = 3;
    std::uint32_t rowPitch = 0;  // 0: width * 4
    std::uint32_t metadataSize = 64;
    std::uint32_t format = kFormatB8G8R8A8;
    std::uint32_t seed = 1;
    // When not empty: width * height pixels, row by row, in place of the pattern (a picture
    // drawn for the test, text for instance).
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;
};

std::uint32_t patternPixel(std::uint32_t seed, int x, int y);

// What the fake has seen and holds; shared with the test so it outlives the capture object.
struct FakeState {
    int liveRefs = 0;        // references handed out and not yet released
    int framesHeld = 0;      // acquired and not yet given back
    int texturesMapped = 0;  // mapped and not yet unmapped
    int acquires = 0;        // successful acquires
    int releases = 0;        // ReleaseFrame calls
    int badReleases = 0;     // ReleaseFrame without a held frame
    int refsAtRelease = -1;  // live references when the frame was last given back
    int chosenOutput = -1;   // output findOutput returned
    TextureDesc stagingDesc;
    // A back-end whose frame is another process's answer (the desktop portal): the progress it
    // reports, the notification it was given, and the frames the answer brings.
    CaptureProgress progress = CaptureProgress::Working;
    std::function<void()> notify;
    std::deque<FakeFrame> answer;
    bool asksTheDesktop = false;
};

// A scriptable GraphicsApi: any step can fail, frames come from a queue, and it counts the
// references, frames and mappings it has handed out.
class FakeGraphicsApi : public GraphicsApi {
  public:
    enum class Step {
        CreateDevice,
        QueryDxgiDevice,
        GetAdapter,
        FindOutput,
        QueryOutput1,
        DuplicateOutput,
        Acquire,
        QueryTexture,
        CreateTexture,
        Map
    };

    explicit FakeGraphicsApi(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}

    std::vector<DesktopRect> outputs{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    OutputRotation rotation = OutputRotation::Identity;
    std::deque<FakeFrame> frames;  // acquire takes the front; empty: wait time-out
    std::map<Step, GraphicsResult> failAlways;
    std::map<Step, GraphicsResult> failOnce;
    std::function<void()> afterMap;  // runs once a texture has been mapped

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
    CaptureProgress progress(GraphicsRef& duplication) override;
    void setNotify(GraphicsRef& duplication, std::function<void()> notify) override;
    bool asksTheDesktop() const override { return state_->asksTheDesktop; }

  private:
    GraphicsResult scripted(Step step);
    GraphicsRefPtr makeRef(const char* kind);

    std::shared_ptr<FakeState> state_;
};

}  // namespace tessarin::testing
