// The capture class over the scriptable fake: construction, takeFrame's paths, and the rule that
// every reference and every acquired frame is given back on every path.
#include "capture/desktop_duplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "capture/fakes/fake_graphics_api.h"

namespace {
// Allocations of at least this many bytes throw std::bad_alloc, as when memory runs out.
std::size_t failAllocationsFrom = std::numeric_limits<std::size_t>::max();

// Throws for any request at or above the threshold, so a test can make just the large allocations
// fail. A zero-byte request asks malloc for one byte, because operator new must return a usable
// non-null pointer even for size 0, and a null from malloc(0) would be mistaken for exhaustion.
void* allocate(std::size_t size) {
    if (size >= failAllocationsFrom) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing the global allocation functions sends every new in this test program through allocate.
// Setting failAllocationsFrom back to the maximum restores normal behaviour.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Each delete form frees with std::free to match the malloc in allocate; the sized forms ignore
// the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessarin::testing {
namespace {

using Step = FakeGraphicsApi::Step;
// A rectangle that matches neither of the fake's outputs, so the index alone decides which output
// is chosen.
const DesktopRect kNoSuchRect{-1, -1, 1, 1};

// Builds a fake back end and a DesktopDuplication over it. api stays a raw pointer after ownership
// moves into capture, so tests can re-script the fake between calls. state is shared with the
// fake, so its counters stay readable after capture is destroyed.
struct Harness {
    std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
    FakeGraphicsApi* api = nullptr;  // owned by capture
    std::unique_ptr<DesktopDuplication> capture;

    explicit Harness(const std::function<void(FakeGraphicsApi&)>& script = {}, int index = 0,
                     const DesktopRect& rect = kNoSuchRect) {
        auto fake = std::make_unique<FakeGraphicsApi>(state);
        api = fake.get();
        // The script runs before construction because the constructor already walks the device and
        // output steps.
        if (script) script(*fake);
        capture = std::make_unique<DesktopDuplication>(std::move(fake), index, rect);
    }
};

// Every pixel of the bitmap is the fake frame's pattern, with alpha forced when asked.
void expectFramePixels(const Bitmap& bitmap, const FakeFrame& frame, bool forceAlpha) {
    ASSERT_EQ(bitmap.width(), frame.width);
    ASSERT_EQ(bitmap.height(), frame.height);
    // Pixels are read four bytes at a time at x * 4 within each row, so the pitch must be a
    // multiple of 4.
    ASSERT_EQ(bitmap.pitch() % 4, 0);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t got;
            // memcpy reads the pixel without assuming any alignment of the byte buffer.
            std::memcpy(&got, bitmap.constBits() + y * bitmap.pitch() + x * 4, 4);
            std::uint32_t want = patternPixel(frame.seed, x, y);
            // For frames whose format carries no alpha, the capture is expected to write 0xFF into
            // the top byte.
            if (forceAlpha) want |= 0xFF000000u;
            ASSERT_EQ(got, want) << "pixel " << x << "," << y;
        }
}

// Checks the release discipline: no frame still acquired, no texture still mapped, no release of a
// frame that was not held, and one release for each successful acquire.
void expectNothingHeld(const FakeState& state) {
    EXPECT_EQ(state.framesHeld, 0);
    EXPECT_EQ(state.texturesMapped, 0);
    EXPECT_EQ(state.badReleases, 0);
    EXPECT_EQ(state.releases, state.acquires);  // exactly one ReleaseFrame per acquire
}

struct ConstructionCase {
    const char* name;
    std::function<void(FakeGraphicsApi&)> script;
    int index;
    DesktopRect rect;
    bool created;
    int refsKept;  // device and context stay in their fields once created
};

TEST(DesktopDuplicationConstruction, FailsQuietlyAtEveryStepAndReleasesItsLocals) {
    // Builds a script that makes one step fail on every call with the given result, kGraphicsFail
    // unless stated.
    const auto failing = [](Step step, GraphicsResult r = kGraphicsFail) {
        return [=](FakeGraphicsApi& f) { f.failAlways[step] = r; };
    };
    // refsKept counts live references right after construction. It is 3 on success, and 2 when a
    // step after device creation fails, because device and context remain. It is 0 when the device
    // itself is refused. The fake has two outputs, so index 2 is already past the end.
    const std::vector<ConstructionCase> cases = {
        {"all steps succeed", {}, 0, kNoSuchRect, true, 3},
        {"no hardware device", failing(Step::CreateDevice), 0, kNoSuchRect, false, 0},
        {"no DXGI device", failing(Step::QueryDxgiDevice), 0, kNoSuchRect, false, 2},
        {"no adapter", failing(Step::GetAdapter), 0, kNoSuchRect, false, 2},
        {"index equal to the number of outputs", {}, 2, kNoSuchRect, false, 2},
        {"negative index", {}, -1, kNoSuchRect, false, 2},
        {"rectangle found whatever the index", {}, 7, {1920, 0, 1280, 1024}, true, 3},
        {"no DXGI 1.2 output", failing(Step::QueryOutput1), 0, kNoSuchRect, false, 2},
        {"duplication refused", failing(Step::DuplicateOutput, kGraphicsUnsupported), 0,
         kNoSuchRect, false, 2},
        {"duplication not implemented", failing(Step::DuplicateOutput, kGraphicsNotImplemented), 0,
         kNoSuchRect, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FakeState> state;
        {
            // The harness lives only inside this block; once it is destroyed, every reference the
            // construction made must be gone.
            Harness h(c.script, c.index, c.rect);
            state = h.state;
            EXPECT_EQ(h.capture->isCreated(), c.created);
            EXPECT_EQ(h.capture->lastFrame() != nullptr, c.created);
            EXPECT_EQ(state->liveRefs, c.refsKept);
        }
        EXPECT_EQ(state->liveRefs, 0);
    }
}

TEST(DesktopDuplicationConstruction, PrefersTheOutputShowingTheRectangle) {
    // Both pick output 1: once by its rectangle while the index says 0, and once by index with a
    // rectangle that matches nothing.
    Harness byRect({}, 0, {1920, 0, 1280, 1024});
    EXPECT_EQ(byRect.state->chosenOutput, 1);
    Harness byIndex({}, 1, kNoSuchRect);
    EXPECT_EQ(byIndex.state->chosenOutput, 1);
}

TEST(DesktopDuplicationConstruction, WithoutBackEndIsNotCreated) {
    // A null back end leaves the capture uncreated, with no last frame, and takeFrame refuses.
    DesktopDuplication capture(nullptr, 0, kNoSuchRect);
    EXPECT_FALSE(capture.isCreated());
    EXPECT_EQ(capture.lastFrame(), nullptr);
    EXPECT_FALSE(capture.takeFrame());
}

TEST(DesktopDuplicationFrameGet, CopiesTheFrameAndGivesItBack) {
    // The fields are width, height, row pitch, metadata size, format and seed. A row pitch of 0
    // makes the fake use width × 4, here 20 bytes.
    const FakeFrame frame{5, 3, 0, 64, kFormatB8G8R8A8, 7};
    Harness h([&](FakeGraphicsApi& f) { f.frames.push_back(frame); });
    ASSERT_TRUE(h.capture->isCreated());
    ASSERT_TRUE(h.capture->takeFrame());
    expectFramePixels(*h.capture->lastFrame(), frame, false);
    expectNothingHeld(*h.state);
    // The staging texture is gone before the frame is given back; texture and resource after.
    EXPECT_EQ(h.state->refsAtRelease, 3 + 2);
    // After the call, only the three references kept from construction remain.
    EXPECT_EQ(h.state->liveRefs, 3);

    // The staging texture takes the frame's size and format, but none of the bind or misc flags
    // that the fake sets on the frame (0x8 and 0x2).
    const TextureDesc& staging = h.state->stagingDesc;
    EXPECT_EQ(staging.width, 5u);
    EXPECT_EQ(staging.height, 3u);
    EXPECT_EQ(staging.format, kFormatB8G8R8A8);
    EXPECT_EQ(staging.usage, kUsageStaging);
    EXPECT_EQ(staging.bindFlags, 0u);
    EXPECT_EQ(staging.cpuAccessFlags, 0x30000u);
    EXPECT_EQ(staging.miscFlags, 0u);
}

struct PitchCase {
    const char* name;
    FakeFrame frame;
    bool forceAlpha;
};

TEST(DesktopDuplicationFrameGet, CopiesRowsUnshearedWhateverTheRowPitch) {
    // These row pitches differ from width × 4 to catch a copy that steps through the source by the
    // bitmap's pitch. In the padded case, 3 pixels take 12 bytes of each 64-byte row, and the
    // fake's 0xEE padding must never reach the bitmap.
    const std::vector<PitchCase> cases = {
        {"tight rows", {4, 3, 16, 1, kFormatB8G8R8A8, 2}, false},
        {"padded rows", {3, 4, 64, 1, kFormatB8G8R8A8, 3}, false},
        {"odd padding", {5, 2, 24, 1, kFormatB8G8R8A8, 4}, false},
        {"one pixel", {1, 1, 4, 1, kFormatB8G8R8A8, 5}, false},
        {"alpha carried as delivered", {9, 2, 0, 1, kFormatB8G8R8A8, 6}, false},
        {"no alpha in the source: opaque", {19, 3, 96, 1, kFormatB8G8R8X8, 8}, true},
        {"empty frame", {0, 0, 0, 1, kFormatB8G8R8A8, 9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h([&](FakeGraphicsApi& f) { f.frames.push_back(c.frame); });
        ASSERT_TRUE(h.capture->takeFrame());
        expectFramePixels(*h.capture->lastFrame(), c.frame, c.forceAlpha);
        expectNothingHeld(*h.state);
    }
}

struct FailureCase {
    const char* name;
    std::function<void(FakeGraphicsApi&)> script;  // applied after a first good frame
    int acquiresExpected;                          // in total, the good frame included
};

TEST(DesktopDuplicationFrameGet, FailsWithBitmapUnchangedAndNothingHeld) {
    // Each case takes one good frame first and then scripts the second call to fail; the good
    // frame's bitmap must survive untouched.
    const FakeFrame good{6, 4, 32, 8, kFormatB8G8R8A8, 11};
    const FakeFrame next{6, 4, 32, 8, kFormatB8G8R8A8, 12};
    const FakeFrame pointerOnly{6, 4, 32, 0, kFormatB8G8R8A8, 13};
    // acquiresExpected is 1 where the acquire itself times out or fails, since the fake counts
    // only successful acquires. It is 2 where the frame was acquired and must then be released.
    const std::vector<FailureCase> cases = {
        {"no new frame ready", [](FakeGraphicsApi&) {}, 1},
        {"pointer-only frame (no metadata)",
         [&](FakeGraphicsApi& f) { f.frames.push_back(pointerOnly); }, 2},
        {"display configuration changed",
         [&](FakeGraphicsApi& f) {
             f.frames.push_back(next);
             f.failAlways[Step::Acquire] = kGraphicsAccessLost;
         },
         1},
        {"resource is no 2-D texture",
         [&](FakeGraphicsApi& f) {
             f.frames.push_back(next);
             f.failAlways[Step::QueryTexture] = kGraphicsFail;
         },
         2},
        {"staging texture refused",
         [&](FakeGraphicsApi& f) {
             f.frames.push_back(next);
             // This is a failing result other than kGraphicsFail, to show that any failure code is
             // handled the same way.
             f.failAlways[Step::CreateTexture] = static_cast<GraphicsResult>(0x8007000Eu);
         },
         2},
        {"map refused",
         [&](FakeGraphicsApi& f) {
             f.frames.push_back(next);
             f.failAlways[Step::Map] = kGraphicsFail;
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h([&](FakeGraphicsApi& f) { f.frames.push_back(good); });
        ASSERT_TRUE(h.capture->takeFrame());
        const std::uint8_t* bits = h.capture->lastFrame()->constBits();
        c.script(*h.api);
        EXPECT_FALSE(h.capture->takeFrame());
        EXPECT_FALSE(h.capture->takeFrame());  // and it stays quiet when called again
        // The same buffer address shows that the failed calls never resized or replaced the
        // bitmap.
        EXPECT_EQ(h.capture->lastFrame()->constBits(), bits);
        expectFramePixels(*h.capture->lastFrame(), good, false);
        EXPECT_EQ(h.state->acquires, c.acquiresExpected);
        expectNothingHeld(*h.state);
        EXPECT_EQ(h.state->liveRefs, 3);
    }
}

TEST(DesktopDuplicationFrameGet, AcquiresAgainAfterACallThatFailedPastItsAcquire) {
    // The first call acquires the frame named first and then fails to make the staging texture.
    // Had that frame not been released, the fake would refuse the next acquire. Success here, with
    // the second frame's pixels, proves the release.
    const FakeFrame first{4, 4, 0, 8, kFormatB8G8R8A8, 21};
    const FakeFrame second{4, 4, 0, 8, kFormatB8G8R8A8, 22};
    Harness h([&](FakeGraphicsApi& f) {
        f.frames = {first, second};
        f.failOnce[Step::CreateTexture] = kGraphicsFail;
    });
    EXPECT_FALSE(h.capture->takeFrame());
    ASSERT_TRUE(h.capture->takeFrame());
    expectFramePixels(*h.capture->lastFrame(), second, false);
    EXPECT_EQ(h.state->acquires, 2);
    expectNothingHeld(*h.state);
}

TEST(DesktopDuplicationFrameGet, OutOfMemoryPropagatesWithEverythingReleased) {
    const FakeFrame small{4, 4, 0, 8, kFormatB8G8R8A8, 31};
    const FakeFrame large{64, 64, 0, 8, kFormatB8G8R8A8, 32};
    Harness h([&](FakeGraphicsApi& f) { f.frames = {small, large}; });
    ASSERT_TRUE(h.capture->takeFrame());
    // From the mapping on, the bitmap's new pixels are the only large allocation.
    h.api->afterMap = [] { failAllocationsFrom = 64 * 64 * 4; };
    // The threshold is set only once map has succeeded, so the exception escapes while a frame is
    // acquired and a texture is mapped, and the capture must still give both back.
    EXPECT_THROW(h.capture->takeFrame(), std::bad_alloc);
    // The threshold is a global, so it is restored at once; left lowered, it would break later
    // allocations in this and other tests.
    failAllocationsFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(h.state->acquires, 2);
    // The bitmap still holds the small frame, so the failed resize left it intact.
    expectFramePixels(*h.capture->lastFrame(), small, false);
    expectNothingHeld(*h.state);
    EXPECT_EQ(h.state->liveRefs, 3);
}

struct RotationCase {
    const char* name;
    OutputRotation rotation;
    int width, height;
    std::vector<std::string> rows;  // upright picture, one letter per pixel
};

// A rotated output delivers its picture as scanned out; the bitmap shows it upright.
TEST(DesktopDuplicationFrameGet, TurnsARotatedOutputUpright) {
    // The 3 x 2 frame "abc" / "def", as the output delivers it.
    const std::vector<RotationCase> cases = {
        {"identity", OutputRotation::Identity, 3, 2, {"abc", "def"}},
        {"unspecified", OutputRotation::Unspecified, 3, 2, {"abc", "def"}},
        {"90 degrees", OutputRotation::Rotate90, 2, 3, {"da", "eb", "fc"}},
        {"180 degrees", OutputRotation::Rotate180, 3, 2, {"fed", "cba"}},
        {"270 degrees", OutputRotation::Rotate270, 2, 3, {"cf", "be", "ad"}},
    };
    // The frame is 3 × 2, with a 20-byte row pitch and an X8 format, so the capture forces alpha.
    // letterOf compares a bitmap pixel with each source pixel plus forced alpha. It returns a for
    // (0,0) through f for (2,1), or '?' if none matches.
    const FakeFrame frame{3, 2, 20, 8, kFormatB8G8R8X8, 41};
    const auto letterOf = [&](std::uint32_t pixel) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                if ((patternPixel(frame.seed, x, y) | 0xFF000000u) == pixel)
                    return static_cast<char>('a' + y * 3 + x);
        return '?';
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h([&](FakeGraphicsApi& f) {
            f.rotation = c.rotation;
            f.frames.push_back(frame);
        });
        ASSERT_TRUE(h.capture->takeFrame());
        const Bitmap& bitmap = *h.capture->lastFrame();
        ASSERT_EQ(bitmap.width(), c.width);
        ASSERT_EQ(bitmap.height(), c.height);
        // Each row is rebuilt as letters. For 90 degrees, the first row must read "da": source
        // pixel (0,1) and then (0,0).
        for (int y = 0; y < c.height; ++y) {
            std::string row;
            for (int x = 0; x < c.width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, bitmap.constBits() + y * bitmap.pitch() + x * 4, 4);
                row += letterOf(pixel);
            }
            EXPECT_EQ(row, c.rows[y]) << "row " << y;
        }
        expectNothingHeld(*h.state);
    }
}

// Run under the sanitizers: a thousand lifetimes leave nothing behind.
TEST(DesktopDuplicationLifetime, ThousandCyclesLeaveNothingHeld) {
    // One state is shared by all thousand fakes, so its counters add up across lifetimes. Widths
    // vary from 16 to 22. Index 2, on every third pass, leaves the capture uncreated, and every
    // fifth fake refuses Map.
    const auto state = std::make_shared<FakeState>();
    for (int i = 0; i < 1000; ++i) {
        auto fake = std::make_unique<FakeGraphicsApi>(state);
        fake->frames.push_back(
            {16 + i % 7, 9, 0, 8, kFormatB8G8R8X8, static_cast<std::uint32_t>(i)});
        if (i % 5 == 0) fake->failAlways[Step::Map] = kGraphicsFail;
        DesktopDuplication capture(std::move(fake), i % 3, kNoSuchRect);
        // takeFrame runs only on created captures. Its result is ignored, since the scripted Map
        // failures make some calls fail on purpose.
        if (capture.isCreated()) capture.takeFrame();
    }
    EXPECT_EQ(state->liveRefs, 0);
    expectNothingHeld(*state);
}

}  // namespace
}  // namespace tessarin::testing
