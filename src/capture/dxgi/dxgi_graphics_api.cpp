/*
 * Implements the capture's graphics operations with Direct3D 11 and DXGI desktop duplication.
 * Every interface is held in a ComRef, and each method first recovers the raw interface it expects
 * by dynamic type, answering E_INVALIDARG when the reference holds something else. createDevice
 * searches every adapter for the one showing the display and builds the device there, so
 * findOutput, which searches only the device's own adapter, can find the output. HRESULTs pass
 * straight through as GraphicsResult, and the shared constants are checked at compile time against
 * the Windows values they are cast to.
 */
#include "capture/dxgi/dxgi_graphics_api.h"

#include <d3d11.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

#include "capture/gdi/windows_monitors.h"
#include "capture/monitor_choice.h"

namespace tessarin {
namespace {

using Microsoft::WRL::ComPtr;

// The shared constants are cast straight to Windows types in createTexture2D, getDesc and
// duplicationRotation, so they must equal these values.
static_assert(kFormatB8G8R8A8 == DXGI_FORMAT_B8G8R8A8_UNORM);
static_assert(kFormatB8G8R8X8 == DXGI_FORMAT_B8G8R8X8_UNORM);
static_assert(kUsageStaging == D3D11_USAGE_STAGING);
static_assert(kCpuAccessRead == D3D11_CPU_ACCESS_READ);
static_assert(kCpuAccessWrite == D3D11_CPU_ACCESS_WRITE);
static_assert(static_cast<std::uint32_t>(OutputRotation::Rotate270) ==
              DXGI_MODE_ROTATION_ROTATE270);

// Enumerations stop here even if an adapter keeps answering with errors other than NOT_FOUND.
constexpr UINT kMaxOutputs = 64;

// One COM reference; releasing the GraphicsRef releases it.
template <class T>
struct ComRef : GraphicsRef {
    explicit ComRef(ComPtr<T> p) : ptr(std::move(p)) {}
    ComPtr<T> ptr;
};

template <class T>
GraphicsRefPtr wrap(ComPtr<T> ptr) {
    return std::make_unique<ComRef<T>>(std::move(ptr));
}

// Returns nullptr when the reference holds another interface type; the exact ComRef<T> must match,
// so an IDXGIAdapter1 held as such is not found as IDXGIAdapter.
template <class T>
T* com(GraphicsRef& ref) {
    auto* r = dynamic_cast<ComRef<T>*>(&ref);
    return r ? r->ptr.Get() : nullptr;
}

// Asks a held reference for another of its interfaces; the answer is held on success.
template <class From, class To>
GraphicsResult queryAs(GraphicsRef& ref, GraphicsRefPtr& out) {
    From* from = com<From>(ref);
    if (!from) return E_INVALIDARG;
    ComPtr<To> result;
    const HRESULT hr = from->QueryInterface(IID_PPV_ARGS(&result));
    // On failure out is left as it was, and the HRESULT is returned as is.
    if (SUCCEEDED(hr)) out = wrap(std::move(result));
    return hr;
}

// An adapter's outputs with what identifies them: the monitor handle and desktop rectangle.
struct OutputList {
    // Parallel lists: entries[i] describes outputs[i], so an index chosen among the entries picks
    // the output.
    std::vector<ComPtr<IDXGIOutput>> outputs;
    std::vector<OutputEntry> entries;
};

void addOutputs(IDXGIAdapter* adapter, int adapterNumber, OutputList& list) {
    ComPtr<IDXGIOutput> output;
    // Ends at the first NOT_FOUND or after kMaxOutputs indices; an index with no output or no
    // description is skipped, and the loop's Reset drops each reference before the next call.
    for (UINT i = 0; i < kMaxOutputs && adapter->EnumOutputs(i, &output) != DXGI_ERROR_NOT_FOUND;
         ++i, output.Reset()) {
        DXGI_OUTPUT_DESC desc{};
        if (!output || FAILED(output->GetDesc(&desc))) continue;
        const RECT& r = desc.DesktopCoordinates;
        // The entry records the handle, the rectangle, the adapter number and the output index; a
        // rectangle from (-1920,0) to (0,1080) becomes left -1920, top 0, width 1920, height 1080.
        list.entries.push_back({reinterpret_cast<std::uintptr_t>(desc.Monitor),
                                {r.left, r.top, r.right - r.left, r.bottom - r.top},
                                adapterNumber,
                                static_cast<int>(i)});
        list.outputs.push_back(std::move(output));
    }
}

// The adapter whose output shows the display when that is not the default adapter (adapter 0);
// else none, and the device goes on the default adapter. Every adapter is searched, as on
// hybrid-graphics laptops the built-in panel and the external monitors hang on different ones.
ComPtr<IDXGIAdapter1> otherAdapterShowing(const DisplayIdentity& display) {
    ComPtr<IDXGIFactory1> factory;
    if (FAILED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)))) return nullptr;
    std::vector<ComPtr<IDXGIAdapter1>> adapters;
    OutputList list;
    ComPtr<IDXGIAdapter1> adapter;
    // adapters is indexed by adapter number; resize leaves skipped numbers as null slots so that
    // adapters[number] lines up with each entry's adapter field.
    for (UINT i = 0; i < kMaxOutputs && factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND;
         ++i, adapter.Reset()) {
        if (!adapter) continue;
        addOutputs(adapter.Get(), static_cast<int>(i), list);
        adapters.resize(i + 1);
        adapters[i] = adapter;
    }
    const auto chosen = chooseOutput(list.entries, display);
    if (!chosen) return nullptr;
    const int number = list.entries[*chosen].adapter;
    // number is below adapters.size(), since only enumerated adapters add entries.
    return number == 0 ? nullptr : adapters[static_cast<std::size_t>(number)];
}

