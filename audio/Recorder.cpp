#include "audio/Recorder.h"

#include "framework/Application.h"
#include "framework/SysUtils.h"

#include <new>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TRecorder::StaticClass()});
    return true;
}();

// A buffer larger than this comes from a damaged setting, not from a sound card.
constexpr long long kMaxBufferBytes = 16 << 20;

[[noreturn]] void RaiseWaveIn(const wchar_t* Call, MMRESULT Result)
{
    EInOutError e(String(Call) + L": " + TRecorder::ErrorText(Result));
    e.ErrorCode = static_cast<int>(Result);
    throw e;
}

WAVEFORMATEX PcmFormat(const TSampleFormat& f)
{
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<WORD>(f.Channels);
    w.nSamplesPerSec = static_cast<DWORD>(f.Frequency);
    w.nAvgBytesPerSec
        = static_cast<DWORD>(static_cast<long long>(f.Frequency) * f.Channels * f.BitsPerSample / 8);
    w.wBitsPerSample = static_cast<WORD>(f.BitsPerSample);
    w.nBlockAlign = static_cast<WORD>(f.Channels * f.BitsPerSample / 8);
    w.cbSize = 0;
    return w;
}

} // namespace

KV_CLASS_IMPL(TRecorder)
{
    return {ObjectProp<TRecorder>(L"Device", &TRecorder::Device),
        ObjectProp<TRecorder>(L"Quality", &TRecorder::Quality),
        IntProp<TRecorder>(L"BufSize", &TRecorder::SetBufSize),
        EventProp<TRecorder>(L"OnSample", &TRecorder::OnSample),
        BoolProp<TRecorder>(L"AutoStart", &TRecorder::SetAutoStart),
        BoolProp<TRecorder>(L"Polled", &TRecorder::SetPolled)};
}

TRecorder::TRecorder(TComponent* AOwner)
    : TCaptureSource(AOwner),
      FDevice(std::make_unique<TWaveInDeviceID>()),
      FQuality(std::make_unique<TAudioLineParameters>()),
      FWindow(TWndMethod(this, &TRecorder::WndProc), HiddenWindowParams())
{
    // Auto-start waits for the message loop, after the form resource has set
    // AutoStart and Quality.
    PostMessageW(FWindow.Handle(), WM_USER, 0, 0);
}

TRecorder::~TRecorder()
{
    FDestroying = true;
    if (FHandle)
        Stop();
    Close();
}

void TRecorder::SetDevice(TWaveInDeviceID* Value)
{
    if (Value && Value != FDevice.get())
        FDevice.reset(Value);
}

void TRecorder::SetQuality(TAudioLineParameters* Value)
{
    if (Value && Value != FQuality.get())
        FQuality.reset(Value);
}

void TRecorder::SetBufSize(int Value)
{
    FBufSize = Value;
    Close();
}

void TRecorder::SetPolled(bool Value)
{
    if (Value == FPolled)
        return;
    Close();
    FPolled = Value;
}

TSampleFormat TRecorder::QualityFormat() const
{
    return {FQuality->Channels(), FQuality->Frequency(), FQuality->BitsPerSample()};
}

String TRecorder::ErrorText(MMRESULT Result)
{
    wchar_t text[260] = {};
    switch (waveOutGetErrorTextW(Result, text, 260)) {
        case MMSYSERR_NOERROR:
            return text;
        case MMSYSERR_BADERRNUM:
            return L"MMERR_???";
        case MMSYSERR_NODRIVER:
            return L"No driver present";
        case MMSYSERR_NOMEM:
            return L"Unable to allocate or lock memory";
        default:
            text[259] = 0;
            return text;
    }
}

void TRecorder::FreeBuffers()
{
    // Readers must not keep pointing into memory that is about to go.
    FData = nullptr;
    FBytesRecorded = 0;
    FFrames = 0;
    FBuffers.reset();
    FBufferBytes = 0;
    for (WAVEHDR& h : FHeaders)
        h = WAVEHDR{};
    for (std::atomic<long long>& at : FCompletedAt)
        at.store(0);
    FHeldCompletedAt = 0;
}

