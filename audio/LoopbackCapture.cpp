#include "audio/LoopbackCapture.h"

#include "framework/Application.h"
#include "framework/ComScope.h"

#include <audioclient.h>
#include <mmsystem.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TLoopbackCapture::StaticClass()});
    return true;
}();

// The engine keeps this much (in 100 ns units) for us between polls: far more than a
// busy message loop leaves between two timer ticks.
constexpr REFERENCE_TIME kBufferDuration = 2000000;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 10;

template <class T> class TComRef {
public:
    TComRef() = default;
    ~TComRef() { Reset(); }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    T** operator&()
    {
        Reset();
        return &FPtr;
    }
    T* operator->() const { return FPtr; }
    T* Get() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    void Reset()
    {
        if (FPtr)
            FPtr->Release();
        FPtr = nullptr;
    }

private:
    T* FPtr = nullptr;
};

struct TCoMem {
    void* Ptr = nullptr;
    ~TCoMem() { CoTaskMemFree(Ptr); }
};

} // namespace

String AudioResultText(long Result)
{
    struct TName {
        HRESULT Code;
        const wchar_t* Text;
    };
    static const TName names[] = {
        {AUDCLNT_E_NOT_INITIALIZED, L"AUDCLNT_E_NOT_INITIALIZED"},
        {AUDCLNT_E_WRONG_ENDPOINT_TYPE, L"AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
        {AUDCLNT_E_DEVICE_INVALIDATED, L"AUDCLNT_E_DEVICE_INVALIDATED"},
        {AUDCLNT_E_UNSUPPORTED_FORMAT, L"AUDCLNT_E_UNSUPPORTED_FORMAT"},
        {AUDCLNT_E_DEVICE_IN_USE, L"AUDCLNT_E_DEVICE_IN_USE"},
        {AUDCLNT_E_SERVICE_NOT_RUNNING, L"AUDCLNT_E_SERVICE_NOT_RUNNING"},
        {CO_E_NOTINITIALIZED, L"CO_E_NOTINITIALIZED"},
        {E_NOTFOUND, L"E_NOTFOUND"},
        {E_INVALIDARG, L"E_INVALIDARG"},
        {E_NOINTERFACE, L"E_NOINTERFACE"},
        {E_OUTOFMEMORY, L"E_OUTOFMEMORY"},
    };
    wchar_t hex[16];
    std::swprintf(hex, 16, L"0x%08lX", static_cast<unsigned long>(Result));
    for (const TName& n : names)
        if (n.Code == Result)
            return String(n.Text) + L" (" + hex + L")";
    return hex;
}

namespace {

[[noreturn]] void RaiseAudio(const wchar_t* Call, HRESULT Result)
{
    EInOutError e(String(Call) + L": " + AudioResultText(Result));
    e.ErrorCode = static_cast<int>(Result);
    throw e;
}

// The sub-formats of an extensible format: a format tag in the first field of a fixed
// GUID (kept here, so no GUID library is needed).
bool IsSubFormat(const GUID& Guid, WORD Tag)
{
    static const GUID base = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    GUID want = base;
    want.Data1 = Tag;
    return IsEqualGUID(Guid, want);
}

} // namespace

TMixFormat MixFormatOf(const WAVEFORMATEX& w)
{
    TMixFormat f;
    f.Channels = w.nChannels;
    f.Frequency = static_cast<int>(w.nSamplesPerSec);
    f.ContainerBits = w.wBitsPerSample;
    f.Kind = mskPcm;
    f.ChannelMask = 0;
    if (w.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        f.Kind = mskFloat;
    } else if (w.wFormatTag == WAVE_FORMAT_EXTENSIBLE && w.cbSize >= 22) {
        const auto& x = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(w);
        f.ChannelMask = x.dwChannelMask;
        if (IsSubFormat(x.SubFormat, WAVE_FORMAT_IEEE_FLOAT))
            f.Kind = mskFloat;
        else if (!IsSubFormat(x.SubFormat, WAVE_FORMAT_PCM))
            f.ContainerBits = 0; // not a layout the converter reads
    } else if (w.wFormatTag != WAVE_FORMAT_PCM) {
        f.ContainerBits = 0;
    }
    // Whole frames only: a block alignment that disagrees is not a layout we know.
    if (f.ContainerBits % 8 != 0 || w.nBlockAlign != f.Channels * f.ContainerBits / 8)
        f.ContainerBits = 0;
    return f;
}

// Declared in the order of release, last first: COM outlives the interfaces.
// The thread that opens a stream holds COM while it is open, so the stream works on a
// thread that had no COM, and its interfaces are released before COM can go whatever
// else the program does with COM meanwhile. A thread in the multithreaded apartment
// (the listening chain's sound thread) uses COM as it is.
struct TLoopbackCapture::TStream {
    TComScope Com{COINIT_APARTMENTTHREADED};
    TComRef<IAudioClient> Client;
    TComRef<IAudioCaptureClient> Capture;
    // The engine runs the stream (Start succeeded and no Stop since).
    bool Started = false;
};

KV_CLASS_IMPL(TLoopbackCapture)
{
    return {BoolProp<TLoopbackCapture>(L"Loopback", &TLoopbackCapture::SetLoopback),
        IntProp<TLoopbackCapture>(L"BufSize", &TLoopbackCapture::SetBufSize),
        BoolProp<TLoopbackCapture>(L"Polled", &TLoopbackCapture::SetPolled),
        EventProp<TLoopbackCapture>(L"OnSample", &TLoopbackCapture::OnSample)};
}

TLoopbackCapture::TLoopbackCapture(TComponent* AOwner)
    : TCaptureSource(AOwner), FWindow(TWndMethod(this, &TLoopbackCapture::WndProc), HiddenWindowParams())
{
}

TLoopbackCapture::~TLoopbackCapture()
{
    // The listeners may be going as well (with the same owner): none is told of this close.
    FDestroying = true;
    Close();
}

void TLoopbackCapture::SetBufSize(int Value)
{
    FBufSize = Value;
    Close();
}

void TLoopbackCapture::SetPolled(bool Value)
{
    CheckOwner("SetPolled");
    FPolled = Value;
    SetPollTimer(FRunning && !FPolled);
}

void TLoopbackCapture::SetPollTimer(bool On)
{
    // Only a source that is not polled sets the timer, and such a source stays with
    // the thread of its window; a polled one, whichever thread owns it, never touches
    // the window.
    if (On == FTimerOn)
        return;
    FTimerOn = On;
    if (On)
        SetTimer(FWindow.Handle(), kPollTimer, kPollMs, nullptr);
    else
        KillTimer(FWindow.Handle(), kPollTimer);
}

bool TLoopbackCapture::IsOpen() const
{
    return FStream != nullptr;
}

void WarmAudioDrivers()
{
    {
        const TComScope com(COINIT_APARTMENTTHREADED);
        TComRef<IMMDeviceEnumerator> devices;
        TComRef<IMMDevice> device;
        TComRef<IAudioClient> client;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices)))
            && SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)))
            device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    }
    // The wave-in recorder's drivers load on the first call into them.
    waveInGetNumDevs();
}

