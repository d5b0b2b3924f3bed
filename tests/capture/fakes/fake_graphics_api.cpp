/*
 * Plays the graphics back end for tests. Every object it hands out is a FakeRef tagged with a kind
 * string and counted in the shared FakeState, and each call answers kGraphicsInvalidArg when given
 * an object of the wrong kind. Before doing its work, a step asks scripted, so tests can make it
 * fail once or every time with a chosen result. A frame moves from the frames queue into a
 * resource with a padded pixel buffer. queryTexture shares that buffer with a texture,
 * copyResource copies it into a staging texture, and map exposes it. Acquire, release and map
 * update counters in FakeState, so tests can check that each frame is released once and each
 * texture unmapped.
 */
#include "capture/fakes/fake_graphics_api.h"

#include <cstring>
#include <string>

namespace tessarin::testing {
namespace {

// Construction and destruction keep state->liveRefs equal to the number of FakeRefs alive. Holding
// state by shared_ptr keeps that counter valid after the fake is gone.
struct FakeRef : GraphicsRef {
    FakeRef(std::shared_ptr<FakeState> s, std::string k) : state(std::move(s)), kind(std::move(k)) {
        ++state->liveRefs;
    }
    ~FakeRef() override { --state->liveRefs; }
    std::shared_ptr<FakeState> state;
    std::string kind;
    // Frames and textures: the picture (shared by the frame's resource, texture and staging).
    std::shared_ptr<std::vector<std::uint8_t>> pixels;
    TextureDesc desc;
    std::uint32_t rowPitch = 0;
};

// Returns the ref only if it is a FakeRef of the expected kind; callers answer kGraphicsInvalidArg
// on null.
FakeRef* fake(GraphicsRef& ref, const char* kind) {
    auto* r = dynamic_cast<FakeRef*>(&ref);
    return r && r->kind == kind ? r : nullptr;
}

}  // namespace

// Mixes seed, x and y by multiplying each by a fixed constant and XORing the products. The result
// is repeatable, so tests can compute it again to check every copied pixel.
std::uint32_t patternPixel(std::uint32_t seed, int x, int y) {
    return (seed * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(x) * 0x01000193u) ^
           (static_cast<std::uint32_t>(y) * 0x00C0FFEEu);
}

// failOnce is checked first and its entry is erased, so it fails just the next call; failAlways
// fails every call; otherwise the step succeeds. With both set for one step, the once-result is
// returned first and the always-result after it.
GraphicsResult FakeGraphicsApi::scripted(Step step) {
    if (auto once = failOnce.find(step); once != failOnce.end()) {
        const GraphicsResult result = once->second;
        failOnce.erase(once);
        return result;
    }
    if (auto always = failAlways.find(step); always != failAlways.end()) return always->second;
    return kGraphicsOk;
}

GraphicsRefPtr FakeGraphicsApi::makeRef(const char* kind) {
    return std::make_unique<FakeRef>(state_, kind);
}

GraphicsResult FakeGraphicsApi::createDevice(const DesktopRect&, GraphicsRefPtr& device,
                                             GraphicsRefPtr& context, std::int32_t& featureLevel) {
    if (auto r = scripted(Step::CreateDevice); graphicsFailed(r)) return r;
    device = makeRef("device");
    context = makeRef("context");
    featureLevel = 0xb000;
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::queryDxgiDevice(GraphicsRef& device, GraphicsRefPtr& dxgiDevice) {
    if (!fake(device, "device")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::QueryDxgiDevice); graphicsFailed(r)) return r;
    dxgiDevice = makeRef("dxgiDevice");
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::getAdapter(GraphicsRef& dxgiDevice, GraphicsRefPtr& adapter) {
    if (!fake(dxgiDevice, "dxgiDevice")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::GetAdapter); graphicsFailed(r)) return r;
    adapter = makeRef("adapter");
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::findOutput(GraphicsRef& adapter, int index,
                                           const DesktopRect& displayRect, GraphicsRefPtr& output) {
    if (!fake(adapter, "adapter")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::FindOutput); graphicsFailed(r)) return r;
    int chosen = -1;
    // The last output equal to the rectangle wins. Only when none matches does an index in [0,
    // size) choose, so with two outputs, index 2 or -1 gives kGraphicsNotFound.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i] == displayRect) chosen = static_cast<int>(i);
    if (chosen < 0 && index >= 0 && index < static_cast<int>(outputs.size())) chosen = index;
    if (chosen < 0) return kGraphicsNotFound;
    state_->chosenOutput = chosen;
    output = makeRef("output");
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::queryOutput1(GraphicsRef& output, GraphicsRefPtr& output1) {
    if (!fake(output, "output")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::QueryOutput1); graphicsFailed(r)) return r;
    output1 = makeRef("output1");
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::duplicateOutput(GraphicsRef& output1, GraphicsRef& device,
                                                GraphicsRefPtr& duplication) {
    if (!fake(output1, "output1") || !fake(device, "device")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::DuplicateOutput); graphicsFailed(r)) return r;
    duplication = makeRef("duplication");
    return kGraphicsOk;
}

OutputRotation FakeGraphicsApi::duplicationRotation(GraphicsRef&) {
    return rotation;
}

GraphicsResult FakeGraphicsApi::acquireNextFrame(GraphicsRef& duplication, std::uint32_t,
                                                 FrameInfo& info, GraphicsRefPtr& resource) {
    if (!fake(duplication, "duplication")) return kGraphicsInvalidArg;
    // Acquiring again while a frame is held fails, so a capture that skips releaseFrame is caught
    // on its next call.
    if (state_->framesHeld > 0) return kGraphicsInvalidCall;  // the previous frame was kept
    if (auto r = scripted(Step::Acquire); graphicsFailed(r)) return r;
    // When the fake's own queue is empty, one frame is moved over from the shared state's answer
    // queue.
    if (frames.empty() && !state_->answer.empty()) {
        frames.push_back(state_->answer.front());
        state_->answer.pop_front();
    }
    // An empty queue is reported as a timeout, and since it returns before the counters change, it
    // is not counted as an acquire.
    if (frames.empty()) return kGraphicsWaitTimeout;
    const FakeFrame frame = frames.front();
    frames.pop_front();

    auto ref = std::make_unique<FakeRef>(state_, "resource");
    // A zero rowPitch means tightly packed rows. The buffer is pitch × height bytes filled with
    // 0xEE, so padding stays recognisable: a 3 × 2 frame with pitch 20 has 12 pixel bytes and 8
    // padding bytes per row.
    const std::uint32_t pitch = frame.rowPitch ? frame.rowPitch : frame.width * 4u;
    ref->rowPitch = pitch;
    ref->pixels = std::make_shared<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(pitch) * frame.height, std::uint8_t{0xEE});
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Explicit pixels, indexed row by row with the frame's width, replace the pattern when
            // given.
            const std::uint32_t p = frame.pixels ? (*frame.pixels)[std::size_t(y) * frame.width + x]
                                                 : patternPixel(frame.seed, x, y);
            std::memcpy(ref->pixels->data() + y * pitch + x * 4, &p, 4);
        }
    ref->desc.width = static_cast<std::uint32_t>(frame.width);
    ref->desc.height = static_cast<std::uint32_t>(frame.height);
    ref->desc.format = frame.format;
    ref->desc.bindFlags = 0x8;  // a render-target texture, as desktop images are
    ref->desc.miscFlags = 0x2;
    // A metadata size of 0 is how tests present a pointer-only frame.
    info.totalMetadataBufferSize = frame.metadataSize;
    resource = std::move(ref);
    // framesHeld and acquires grow only after success; releaseFrame lowers framesHeld.
    ++state_->framesHeld;
    ++state_->acquires;
    return kGraphicsOk;
}

