/*
 * Implements the recorder's two settings objects: property tables that let values be set by name,
 * and setters that store a value and fire OnChange only when it differs from the current one. Both
 * Assign methods go through those setters, so a copy notifies just as single changes do.
 */
#include "audio/RecorderSettings.h"

KV_CLASS_IMPL(TWaveInDeviceID)
{
    return {IntProp<TWaveInDeviceID>(L"id", &TWaveInDeviceID::Setid),
        EventProp<TWaveInDeviceID>(L"OnChange", &TWaveInDeviceID::OnChange)};
}

void TWaveInDeviceID::Setid(int Value)
{
    if (Value == FId)
        return;
    // Stored before the event, so a handler that reads id() gets the new number.
    FId = Value;
    if (OnChange)
        OnChange(this);
}

void TWaveInDeviceID::Assign(TPersistent* Source)
{
    // A null Source or one of another class fails the cast and is left to the base class.
    if (auto* other = dynamic_cast<TWaveInDeviceID*>(Source)) {
        Setid(other->id());
        return;
    }
    TPersistent::Assign(Source);
}

KV_CLASS_IMPL(TAudioLineParameters)
{
    return {IntProp<TAudioLineParameters>(L"Channels", &TAudioLineParameters::SetChannels),
        IntProp<TAudioLineParameters>(L"Frequency", &TAudioLineParameters::SetFrequency),
        IntProp<TAudioLineParameters>(L"BitsPerSample", &TAudioLineParameters::SetBitsPerSample),
        EventProp<TAudioLineParameters>(L"OnChange", &TAudioLineParameters::OnChange)};
}

void TAudioLineParameters::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TAudioLineParameters::SetChannels(int Value)
{
    if (Value != FChannels) {
        FChannels = Value;
        Changed();
    }
}

void TAudioLineParameters::SetFrequency(int Value)
{
    if (Value != FFrequency) {
        FFrequency = Value;
        Changed();
    }
}

void TAudioLineParameters::SetBitsPerSample(int Value)
{
    if (Value != FBitsPerSample) {
        FBitsPerSample = Value;
        Changed();
    }
}

void TAudioLineParameters::Assign(TPersistent* Source)
{
    // Only another line description is copied; anything else is ignored.
    if (auto* other = dynamic_cast<TAudioLineParameters*>(Source)) {
        // Each setter notifies for itself: copying 2 channels, 22050 Hz and 16 bits over the
        // defaults fires OnChange three times, first while the rate is still 11025.
        SetChannels(other->Channels());
        SetFrequency(other->Frequency());
        SetBitsPerSample(other->BitsPerSample());
    }
}
