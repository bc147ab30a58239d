#include "app/Saver.h"

#include <float.h>
#include <windows.h>

#include <psapi.h>
#include <wtsapi32.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

#include <cstdio>
#include <ctime>

#include "app/Main.h"
#include "app/ParadeDraw.h"
#include "app/ProcessHandles.h"
#include "figures/Catalogue.h"
#include "figures/Render.h"
#include "framework/Application.h"
#include "framework/Reentry.h"
#include "saverlib/core/ScrDebug.h"

KV_CLASS_IMPL(TSaverForm)
{
    return {MethodDecl<TSaverForm>(L"Timer1Timer", &TSaverForm::Timer1Timer)};
}

namespace {

// Registered before the entry function runs, so the control component can create
// the form by its class name.
const bool gRegistered = [] {
    RegisterClasses({TSaverForm::StaticClass()});
    return true;
}();

// The listening setting, read afresh each time it is consulted (on without the main
// data module).
bool ListeningEnabled()
{
    return !MainForm || !MainForm->EnableListening || MainForm->EnableListening->GetValue();
}

// The listening source setting, read afresh (what the computer plays without the
// main data module).
bool HearPlayback()
{
    return !MainForm || MainForm->HearPlayback();
}

// The monitors setting, read afresh (every monitor without the main data module).
bool EveryMonitor()
{
    return !MainForm || MainForm->EveryMonitor();
}

// The drawing setting, read afresh (smooth without the main data module).
bool SmoothDrawing()
{
    return !MainForm || MainForm->SmoothDrawing();
}

// The console display's power state (off, on, dimmed), as power-setting
// notifications name it.
constexpr GUID kConsoleDisplayState
    = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// Resources go to the trace every few seconds (read by tools/soak.sh).
constexpr std::uint32_t kResourceTraceMs = 5000;

TListeningSettings ListeningSettings()
{
    TListeningSettings settings;
    settings.Enabled = ListeningEnabled;
    settings.HearPlayback = HearPlayback;
    settings.PreparePlayback = PreparePlaybackCapture;
    settings.Trace = [](TListeningTrace Kind, const std::string& Text) {
        ScrDebug(Kind == ltLevels ? tlAll : Kind == ltStep ? tlMsg : tlErr, Text);
    };
    return settings;
}

} // namespace

std::string SaverFigureFolder()
{
    // The main data module has already put the editor's folder in place of an unset one.
    if (MainForm && MainForm->StickDir)
        return ToUtf8(MainForm->StickDir->GetValue());
    return body::DefaultFigureFolder();
}

TSaverForm::TSaverForm(TComponent* AOwner) : TScrForm(AOwner)
{
    MakeShow(SystemShowDeps());
}

TSaverForm::TSaverForm(TComponent* AOwner, TSaverShowDeps Deps) : TScrForm(AOwner)
{
    MakeShow(std::move(Deps));
}

TSaverShowDeps TSaverForm::SystemShowDeps()
{
    TSaverShowDeps deps;
    deps.Folder = SaverFigureFolder();
    if (MainForm)
        deps.LeftOut = MainForm->LeftOutFigures();
    deps.EveryMonitor = EveryMonitor;
    deps.Smooth = SmoothDrawing;
    deps.Seed = static_cast<std::uint32_t>(std::time(nullptr));
    return deps;
}

void TSaverForm::MakeShow(TSaverShowDeps Deps)
{
    // Odd figures give infinities or NaNs, never a floating-point fault.
    _controlfp(_MCW_EM, _MCW_EM);
    std::srand(Deps.Seed);

    FListening = new TListening(this, ListeningSettings());
    if (!Deps.Sound.Fill) {
        Deps.Sound.RefillNow = [this] { FListening->RefillNow(); };
        Deps.Sound.Drain = [this] { FListening->Drain(); };
        Deps.Sound.Fill
            = [this](std::uint32_t Now, body::TBandLevels& Levels) { FListening->Fill(Now, Levels); };
    }
    FShow = std::make_unique<TSaverShow>(std::move(Deps), bandLevels);
    MarkStart(ssSaverFormMade);
}

TSaverForm::~TSaverForm()
{
    // A folder scan still running is stopped first: it must not keep the saver on
    // screen after the user came back.
    FShow.reset();
    // The timer goes with the form's components, after this; no tick may come in between.
    if (Timer1)
        Timer1->SetEnabled(false);
    // The base form destroys the window later, past this class's DestroyWnd.
    UnwatchPowerAndSession();
}