class DxgiGraphicsApi : public GraphicsApi {
  public:
    GraphicsResult createDevice(const DesktopRect& displayRect, GraphicsRefPtr& device,
                                GraphicsRefPtr& context, std::int32_t& featureLevel) override {
        // A display on another adapter needs a device on that adapter (which then has to be
        // given with the UNKNOWN driver type); otherwise a hardware device on the default one.
        // The output is found by handle or rectangle here; the index decides only on the
        // default adapter, where the device goes anyway.
        const ComPtr<IDXGIAdapter1> adapter =
            otherAdapterShowing(windowsDisplayIdentity(-1, displayRect));
        ComPtr<ID3D11Device> d;
        ComPtr<ID3D11DeviceContext> c;
        D3D_FEATURE_LEVEL level{};
        // SINGLETHREADED drops Direct3D's internal locking, so the device and context must be used
        // from one thread at a time.
        const HRESULT hr = D3D11CreateDevice(
            adapter.Get(), adapter ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE, nullptr,
            D3D11_CREATE_DEVICE_SINGLETHREADED, nullptr, 0, D3D11_SDK_VERSION, &d, &level, &c);
        if (FAILED(hr)) return hr;
        device = wrap(std::move(d));
        context = wrap(std::move(c));
        featureLevel = level;
        return S_OK;
    }

    GraphicsResult queryDxgiDevice(GraphicsRef& device, GraphicsRefPtr& dxgiDevice) override {
        return queryAs<ID3D11Device, IDXGIDevice>(device, dxgiDevice);
    }

    // The adapter is the DXGI device's parent, the one the device was created on.
    GraphicsResult getAdapter(GraphicsRef& dxgiDevice, GraphicsRefPtr& adapter) override {
        auto* d = com<IDXGIDevice>(dxgiDevice);
        if (!d) return E_INVALIDARG;
        ComPtr<IDXGIAdapter> result;
        const HRESULT hr = d->GetParent(IID_PPV_ARGS(&result));
        if (SUCCEEDED(hr)) adapter = wrap(std::move(result));
        return hr;
    }

    GraphicsResult findOutput(GraphicsRef& adapter, int index, const DesktopRect& displayRect,
                              GraphicsRefPtr& output) override {
        auto* a = com<IDXGIAdapter>(adapter);
        if (!a) return E_INVALIDARG;
        // The device's adapter is the one that shows the display (see createDevice), so its
        // outputs are searched as the default adapter's.
        OutputList list;
        addOutputs(a, 0, list);
        const auto chosen = chooseOutput(list.entries, windowsDisplayIdentity(index, displayRect));
        // With no matching output this fails with DXGI_ERROR_NOT_FOUND, which stops the capture's
        // construction.
        if (!chosen) return DXGI_ERROR_NOT_FOUND;
        // Moving the chosen output out leaves the rest of the list to be released on return.
        output = wrap(std::move(list.outputs[*chosen]));
        return S_OK;
    }

    GraphicsResult queryOutput1(GraphicsRef& output, GraphicsRefPtr& output1) override {
        return queryAs<IDXGIOutput, IDXGIOutput1>(output, output1);
    }

    GraphicsResult duplicateOutput(GraphicsRef& output1, GraphicsRef& device,
                                   GraphicsRefPtr& duplication) override {
        auto* o = com<IDXGIOutput1>(output1);
        auto* d = com<ID3D11Device>(device);
        if (!o || !d) return E_INVALIDARG;
        ComPtr<IDXGIOutputDuplication> result;
        const HRESULT hr = o->DuplicateOutput(d, &result);
        if (SUCCEEDED(hr)) duplication = wrap(std::move(result));
        return hr;
    }

    // The rotation from GetDesc is cast directly, its values pinned by the static_assert; a
    // reference that is not a duplication gives Identity.
    OutputRotation duplicationRotation(GraphicsRef& duplication) override {
        auto* d = com<IDXGIOutputDuplication>(duplication);
        if (!d) return OutputRotation::Identity;
        DXGI_OUTDUPL_DESC desc{};
        d->GetDesc(&desc);
        return static_cast<OutputRotation>(desc.Rotation);
    }