void TRecorder::Open()
{
    if (FHandle || FOpening)
        return;
    FOpening = true;
    FreeBuffers();

    const TSampleFormat format = QualityFormat();
    const long long bytes = static_cast<long long>(format.Channels) * FBufSize * format.BitsPerSample / 8;
    if (bytes <= 0 || bytes > kMaxBufferBytes)
        RaiseWaveIn(L"waveInOpen", MMSYSERR_INVALPARAM);
    WAVEFORMATEX wfx = PcmFormat(format);
    const UINT id = static_cast<UINT>(FDevice->id());
    MMRESULT r = waveInOpen(nullptr, id, &wfx, 0, 0, WAVE_FORMAT_QUERY);
    if (r != MMSYSERR_NOERROR)
        RaiseWaveIn(L"waveInOpenQuery", r);

    FBufferBytes = static_cast<unsigned>(bytes);
    FBuffers.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(bytes) * kBufferCount]);
    if (!FBuffers) {
        FBufferBytes = 0;
        RaiseWaveIn(L"waveInOpen", MMSYSERR_NOMEM);
    }
    HWAVEIN handle = nullptr;
    // A polled recorder's driver calls back on its own thread, only to note the time.
    r = FPolled
        ? waveInOpen(&handle, id, &wfx, reinterpret_cast<DWORD_PTR>(&DriverCallback),
            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
        : waveInOpen(&handle, id, &wfx, reinterpret_cast<DWORD_PTR>(FWindow.Handle()), 0, CALLBACK_WINDOW);
    if (r != MMSYSERR_NOERROR) {
        FreeBuffers();
        RaiseWaveIn(L"waveInOpen", r);
    }
    FHandle = handle;
    FOpenFormat = format;
    FCurrent = 0;
    FOpenToTell = FPolled;
    // All buffers but one go to the driver; the last joins when the first one comes back.
    for (int i = 0; i < kBufferCount - 1; ++i)
        Arm(i);
}

void TRecorder::Arm(int Index)
{
    WAVEHDR& h = FHeaders[Index];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(FBuffers.get() + static_cast<size_t>(Index) * FBufferBytes);
    h.dwBufferLength = FBufferBytes;
    waveInPrepareHeader(FHandle, &h, sizeof h);
    waveInAddBuffer(FHandle, &h, sizeof h);
}

HWAVEIN TRecorder::WaveInHandle()
{
    if (!FHandle)
        Open();
    return FHandle;
}

void TRecorder::Start()
{
    CheckOwner("Start");
    // A device that was open keeps its ring position: the driver's queue goes on from
    // where it stopped. Open starts a fresh ring at 0.
    waveInStart(WaveInHandle());
}

void TRecorder::Stop()
{
    CheckOwner("Stop");
    if (FHandle)
        waveInStop(FHandle);
    FOpening = false;
}

void TRecorder::Reset()
{
    if (FHandle)
        waveInReset(FHandle);
    FOpening = false;
}

void TRecorder::Close()
{
    CheckOwner("Close");
    FOpening = false;
    FOpenToTell = false;
    if (FHandle) {
        // Reset returns every queued buffer; each must be unprepared before the
        // device closes and the memory goes.
        waveInReset(FHandle);
        for (WAVEHDR& h : FHeaders)
            if (h.dwFlags & WHDR_PREPARED)
                waveInUnprepareHeader(FHandle, &h, sizeof h);
        waveInClose(FHandle);
        FHandle = nullptr;
        FreeBuffers();
        // The window's recorder hears of the close by a message, which a recorder
        // being destroyed no longer takes.
        if (FPolled && !FDestroying)
            NotifyListeners(snClosed);
        return;
    }
    FreeBuffers();
}

int TRecorder::TakeBuffer()
{
    if (!FHandle || !(FHeaders[FCurrent].dwFlags & WHDR_DONE))
        return FFrames;
    const int b = FCurrent;
    FCurrent = (b + 1) % kBufferCount;
    const int c = (b + kBufferCount - 1) % kBufferCount;
    waveInUnprepareHeader(FHandle, &FHeaders[b], sizeof(WAVEHDR));
    Arm(c);
    FData = FBuffers.get() + static_cast<size_t>(b) * FBufferBytes;
    // A recorder told by messages takes each buffer as it completes.
    long long at = FCompletedAt[b].exchange(0);
    if (!at && !FPolled) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        at = now.QuadPart;
    }
    LARGE_INTEGER perSecond;
    QueryPerformanceFrequency(&perSecond);
    FHeldCompletedAt = at ? static_cast<double>(at) / static_cast<double>(perSecond.QuadPart) : 0;
    FBytesRecorded = std::min<unsigned>(FHeaders[b].dwBytesRecorded, FBufferBytes);
    FFrames = FramesInBytes(FBytesRecorded, FOpenFormat);
    CountBlock();
    return FFrames;
}

