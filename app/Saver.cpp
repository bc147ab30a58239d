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
#include "framework/BackgroundJob.h"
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

std::vector<body::TPre> BuiltinCatalogue()
{
    std::vector<body::TPre> entries;
    const int count = body::BuiltinFigureCount();
    for (int n = 1; n <= count; ++n) {
        char source[16];
        std::snprintf(source, sizeof source, "*%d", n);
        entries.push_back({source, body::BuiltinFigureTitle(n)});
    }
    return entries;
}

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

// The console display's power state (off, on, dimmed), as power-setting
// notifications name it.
constexpr GUID kConsoleDisplayState
    = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// How long the constructor waits for a folder scan before leaving it to finish beside
// the first frames.
constexpr int kScanGraceMs = 20;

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

std::function<std::vector<body::TPre>(const std::string& Folder, const std::atomic<bool>& Stop)>
    gSaverCatalogueScan
    = [](const std::string& Folder, const std::atomic<bool>& Stop) { return SaverCatalogue(Folder, &Stop); };

std::function<bool(std::unique_ptr<body::TBody>& Figure, const std::string& Source, char* Err)>
    gSaverFigureLoad = body::LoadFigureSource;

std::vector<body::TPre> SaverCatalogue(const std::string& Folder, const std::atomic<bool>* Stop)
{
    // An empty folder text would scan the whole drive before the first frame.
    if (Folder.empty())
        return BuiltinCatalogue();
    std::vector<body::TPre> catalogue;
    body::ListFigures(catalogue, Folder, Stop);
    return catalogue;
}

TSaverForm::TSaverForm(TComponent* AOwner) : TScrForm(AOwner), FFigures(gSaverFigureLoad, true, FSeed)
{
    // Odd figures give infinities or NaNs, never a floating-point fault.
    _controlfp(_MCW_EM, _MCW_EM);
    // The figure cache's loading thread seeds its own sequence with the same seed.
    std::srand(FSeed);
    FRandom.seed(FSeed);

    FListening = new TListening(this, ListeningSettings());
    // Should every entry fail to load, the built-in figures dance instead.
    FFigures.SetFallback(BuiltinCatalogue());
    FFigures.SetOnDropped([](const std::string& source, const char* err) {
        ScrDebugMsg("Figures: '" + source + "' cannot be loaded and is left out: " + err);
    });
    FFolder = SaverFigureFolder();
    FScanStarted = GetTickCount();
    if (FFolder.empty()) {
        AssignCatalogue(BuiltinCatalogue(), FScanStarted);
        MarkStart(ssSaverFormMade);
        return;
    }
    // A folder of thousands of files takes a good part of a second to list; the window
    // shows black meanwhile instead of waiting for it, and the parade starts once the
    // list is in, as it would have started after a scan done here. A quick scan (a
    // missing or small folder) is in before the constructor returns.
    FScan = TBackgroundJob<std::vector<body::TPre>>(
        [scan = gSaverCatalogueScan, folder = FFolder](
            const std::atomic<bool>& Stop) { return scan(folder, Stop); });
    TakeCatalogue(false);
    if (!CatalogueReady() && FScan.WaitFor(std::chrono::milliseconds(kScanGraceMs)))
        TakeCatalogue(true);
    MarkStart(ssSaverFormMade);
}

bool TSaverForm::TakeCatalogue(bool Wait)
{
    if (!FScan.Valid())
        return true;
    if (!Wait && !FScan.WaitFor(std::chrono::milliseconds(0)))
        return false;
    std::vector<body::TPre> catalogue;
    try {
        catalogue = FScan.Take();
    } catch (const std::exception& E) {
        // Nothing listed: the built-in figures, as for a folder without figures.
        ScrDebugErr(std::string("Figures: the folder cannot be listed: ") + E.what());
        catalogue = BuiltinCatalogue();
    }
    AssignCatalogue(std::move(catalogue), FScanStarted);
    return true;
}

void TSaverForm::AwaitCatalogue()
{
    TakeCatalogue(true);
    FFigures.AwaitLoads(std::chrono::seconds(10));
    FFigures.Prepare([this] { return Random31(); });
}

void TSaverForm::AssignCatalogue(std::vector<body::TPre> Catalogue, std::uint32_t Started)
{
    ScrDebugMsg(
        "Figures: " + std::to_string(Catalogue.size()) + " in the catalogue, folder '" + FFolder + "'");
    ScrDebugMsg("Figures: listed in " + std::to_string(GetTickCount() - Started) + " ms");
    FFigures.Assign(std::move(Catalogue));
    // The first figure starts loading at once, beside the window's first frames.
    FFigures.Prepare([this] { return Random31(); });
}

TSaverForm::~TSaverForm()
{
    // A scan still running is told to stop and waited for a moment, then left behind
    // (framework/BackgroundJob.h): a deep folder on a slow drive, or a share that never
    // answers, must not keep the saver on screen after the user came back.
    if (FScan.Valid() && !FScan.Close())
        ScrDebugMsg("Figures: the folder's listing is left behind unfinished");
    // The timer goes with the form's components, after this; no tick may come in between.
    if (Timer1)
        Timer1->SetEnabled(false);
    // The base form destroys the window later, past this class's DestroyWnd.
    UnwatchPowerAndSession();
    // The stages' members borrow their figures from the cache.
    FStages.clear();
    FFigures.Clear();
}

