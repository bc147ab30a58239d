// The real saver form, full screen on its own timer, listening to the default recording
// source for a given time; it prints, on the performance counter's clock (the system's
// raw monotonic clock under Wine, so a native player can be compared with it):
//   captured T  a click's first sample was recorded at T: a recorded block holds a
//               sample louder than the background while the block before did not (T is
//               the block's completion less the frames recorded after that sample)
//   shown T     a frame copied to the window at T is posed with a band-4 level (where
//               the clicks' 1950 Hz lies) more than 0.2 above the frame before, while
//               music is heard: the limbs that band drives jump in that frame
//   listening T and end T  when it began to listen and when it stopped
//   hearing N   at the end: the frames drawn while music was heard, of all frames
// bench/saver/sound_to_frame.sh plays the clicks and matches the lines with them.
//   tools/wine-run build/windows/bench/saver/bench_saver_latency.exe seconds

#include "app/Main.h"
#include "app/Saver.h"
#include "bench/BenchClock.h"
#include "framework/Application.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kClickBand = 4;
// A click lifts its band by more than this from one frame to the next; the background
// alone moves it far less, however the normaliser has adapted to it.
constexpr double kSeenRise = 0.2;
// The background tone stays below this on the left channel; a click goes far above it.
constexpr int kLoud = 3000;

int LoudFrame(const TSampleBlock& b)
{
    for (int i = 0; i < b.Frames; ++i)
        if (std::abs(ChannelSample(b, 1, i)) > kLoud)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    Application->Initialize();
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    if (!MainForm)
        return 1;
    // No mode runs: the start message the control component posted is taken back.
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    TSaverForm* form = nullptr;
    Application->CreateForm(TSaverForm::StaticClass(), form);
    if (!form)
        return 1;
    form->SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    form->Show();

    // The form's recorder tells its listeners (the form among them) first, then OnSample.
    bool loudBefore = false;
    // The saver takes its buffers once a tick; the recorder notes when the driver
    // completed each.
    form->Listening()->Recorder()->OnSample = [&](TObject*) {
        const double completed = form->Listening()->Recorder()->HeldCompletedAt();
        const double now = completed > 0 ? completed : Now();
        const TSampleBlock b = form->Listening()->Recorder()->HeldBlock();
        const int f = LoudFrame(b);
        if (f >= 0 && !loudBefore && b.Format.Frequency > 0)
            std::printf("captured %.6f\n", now - static_cast<double>(b.Frames - f) / b.Format.Frequency);
        loudBefore = f >= 0;
    };
    double previous = 1;
    long frames = 0, hearing = 0;
    form->OnFrameShown = [&](TObject*) {
        const double now = Now();
        // While the left normaliser hears nothing, the levels are random.
        const bool heard = form->Listening()->Hearing();
        const double level = form->bandLevels[0][kClickBand];
        if (heard && level - previous > kSeenRise)
            std::printf("shown %.6f\n", now);
        previous = heard ? level : 1;
        ++frames;
        hearing += heard ? 1 : 0;
    };
    const double start = Now();
    std::printf("listening %.6f\n", start);
    std::printf("buffers %d %d\n", form->Listening()->Recorder()->BufSize(),
        form->Listening()->Recorder()->Quality()->Frequency());
    while (Now() - start < seconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application->ProcessMessages();
        std::fflush(stdout);
    }
    std::printf("end %.6f\nhearing %ld of %ld\n", Now(), hearing, frames);
    form->Free();
    MainForm->Free();
    MainForm = nullptr;
    return 0;
}