GraphicsResult FakeGraphicsApi::queryTexture(GraphicsRef& resource, GraphicsRefPtr& texture) {
    auto* r = fake(resource, "resource");
    if (!r) return kGraphicsInvalidArg;
    if (auto result = scripted(Step::QueryTexture); graphicsFailed(result)) return result;
    auto t = std::make_unique<FakeRef>(state_, "texture");
    // The texture shares the resource's pixel vector rather than copying it.
    t->pixels = r->pixels;
    t->desc = r->desc;
    t->rowPitch = r->rowPitch;
    texture = std::move(t);
    return kGraphicsOk;
}

TextureDesc FakeGraphicsApi::getDesc(GraphicsRef& texture) {
    // Unlike the other calls, this accepts a FakeRef of any kind, and it returns a
    // default-constructed description for anything else.
    auto* t = dynamic_cast<FakeRef*>(&texture);
    return t ? t->desc : TextureDesc{};
}

GraphicsResult FakeGraphicsApi::createTexture2D(GraphicsRef& device, const TextureDesc& desc,
                                                GraphicsRefPtr& texture) {
    if (!fake(device, "device")) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::CreateTexture); graphicsFailed(r)) return r;
    // The requested description is recorded for tests to inspect. The staging texture has no
    // pixels until copyResource fills them, and map rejects it before that.
    state_->stagingDesc = desc;
    auto t = std::make_unique<FakeRef>(state_, "staging");
    t->desc = desc;
    texture = std::move(t);
    return kGraphicsOk;
}

