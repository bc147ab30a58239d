#pragma once
// The system under the listening chain: the shared audio engine's capture of what the
// computer plays, the wave-in recorder, the engine's device notifications and the
// tick counter (see audio/ListeningSystem.h for who calls what on which thread).

#include "audio/ListeningSystem.h"
#include "audio/LoopbackCapture.h"
#include "audio/Recorder.h"

#include <functional>

class TSoundSystem : public TListeningSystem {
public:
    // Prepare is called on the sound thread just before each open of the playback
    // capture (the environment can point it at the recording device); unset: nothing.
    explicit TSoundSystem(std::function<void(TLoopbackCapture&)> Prepare = {});
    ~TSoundSystem() override;

    std::uint32_t Now() override;
    std::unique_ptr<TListenedSource> MakeSource(bool Playback) override;
    void Begin(TDeviceNews& News) override;
    void End() override;

private:
    class TWatch;
    std::function<void(TLoopbackCapture&)> FPrepare;
    std::unique_ptr<TWatch> FWatch;
};