    // The capture passes timeout 0, so with no new frame DXGI answers DXGI_ERROR_WAIT_TIMEOUT at
    // once and takeFrame returns false; a success code is returned unchanged.
    GraphicsResult acquireNextFrame(GraphicsRef& duplication, std::uint32_t timeoutMs,
                                    FrameInfo& info, GraphicsRefPtr& resource) override {
        auto* d = com<IDXGIOutputDuplication>(duplication);
        if (!d) return E_INVALIDARG;
        DXGI_OUTDUPL_FRAME_INFO frame{};
        ComPtr<IDXGIResource> result;
        const HRESULT hr = d->AcquireNextFrame(timeoutMs, &frame, &result);
        if (FAILED(hr)) return hr;
        info.totalMetadataBufferSize = frame.TotalMetadataBufferSize;
        resource = wrap(std::move(result));
        return hr;
    }

    GraphicsResult queryTexture(GraphicsRef& resource, GraphicsRefPtr& texture) override {
        return queryAs<IDXGIResource, ID3D11Texture2D>(resource, texture);
    }

    // A reference that is not a texture gives a default description.
    TextureDesc getDesc(GraphicsRef& texture) override {
        TextureDesc desc;
        auto* t = com<ID3D11Texture2D>(texture);
        if (!t) return desc;
        D3D11_TEXTURE2D_DESC d{};
        t->GetDesc(&d);
        desc.width = d.Width;
        desc.height = d.Height;
        desc.mipLevels = d.MipLevels;
        desc.arraySize = d.ArraySize;
        desc.format = d.Format;
        desc.sampleCount = d.SampleDesc.Count;
        desc.sampleQuality = d.SampleDesc.Quality;
        desc.usage = d.Usage;
        desc.bindFlags = d.BindFlags;
        desc.cpuAccessFlags = d.CPUAccessFlags;
        desc.miscFlags = d.MiscFlags;
        return desc;
    }

    // Fields map one for one; the capture passes stagingDesc, which makes a staging texture with
    // CPU read and write access.
    GraphicsResult createTexture2D(GraphicsRef& device, const TextureDesc& desc,
                                   GraphicsRefPtr& texture) override {
        auto* d = com<ID3D11Device>(device);
        if (!d) return E_INVALIDARG;
        D3D11_TEXTURE2D_DESC t{};
        t.Width = desc.width;
        t.Height = desc.height;
        t.MipLevels = desc.mipLevels;
        t.ArraySize = desc.arraySize;
        t.Format = static_cast<DXGI_FORMAT>(desc.format);
        t.SampleDesc.Count = desc.sampleCount;
        t.SampleDesc.Quality = desc.sampleQuality;
        t.Usage = static_cast<D3D11_USAGE>(desc.usage);
        t.BindFlags = desc.bindFlags;
        t.CPUAccessFlags = desc.cpuAccessFlags;
        t.MiscFlags = desc.miscFlags;
        ComPtr<ID3D11Texture2D> result;
        const HRESULT hr = d->CreateTexture2D(&t, nullptr, &result);
        if (SUCCEEDED(hr)) texture = wrap(std::move(result));
        return hr;
    }

    // CopyResource returns nothing, so a failed copy goes unreported; a wrong reference type skips
    // the copy.
    void copyResource(GraphicsRef& context, GraphicsRef& destination,
                      GraphicsRef& source) override {
        auto* c = com<ID3D11DeviceContext>(context);
        auto* d = com<ID3D11Texture2D>(destination);
        auto* s = com<ID3D11Texture2D>(source);
        if (c && d && s) c->CopyResource(d, s);
    }

    // D3D11_MAP_READ_WRITE needs both CPU read and write access, which stagingDesc gives; RowPitch
    // may exceed width * 4 when rows are padded, and the capture's copy follows it.
    GraphicsResult map(GraphicsRef& context, GraphicsRef& texture, MappedTexture& mapped) override {
        auto* c = com<ID3D11DeviceContext>(context);
        auto* t = com<ID3D11Texture2D>(texture);
        if (!c || !t) return E_INVALIDARG;
        D3D11_MAPPED_SUBRESOURCE m{};
        const HRESULT hr = c->Map(t, 0, D3D11_MAP_READ_WRITE, 0, &m);
        if (FAILED(hr)) return hr;
        mapped.data = static_cast<const std::uint8_t*>(m.pData);
        mapped.rowPitch = m.RowPitch;
        return hr;
    }

    // Unmaps subresource 0, the one map mapped.
    void unmap(GraphicsRef& context, GraphicsRef& texture) override {
        auto* c = com<ID3D11DeviceContext>(context);
        auto* t = com<ID3D11Texture2D>(texture);
        if (c && t) c->Unmap(t, 0);
    }

    // DXGI allows one acquired frame at a time, so this must run before the next AcquireNextFrame;
    // the capture's HeldFrame calls it.
    GraphicsResult releaseFrame(GraphicsRef& duplication) override {
        auto* d = com<IDXGIOutputDuplication>(duplication);
        return d ? d->ReleaseFrame() : E_INVALIDARG;
    }
};

}  // namespace

// The only way to get a DxgiGraphicsApi, which is hidden in this file's anonymous namespace.
std::unique_ptr<GraphicsApi> makeDxgiGraphicsApi() {
    return std::make_unique<DxgiGraphicsApi>();
}

}  // namespace tessarin