void TSaverForm::Timer1Timer(TObject* Sender)
{
    (void)Sender;
    Tick(GetTickCount());
}

void TSaverForm::Tick(std::uint32_t Now)
{
    // A modal loop inside a tick would run the next tick within this one, which could
    // replace the stages this one is still walking.
    const TReentryGuard guard(FTicking);
    if (!guard.Entered())
        return;
    // Nothing is drawn while the display sleeps.
    if (FResting)
        return;
    MarkStart(ssFirstTick);
    HDC window = HandleAllocated() ? WindowDC() : nullptr;
    const TShowTick shown
        = FShow->Tick(Now, ClientToScreen(POINT{0, 0}), ClientWidth(), ClientHeight(), window);
    if (!shown.Drawn)
        return;
    if (shown.Moved && HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE); // the black outside follows the new areas
    if (window) {
        if (OnFrameShown)
            OnFrameShown(this);
        if (!FFirstFrameShown) {
            FFirstFrameShown = true;
            const unsigned long age = ProcessAgeMs();
            if (const std::string stages = StartStagesText(); !stages.empty())
                ScrDebugMsg(stages);
            ScrDebugMsg("First frame: " + std::to_string(age) + " ms after the process started");
            // Opening the sound devices takes longer than a frame, so it waits for the
            // first one; the first frames dance on random levels either way. The
            // miniature in the display settings lives in a window of another process,
            // whose input waits for ours: it opens no sound device at all, and so never
            // holds that dialog up while one opens or closes.
            if (Mode() == smSPMain || Mode() == smSPConfig)
                ScrDebugMsg("Listening: off in the preview");
            else
                FListening->Start();
            WatchPowerAndSession();
        }
    }
    TraceResources(Now);
}

void TSaverForm::TraceResources(std::uint32_t Now)
{
    if (FLastTick != 0) {
        const std::uint32_t interval = Timer1 ? Timer1->Interval() : 30;
        const std::uint32_t gap = Now - FLastTick;
        const std::uint32_t late = gap > interval ? gap - interval : 0;
        FLatest = std::max(FLatest, late);
        FLateTicks += late > interval / 3 ? 1 : 0;
        ++FTicks;
    }
    FLastTick = Now;
    if (FLastResourceTrace == 0)
        FLastResourceTrace = Now;
    if (Now - FLastResourceTrace < kResourceTraceMs)
        return;
    FLastResourceTrace = Now;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    // The process's own processor time since the last trace: late ticks with little of
    // it mean the machine was busy with others, not that a tick took long.
    const unsigned long cpu = ProcessCpuMs();
    const unsigned long cpuSince = cpu - FLastCpuMs;
    FLastCpuMs = cpu;
    char text[240];
    std::snprintf(text, sizeof text,
        "Resources: frame GDI objects %ld, renderer GDI objects %ld, handles %ld, working set %lu KiB, "
        "ticks %lu, late ticks %lu, latest tick %lu ms late, processor %lu ms",
        TOffscreenFrame::ObjectsAlive(), body::RenderGdiObjectsAlive(), ProcessHandleCount(),
        static_cast<unsigned long>(memory.WorkingSetSize / 1024), static_cast<unsigned long>(FTicks),
        static_cast<unsigned long>(FLateTicks), static_cast<unsigned long>(FLatest), cpuSince);
    ScrDebugAll(text);
    FTicks = FLateTicks = FLatest = 0;
}

void TSaverForm::CreateParams(TCreateParams& Params)
{
    inherited::CreateParams(Params);
    Params.ClassStyle |= CS_OWNDC;
}

void TSaverForm::DestroyWnd()
{
    UnwatchPowerAndSession();
    // The window's own context is destroyed with it.
    FWindowDC = nullptr;
    FWindowDCOf = nullptr;
    inherited::DestroyWnd();
}

HDC TSaverForm::WindowDC()
{
    if (!HandleAllocated())
        return nullptr;
    if (FWindowDCOf != Handle() || !FWindowDC) {
        FWindowDC = GetDC(Handle());
        FWindowDCOf = FWindowDC ? Handle() : nullptr;
    }
    return FWindowDC;
}

void TSaverForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_DISPLAYCHANGE:
            // The moves that follow a display change are swallowed by the base form,
            // which must see the change first.
            FShow->MonitorsChanged();
            ScrDebugMsg("Display: changed to " + std::to_string(LOWORD(Message.LParam)) + " x "
                + std::to_string(HIWORD(Message.LParam)));
            inherited::WndProc(Message);
            CoverVirtualScreen();
            return;
        case WM_POWERBROADCAST:
            if (Message.WParam == PBT_POWERSETTINGCHANGE && Message.LParam) {
                const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(Message.LParam);
                if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState)
                    && setting->DataLength >= sizeof(DWORD)) {
                    DWORD state;
                    std::memcpy(&state, setting->Data, sizeof state);
                    // Dimmed (2) still shows the parade.
                    Rest(rrDisplayOff, state == 0);
                }
            } else if (Message.WParam == PBT_APMSUSPEND) {
                Rest(rrSuspended, true);
            } else if (Message.WParam == PBT_APMRESUMESUSPEND || Message.WParam == PBT_APMRESUMEAUTOMATIC) {
                Rest(rrSuspended, false);
            }
            Message.Result = TRUE;
            return;
        case WM_WTSSESSION_CHANGE:
            if (Message.WParam == WTS_SESSION_LOCK || Message.WParam == WTS_CONSOLE_DISCONNECT)
                Rest(rrSessionAway, true);
            else if (Message.WParam == WTS_SESSION_UNLOCK || Message.WParam == WTS_CONSOLE_CONNECT)
                Rest(rrSessionAway, false);
            break;
        case WM_ERASEBKGND:
            // Painting covers the whole window: the stages and the black around them.
            if (!FShow->Stages().empty()) {
                Message.Result = 1;
                return;
            }
            break;
        case WM_PAINT:
            if (!FShow->Stages().empty()) {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(Handle(), &paint);
                FShow->Paint(dc, ClientWidth(), ClientHeight());
                EndPaint(Handle(), &paint);
                Message.Result = 0;
                return;
            }
            break;
        default:
            break;
    }
    inherited::WndProc(Message);
}

void TSaverForm::CoverVirtualScreen()
{
    // Only the full-screen form spans the monitors; a preview or a window keeps its place.
    if (Mode() != smSFull || BorderStyle() != bsNone || !HandleAllocated())
        return;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0)
        return;
    ScrDebugMsg("Display: the window covers " + std::to_string(width) + " x " + std::to_string(height)
        + " at " + std::to_string(left) + ", " + std::to_string(top));
    SetBounds(left, top, width, height);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TSaverForm::Rest(unsigned Reason, bool On)
{
    const unsigned before = FResting;
    FResting = On ? (FResting | Reason) : (FResting & ~Reason);
    if ((before != 0) == (FResting != 0))
        return;
    if (FResting) {
        ScrDebugMsg("Display: asleep, the parade rests");
        FTimerOnWake = Timer1 && Timer1->Enabled();
        if (Timer1)
            Timer1->SetEnabled(false);
        // The device is free for others while nobody watches.
        FListenOnWake = FFirstFrameShown;
        FListening->Stop();
        return;
    }
    // The parades go on from where they stood, as if no time had passed, and the whole
    // window is drawn afresh.
    FShow->Resume(GetTickCount());
    FLastTick = 0; // the rest is no late tick
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE);
    if (FListenOnWake)
        FListening->Start();
    if (Timer1 && FTimerOnWake)
        Timer1->SetEnabled(true);
    ScrDebugMsg("Display: awake, the parade goes on");
}

void TSaverForm::WatchPowerAndSession()
{
    if (!HandleAllocated() || FWatched == Handle())
        return;
    UnwatchPowerAndSession();
    FWatched = Handle();
    FDisplayNotify
        = RegisterPowerSettingNotification(Handle(), &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    // The session library is not needed for the start; it loads after the first frame.
    if (!FSessionLibrary)
        FSessionLibrary.Reset(LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (auto watch = FSessionLibrary.ProcAs<BOOL(WINAPI*)(HWND, DWORD)>("WTSRegisterSessionNotification"))
        watch(Handle(), NOTIFY_FOR_THIS_SESSION);
}

void TSaverForm::UnwatchPowerAndSession()
{
    if (FDisplayNotify) {
        UnregisterPowerSettingNotification(FDisplayNotify);
        FDisplayNotify = nullptr;
    }
    if (FWatched) {
        if (auto unwatch = FSessionLibrary.ProcAs<BOOL(WINAPI*)(HWND)>("WTSUnRegisterSessionNotification"))
            unwatch(FWatched);
        FWatched = nullptr;
    }
}
