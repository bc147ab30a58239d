#include "audio/SoundSystem.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

namespace {

template <class T> void ReleaseInterface(T*& Interface)
{
    if (Interface)
        Interface->Release();
    Interface = nullptr;
}

// What the computer plays, through the shared audio engine, read once a tick.
class TPlaybackSource : public TListenedSource {
public:
    explicit TPlaybackSource(std::function<void(TLoopbackCapture&)> Prepare)
        : FCapture(std::make_unique<TLoopbackCapture>(nullptr)), FPrepare(std::move(Prepare))
    {
        FCapture->SetPolled(true);
    }
    TCaptureSource& Capture() override { return *FCapture; }
    void Open() override
    {
        if (FPrepare)
            FPrepare(*FCapture);
        try {
            FCapture->Start();
        } catch (const EInOutError& E) {
            // A system that does not capture what it plays never will.
            if (E.ErrorCode == static_cast<int>(AUDCLNT_E_WRONG_ENDPOINT_TYPE))
                FNeverOffered = true;
            throw;
        }
    }
    void Close() override { FCapture->Close(); }
    void Poll() override { FCapture->Poll(); }
    std::string Ended() const override
    {
        if (FCapture->IsRunning())
            return {};
        const String failure = FCapture->Failure();
        return failure.empty() ? std::string("the playback capture ended") : ToUtf8(failure);
    }
    // Pointed at the recording device, it records like any other input.
    bool HearsOutput() const override { return FCapture->Loopback(); }
    bool NeverOffered() const override { return FNeverOffered; }

private:
    std::unique_ptr<TLoopbackCapture> FCapture;
    std::function<void(TLoopbackCapture&)> FPrepare;
    bool FNeverOffered = false;
};

// The wave-in recording device: 8-bit stereo at 11025 Hz in buffers of 128 frames
// (11.6 ms), so that a sound waits less for its buffer to fill.
class TRecordingSource : public TListenedSource {
public:
    TRecordingSource() : FRecorder(std::make_unique<TRecorder>(nullptr))
    {
        FRecorder->Quality()->SetChannels(2);
        FRecorder->SetAutoStart(false);
        FRecorder->SetPolled(true);
        FRecorder->SetBufSize(128);
    }
    TCaptureSource& Capture() override { return *FRecorder; }
    void Open() override
    {
        try {
            FRecorder->Start();
        } catch (...) {
            FRecorder->Close();
            throw;
        }
    }
    void Close() override { FRecorder->Close(); }
    void Poll() override { FRecorder->Poll(); }
    std::string Ended() const override
    {
        return FRecorder->IsOpen() ? std::string() : "the recording device closed";
    }
    bool HearsOutput() const override { return false; }
    bool NeverOffered() const override { return false; }

private:
    std::unique_ptr<TRecorder> FRecorder;
};

} // namespace

// Hears the engine's device notifications (on threads of the system's own) and only
// raises the news for the chain to read on its next Drain.
class TSoundSystem::TWatch : public IMMNotificationClient {
public:
    explicit TWatch(TDeviceNews& News) : FNews(News) { }

    // Registers with the engine; false without notifications (older systems, some
    // drivers), where the chain's timed retries remain.
    bool Start()
    {
        if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&FDevices))))
            FDevices = nullptr;
        FWatching = FDevices && SUCCEEDED(FDevices->RegisterEndpointNotificationCallback(this));
        return FWatching;
    }
    ~TWatch()
    {
        if (FWatching)
            FDevices->UnregisterEndpointNotificationCallback(this);
        ReleaseInterface(FDevices);
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override
    {
        if (!Object)
            return E_POINTER;
        if (IsEqualIID(Iid, IID_IUnknown) || IsEqualIID(Iid, __uuidof(IMMNotificationClient))) {
            *Object = static_cast<IMMNotificationClient*>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the system object, which unregisters it before it goes.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow Flow, ERole Role, LPCWSTR) override
    {
        // Each change comes once per role; the console role is the one we open.
        if (Role == eConsole && (Flow == eRender || Flow == eCapture)) {
            FNews.DefaultChanged[Flow == eRender ? 0 : 1] = true;
            FNews.DevicesChanged = true;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    HRESULT Changed()
    {
        FNews.DevicesChanged = true;
        return S_OK;
    }
    TDeviceNews& FNews;
    IMMDeviceEnumerator* FDevices = nullptr;
    bool FWatching = false;
};

TSoundSystem::TSoundSystem(std::function<void(TLoopbackCapture&)> Prepare) : FPrepare(std::move(Prepare))
{
}

TSoundSystem::~TSoundSystem() = default;

std::uint32_t TSoundSystem::Now()
{
    return GetTickCount();
}

std::unique_ptr<TListenedSource> TSoundSystem::MakeSource(bool Playback)
{
    if (Playback)
        return std::make_unique<TPlaybackSource>(FPrepare);
    return std::make_unique<TRecordingSource>();
}

void TSoundSystem::Begin(TDeviceNews& News)
{
    WarmAudioDrivers();
    FWatch = std::make_unique<TWatch>(News);
    FWatch->Start();
}

void TSoundSystem::End()
{
    FWatch.reset();
}
