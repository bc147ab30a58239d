// A minute of the saver form running on its own timer, full screen: the GDI objects
// the frame and the renderer hold (the program's own counts, since the system's cannot
// be read under Wine) and the working set stay flat from start to end.
#include <doctest.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>

#include "app/Main.h"
#include "app/Saver.h"
#include "figures/Render.h"
#include "framework/Application.h"

namespace {

std::size_t WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

void RunFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
        Application->HandleMessage();
}

} // namespace

TEST_CASE("a minute of running keeps GDI objects and memory flat")
{
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    TSaverForm* form = nullptr;
    Application->CreateForm(TSaverForm::StaticClass(), form);
    REQUIRE(form);
    form->SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    form->Show();

    // Every tick through the form's own handler, counted and checked afterwards.
    int ticks = 0;
    long renderLeft = 0, frameMin = 1000, frameMax = 0;
    form->Timer1->OnTimer = [&](TObject* sender) {
        form->Timer1Timer(sender);
        ++ticks;
        renderLeft = std::max(renderLeft, body::RenderGdiObjectsAlive());
        frameMin = std::min(frameMin, TOffscreenFrame::ObjectsAlive());
        frameMax = std::max(frameMax, TOffscreenFrame::ObjectsAlive());
    };

    // Ten seconds to load the first figures and settle, then fifty more.
    RunFor(10000);
    const std::size_t settled = WorkingSet();
    const int ticksSettled = ticks;
    RunFor(50000);
    const std::size_t end = WorkingSet();
    MESSAGE("ticks: " << ticks << ", working set after 10 s: " << settled / 1024 << " KiB, after 60 s: "
                      << end / 1024 << " KiB, parade members: " << form->Parade().Members().size());

    // The timer ran all the while (30 ms: about 2000 ticks a minute; a loaded machine
    // gets fewer, but never a handful).
    CHECK(ticks - ticksSettled > 500);
    CHECK(renderLeft == 0);
    CHECK(frameMin == 2);
    CHECK(frameMax == 2);
    CHECK(end < settled + 2 * 1024 * 1024);

    form->Free();
    CHECK(TOffscreenFrame::ObjectsAlive() == 0);
    MainForm->Free();
    MainForm = nullptr;
}
