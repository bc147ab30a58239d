// Helpers for the audio tests that record real sound under the test environment.
#pragma once

#include "framework/Application.h"

#include <windows.h>

#include <cstdlib>
#include <functional>

// The tone the test script plays into the sound server (KV_TONE_HZ, 440 Hz if unset).
inline double ToneHz()
{
    const char* v = std::getenv("KV_TONE_HZ");
    return v ? std::atof(v) : 440.0;
}

// Runs the message loop for Ms milliseconds, so that recorded buffers come in.
inline void Pump(DWORD Ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < Ms) {
        Application->ProcessMessages();
        Sleep(1);
    }
}

// Runs the message loop until Done answers true, or for Ms milliseconds at most: the
// sound server of a busy machine may take a while to open a device.
inline void PumpUntil(DWORD Ms, const std::function<bool()>& Done)
{
    const DWORD start = GetTickCount();
    while (!Done() && GetTickCount() - start < Ms) {
        Application->ProcessMessages();
        Sleep(1);
    }
}
