#pragma once
// Records PCM from a wave-in device through a ring of sixteen buffers: fifteen queued
// with the driver, one held for readers. The driver reports each filled buffer to a hidden
// window, so such a recorder stays on the thread that made it; the held buffer stays
// untouched until the next one completes. Each completed buffer goes to the
// listeners, then to OnSample. A polled recorder is not woken for each buffer (its
// driver only notes the time, on a thread of its own): its owner calls Poll (once a
// tick), which hands over every buffer completed since, in order, the same way. A
// polled recorder may be handed between threads (see TCaptureSource): the listening
// chain opens and closes it on its sound thread and polls it on the tick's thread.

#include "audio/CaptureSource.h"
#include "audio/RecorderSettings.h"
#include "framework/MessageWindow.h"
#include "framework/SysUtils.h"

#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <memory>

class TRecorder : public TCaptureSource {
    KV_CLASS(TRecorder, TCaptureSource)
public:
    static constexpr int kBufferCount = 16;

    explicit TRecorder(TComponent* AOwner);
    // Stops and closes the device; the hidden window goes after.
    ~TRecorder() override;

    TWaveInDeviceID* Device() const { return FDevice.get(); }
    // Takes ownership of Value and destroys the current object.
    void SetDevice(TWaveInDeviceID* Value);
    TAudioLineParameters* Quality() const { return FQuality.get(); }
    void SetQuality(TAudioLineParameters* Value);
    // Frames per buffer. Setting it closes the device.
    int BufSize() const { return FBufSize; }
    void SetBufSize(int Value);
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    // Buffers are handed over by Poll instead of as each one completes. Setting it
    // closes the device.
    bool Polled() const { return FPolled; }
    void SetPolled(bool Value);
    // A polled recorder: tells the listeners of an opening, then hands over every
    // buffer completed since the last call, oldest first. Nothing when not polled.
    void Poll();
    // When the held buffer was completed by the driver, in seconds of the performance
    // counter (a polled recorder hands it over later); 0 when not known.
    double HeldCompletedAt() const { return FHeldCompletedAt; }
    TNotifyEvent OnSample;

    // Opens the device when it is closed, then records. A device that cannot open
    // raises EInOutError and is not tried again until Stop, Reset or Close.
    virtual void Start();
    virtual void Stop();
    virtual void Reset();
    // Resets and closes the device and frees the buffers; the held buffer is gone.
    void Close();
    // Recycles the completed buffer and holds it for readers; returns Frames().
    virtual int TakeBuffer();
    // The device handle, opening the device when there is none; null when opening is
    // blocked by an earlier failure.
    HWAVEIN WaveInHandle();
    void Open();
    bool IsOpen() const { return FHandle != nullptr; }

    virtual int DeviceCount() const;
    virtual bool QualitySupported();
    virtual bool FormatSupported(int Frequency, int Channels, int Bits);
    // The recording position in samples (opens the device when it is closed).
    unsigned SamplePos();

    // The held buffer: null, 0 and 0 until the first buffer completes and after Close.
    const std::uint8_t* Data() const { return FData; }
    unsigned BytesRecorded() const { return FBytesRecorded; }
    int Frames() const { return FFrames; }
    // Frame i of the held buffer mixed to one value (see MixedSample).
    int Sample(int i) const { return MixedSample(HeldBlock(), i); }

    int SampleRate() const override;
    int BlockFrames() const override { return FBufSize; }
    TSampleBlock HeldBlock() const override;

    // The system's text for a wave-in result code.
    static String ErrorText(MMRESULT Result);

private:
    void WndProc(TMessage& Message);
    // Takes the completed buffer and tells the listeners and OnSample.
    void Deliver();
    static void CALLBACK DriverCallback(
        HWAVEIN Handle, UINT Msg, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR Param2);
    void FreeBuffers();
    void Arm(int Index);
    TSampleFormat QualityFormat() const;

    std::unique_ptr<TWaveInDeviceID> FDevice;
    std::unique_ptr<TAudioLineParameters> FQuality;
    // Driver and auto-start messages; declared before the device state, so it outlives
    // the close in the destructor.
    TMessageWindow FWindow;
    int FBufSize = 256;
    bool FAutoStart = true;
    bool FPolled = false;
    // A polled recorder's opening, told at the next Poll.
    bool FOpenToTell = false;
    bool FDestroying = false;

    HWAVEIN FHandle = nullptr;
    bool FOpening = false;
    int FCurrent = 0;
    unsigned FBufferBytes = 0;
    std::unique_ptr<std::uint8_t[]> FBuffers;
    WAVEHDR FHeaders[kBufferCount] = {};
    // Performance-counter ticks at which the driver completed each buffer (written by
    // the driver's thread).
    std::atomic<long long> FCompletedAt[kBufferCount] = {};
    double FHeldCompletedAt = 0;
    TSampleFormat FOpenFormat;

    const std::uint8_t* FData = nullptr;
    unsigned FBytesRecorded = 0;
    int FFrames = 0;
};