int TRecorder::SampleRate() const
{
    return FHandle ? FOpenFormat.Frequency : FQuality->Frequency();
}

TSampleBlock TRecorder::HeldBlock() const
{
    TSampleBlock b;
    b.Data = FData;
    b.Bytes = FBytesRecorded;
    b.Frames = FFrames;
    b.Format = FHandle ? FOpenFormat : QualityFormat();
    return b;
}

int TRecorder::DeviceCount() const
{
    return static_cast<int>(waveInGetNumDevs());
}

bool TRecorder::FormatSupported(int Frequency, int Channels, int Bits)
{
    WAVEFORMATEX wfx = PcmFormat({Channels, Frequency, Bits});
    return waveInOpen(nullptr, static_cast<UINT>(FDevice->id()), &wfx, 0, 0, WAVE_FORMAT_QUERY)
        == MMSYSERR_NOERROR;
}

bool TRecorder::QualitySupported()
{
    const TSampleFormat f = QualityFormat();
    return FormatSupported(f.Frequency, f.Channels, f.BitsPerSample);
}

unsigned TRecorder::SamplePos()
{
    HWAVEIN h = WaveInHandle();
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    if (!h || waveInGetPosition(h, &t, sizeof t) != MMSYSERR_NOERROR)
        return 0;
    return t.u.sample;
}

void TRecorder::Deliver()
{
    TakeBuffer();
    NotifyListeners(snData);
    if (OnSample)
        OnSample(this);
}

void CALLBACK TRecorder::DriverCallback(
    HWAVEIN Handle, UINT Msg, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR Param2)
{
    (void)Handle;
    (void)Param2;
    // Runs on the driver's thread, where little may be called: the time is noted, and
    // the owner's next Poll takes the buffer.
    if (Msg != WIM_DATA || !Instance || !Param1)
        return;
    auto* self = reinterpret_cast<TRecorder*>(Instance);
    const auto* header = reinterpret_cast<const WAVEHDR*>(Param1);
    const std::ptrdiff_t index = header - self->FHeaders;
    if (index < 0 || index >= kBufferCount)
        return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    self->FCompletedAt[index].store(now.QuadPart);
}

void TRecorder::Poll()
{
    CheckOwner("Poll");
    if (!FPolled || !FHandle)
        return;
    if (FOpenToTell) {
        FOpenToTell = false;
        NotifyListeners(snFormat);
    }
    // At most one round of the ring: buffers completing meanwhile wait for the next call.
    for (int n = 0; n < kBufferCount && FHandle && (FHeaders[FCurrent].dwFlags & WHDR_DONE); ++n)
        Deliver();
}

void TRecorder::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case MM_WIM_DATA:
            // Buffers handed back after Close, or by a device closed since, are stale.
            if (!FHandle || reinterpret_cast<HWAVEIN>(Message.WParam) != FHandle)
                return;
            Deliver();
            return;
        case MM_WIM_OPEN:
            NotifyListeners(snFormat);
            return;
        case MM_WIM_CLOSE:
            NotifyListeners(snClosed);
            return;
        case WM_USER:
            if (FAutoStart && !ComponentState().Contains(csDesigning)) {
                try {
                    Start();
                } catch (const EInOutError& E) {
                    Application->MessageBox(L"EInOutError " + E.Message(), L"Sonarel auto-start", MB_OK);
                } catch (const Exception& E) {
                    Application->MessageBox(L"Exception " + E.Message(), L"Sonarel auto-start", MB_OK);
                }
            }
            return;
        default:
            Message.Result = DefWindowProcW(FWindow.Handle(), Message.Msg, Message.WParam, Message.LParam);
    }
}
