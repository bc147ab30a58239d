#pragma once
// The recorder's device number and sample format, set in place from form resources
// (Quality.Channels = 2). A change takes effect the next time the device opens.

#include "framework/Component.h"

class TWaveInDeviceID : public TPersistent {
    KV_CLASS(TWaveInDeviceID, TPersistent)
public:
    TWaveInDeviceID() = default;
    // -1 is the wave mapper: the system's default recording device.
    int id() const { return FId; }
    void Setid(int Value);
    TNotifyEvent OnChange;
    void Assign(TPersistent* Source) override;

private:
    int FId = -1;
};

class TAudioLineParameters : public TPersistent {
    KV_CLASS(TAudioLineParameters, TPersistent)
public:
    TAudioLineParameters() = default;
    int Channels() const { return FChannels; }
    void SetChannels(int Value);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value);
    int BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(int Value);
    TNotifyEvent OnChange;
    void Assign(TPersistent* Source) override;

private:
    void Changed();
    int FChannels = 1;
    int FFrequency = 11025;
    int FBitsPerSample = 8;
};