void TLoopbackCapture::Open()
{
    if (FStream)
        return;
    auto stream = std::make_unique<TStream>();
    TComRef<IMMDeviceEnumerator> devices;
    HRESULT r = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
        __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices));
    if (FAILED(r))
        RaiseAudio(L"CoCreateInstance(MMDeviceEnumerator)", r);
    TComRef<IMMDevice> device;
    r = devices->GetDefaultAudioEndpoint(FLoopback ? eRender : eCapture, eConsole, &device);
    if (FAILED(r))
        RaiseAudio(L"GetDefaultAudioEndpoint", r);
    r = device->Activate(
        __uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&stream->Client));
    if (FAILED(r))
        RaiseAudio(L"IMMDevice::Activate", r);

    TCoMem mix;
    r = stream->Client->GetMixFormat(reinterpret_cast<WAVEFORMATEX**>(&mix.Ptr));
    if (FAILED(r) || !mix.Ptr)
        RaiseAudio(L"IAudioClient::GetMixFormat", FAILED(r) ? r : E_POINTER);
    const auto* format = static_cast<const WAVEFORMATEX*>(mix.Ptr);
    if (!FBlocks.Reset(MixFormatOf(*format), FBufSize))
        RaiseAudio(L"IAudioClient::GetMixFormat", AUDCLNT_E_UNSUPPORTED_FORMAT);

    r = stream->Client->Initialize(AUDCLNT_SHAREMODE_SHARED, FLoopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0,
        kBufferDuration, 0, format, nullptr);
    if (FAILED(r))
        RaiseAudio(L"IAudioClient::Initialize", r);
    r = stream->Client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&stream->Capture));
    if (FAILED(r))
        RaiseAudio(L"IAudioClient::GetService", r);
    FStream = std::move(stream);
    NotifyListeners(snFormat);
}

void TLoopbackCapture::Start()
{
    CheckOwner("Start");
    if (FRunning)
        return;
    // A stream that ended by itself is let go first; Start opens a new one.
    if (FEnded)
        Close();
    try {
        Open();
        const HRESULT r = FStream->Client->Start();
        if (FAILED(r))
            RaiseAudio(L"IAudioClient::Start", r);
        FStream->Started = true;
    } catch (...) {
        Close();
        throw;
    }
    FRunning = true;
    FLastInput = GetTickCount();
    FFailure = String();
    SetPollTimer(!FPolled);
}