const TParade& TSaverForm::Parade() const
{
    static const TParade none([](TProcessData&) { return false; }, [] { return 0u; });
    return FStages.empty() ? none : FStages.front()->Parade();
}

const TOffscreenFrame& TSaverForm::Frame() const
{
    static const TOffscreenFrame none;
    return FStages.empty() ? none : FStages.front()->Frame();
}

std::uint32_t TSaverForm::Random31()
{
    return static_cast<std::uint32_t>(FRandom() >> 1);
}

void TSaverForm::Timer1Timer(TObject* Sender)
{
    (void)Sender;
    Tick(GetTickCount());
}

std::function<std::vector<TSaverMonitor>()> gSaverMonitors = SystemMonitors;

bool TSaverForm::UpdateStages()
{
    if (!FMonitorsKnown) {
        FMonitors = gSaverMonitors ? gSaverMonitors() : std::vector<TSaverMonitor>{};
        FMonitorsKnown = true;
    }
    const std::vector<TStageArea> areas = SaverStageAreas(
        ClientToScreen(POINT{0, 0}), ClientWidth(), ClientHeight(), FMonitors, EveryMonitor());
    bool changed = areas.size() != FStages.size();
    std::vector<std::unique_ptr<TParadeStage>> stages;
    stages.reserve(areas.size());
    for (const TStageArea& area : areas) {
        // A monitor keeps its parade through a display change; it is known by its name.
        auto same = std::find_if(FStages.begin(), FStages.end(),
            [&](const std::unique_ptr<TParadeStage>& s) { return s && s->Name() == area.name; });
        if (same != FStages.end()) {
            stages.push_back(std::move(*same));
        } else {
            stages.push_back(std::make_unique<TParadeStage>(
                area.name, FFigures, [this] { return Random31(); }, FImage));
        }
        TParadeStage& stage = *stages.back();
        if (!EqualRect(&stage.Area(), &area.rect))
            changed = true;
        stage.Place(area.rect);
    }
    FStages = std::move(stages);
    return changed;
}

void TSaverForm::PaintOutsideStages(HDC DC) const
{
    const RECT client = {0, 0, ClientWidth(), ClientHeight()};
    const int saved = SaveDC(DC);
    for (const auto& stage : FStages)
        if (stage->Frame().Ready()) {
            const RECT& a = stage->Area();
            ExcludeClipRect(DC, a.left, a.top, a.right, a.bottom);
        }
    FillRect(DC, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(DC, saved);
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
    // Each stage composes and copies only its own area each tick; the rest of the
    // window (the areas between monitors) is painted black when the window is painted.
    MarkStart(ssFirstTick);
    const bool moved = UpdateStages();
    // The image fits the largest stage, and shrinks with it.
    int width = 0, height = 0;
    for (const auto& stage : FStages) {
        width = std::max<int>(width, stage->Area().right - stage->Area().left);
        height = std::max<int>(height, stage->Area().bottom - stage->Area().top);
    }
    FImage->Fit(width, height);
    bool drawable = false;
    for (const auto& stage : FStages)
        drawable = stage->Ensure() || drawable;
    // Nothing to draw into (an empty client area): the parade waits, as it could
    // neither be seen nor leave the screen.
    if (!drawable)
        return;
    // The parades wait for the catalogue; the window is black until then.
    if (!TakeCatalogue(false))
        return;
    // What finished loading comes in, and the next member's figure is on its way.
    FFigures.Prepare([this] { return Random31(); });
    bool started = false;
    for (const auto& stage : FStages)
        if (stage->Frame().Ready())
            started = stage->Advance(Now) || started;
    if (started)
        FListening->RefillNow(); // the first frame refills at once
    FListening->Drain();
    // One set of levels for every monitor: all dance to the same sound.
    FListening->Fill(Now, bandLevels);
    if (moved) {
        for (const auto& stage : FStages)
            stage->Frame().ShowAll();
        if (HandleAllocated())
            InvalidateRect(Handle(), nullptr, FALSE); // the black outside follows the new areas
    }
    // Each stage shows its frame before the next one draws in the shared image.
    HDC window = HandleAllocated() ? WindowDC() : nullptr;
    for (const auto& stage : FStages)
        if (stage->Frame().Ready()) {
            stage->Draw(bandLevels);
            if (window)
                stage->Show(window);
        }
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
            FMonitorsKnown = false;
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
            if (!FStages.empty()) {
                Message.Result = 1;
                return;
            }
            break;
        case WM_PAINT:
            if (!FStages.empty()) {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(Handle(), &paint);
                PaintOutsideStages(dc);
                for (const auto& stage : FStages)
                    if (stage->Frame().Ready())
                        stage->ShowWhole(dc, bandLevels);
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
    const std::uint32_t now = GetTickCount();
    for (const auto& stage : FStages) {
        stage->Parade().Resume(now);
        stage->Frame().ShowAll();
    }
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