void FakeGraphicsApi::copyResource(GraphicsRef& context, GraphicsRef& destination,
                                   GraphicsRef& source) {
    auto* d = fake(destination, "staging");
    auto* s = fake(source, "texture");
    // This call returns nothing, so it ignores wrong arguments silently; a later map then fails on
    // the missing pixels.
    if (!fake(context, "context") || !d || !s) return;
    // A deep copy, so the staging texture stays valid after the frame's resource and texture are
    // released.
    d->pixels = std::make_shared<std::vector<std::uint8_t>>(*s->pixels);
    d->rowPitch = s->rowPitch;
}

GraphicsResult FakeGraphicsApi::map(GraphicsRef& context, GraphicsRef& texture,
                                    MappedTexture& mapped) {
    auto* t = fake(texture, "staging");
    if (!fake(context, "context") || !t || !t->pixels) return kGraphicsInvalidArg;
    if (auto r = scripted(Step::Map); graphicsFailed(r)) return r;
    mapped.data = t->pixels->data();
    mapped.rowPitch = t->rowPitch;
    ++state_->texturesMapped;
    // afterMap runs only after the mapping is counted, so a test hook can change behaviour in the
    // middle of a capture call.
    if (afterMap) afterMap();
    return kGraphicsOk;
}

void FakeGraphicsApi::unmap(GraphicsRef&, GraphicsRef&) {
    // Decrements without checking that anything was mapped.
    --state_->texturesMapped;
}

GraphicsResult FakeGraphicsApi::releaseFrame(GraphicsRef& duplication) {
    if (!fake(duplication, "duplication")) return kGraphicsInvalidArg;
    ++state_->releases;
    // Every call counts as a release; one made with no frame held is also counted as bad and
    // refused.
    if (state_->framesHeld == 0) {
        ++state_->badReleases;
        return kGraphicsInvalidCall;
    }
    --state_->framesHeld;
    // Recording liveRefs at the moment of release lets tests see which references were freed
    // before the frame was given back.
    state_->refsAtRelease = state_->liveRefs;
    return kGraphicsOk;
}

// Progress and notify pass straight through to FakeState, where tests read and drive them.
CaptureProgress FakeGraphicsApi::progress(GraphicsRef&) {
    return state_->progress;
}

void FakeGraphicsApi::setNotify(GraphicsRef&, std::function<void()> notify) {
    state_->notify = std::move(notify);
}

}  // namespace tessarin::testing