void TLoopbackCapture::Stop()
{
    CheckOwner("Stop");
    if (!FRunning)
        return;
    SetPollTimer(false);
    FStream->Client->Stop();
    FStream->Started = false;
    FRunning = false;
}

void TLoopbackCapture::Close()
{
    CheckOwner("Close");
    ++FGeneration;
    FFailure = String();
    const bool told = FStream == nullptr || FEnded;
    SetPollTimer(false);
    if (FStream && FStream->Started)
        FStream->Client->Stop();
    FRunning = false;
    FEnded = false;
    FStream.reset();
    // Readers must not keep reading a block of a stream that has gone.
    FBlocks.Clear();
    if (!told && !FDestroying)
        NotifyListeners(snClosed);
}

void TLoopbackCapture::End(const String& Why)
{
    // The interfaces stay until Close: the engine wants them stopped and released on
    // the thread that obtained them, which need not be the one that polls.
    ++FGeneration;
    SetPollTimer(false);
    FRunning = false;
    FEnded = true;
    FBlocks.Clear();
    NotifyListeners(snClosed);
    FFailure = Why;
}

void TLoopbackCapture::Deliver()
{
    CountBlock();
    NotifyListeners(snData);
    if (OnSample)
        OnSample(this);
}

bool TLoopbackCapture::Feed(const std::uint8_t* Data, int Frames)
{
    const unsigned generation = FGeneration;
    const int frameBytes = FBlocks.Input().Channels * FBlocks.Input().ContainerBits / 8;
    while (Frames > 0) {
        bool completed = false;
        const int used = FBlocks.Append(Data, Frames, completed);
        if (used <= 0)
            break;
        Frames -= used;
        if (Data)
            Data += static_cast<size_t>(used) * frameBytes;
        if (completed) {
            Deliver();
            if (generation != FGeneration || !FRunning)
                return false;
        }
    }
    return true;
}

void TLoopbackCapture::Poll()
{
    CheckOwner("Poll");
    if (!FRunning || FPolling)
        return;
    FPolling = true;
    const unsigned generation = FGeneration;
    const int frameBytes = FBlocks.Input().Channels * FBlocks.Input().ContainerBits / 8;
    HRESULT failure = S_OK;
    const wchar_t* failed = nullptr;
    bool heard = false;
    for (;;) {
        UINT32 next = 0;
        HRESULT r = FStream->Capture->GetNextPacketSize(&next);
        if (FAILED(r)) {
            failure = r;
            failed = L"IAudioCaptureClient::GetNextPacketSize";
            break;
        }
        if (next == 0)
            break;
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        r = FStream->Capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(r)) {
            failure = r;
            failed = L"IAudioCaptureClient::GetBuffer";
            break;
        }
        if (r == AUDCLNT_S_BUFFER_EMPTY)
            break;
        // The packet is copied and handed back before any listener runs, so a listener
        // may stop or close the source safely.
        const bool silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) || !data;
        if (!silent)
            FPacket.assign(data, data + static_cast<size_t>(frames) * frameBytes);
        FStream->Capture->ReleaseBuffer(frames);
        heard = true;
        // The engine dropped something before this packet: what the filters hold
        // belongs to sound that no longer joins on.
        if (flags & AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY)
            FBlocks.Discontinuity();
        // A listener that stopped or closed the stream hears no more of it.
        if (!Feed(silent ? nullptr : FPacket.data(), static_cast<int>(frames)))
            break;
    }
    if (generation == FGeneration && FRunning) {
        const DWORD now = GetTickCount();
        const std::uint32_t fill = SilenceFillMs(heard, FLoopback, failure != S_OK, now - FLastInput);
        if (heard || !FLoopback || fill > 0)
            FLastInput = now;
        if (fill > 0)
            Feed(nullptr, static_cast<int>(static_cast<long long>(fill) * FBlocks.Input().Frequency / 1000));
    }
    FPolling = false;
    if (failure != S_OK && generation == FGeneration) {
        // The device went away (unplugged, the engine restarted, another default
        // chosen): the stream is over. The owner closes it and opens it again, on the
        // new default.
        End(String(failed) + L": " + AudioResultText(failure));
    }
}

void TLoopbackCapture::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == kPollTimer) {
        Poll();
        return;
    }
    Message.Result = DefWindowProcW(FWindow.Handle(), Message.Msg, Message.WParam, Message.LParam);
}

void PreparePlaybackCapture(TLoopbackCapture& Capture)
{
    const char* source = std::getenv("KELVARIN_PLAYBACK_SOURCE");
    Capture.SetLoopback(!source || std::strcmp(source, "recording") != 0);
}
