#include "app/Saver.h"

#include <float.h>
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include <cstdio>
#include <ctime>

#include "app/Main.h"
#include "app/ParadeDraw.h"
#include "app/ProcessHandles.h"
#include "figures/Catalogue.h"
#include "figures/Render.h"
#include "framework/Application.h"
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

TSaverForm::TSaverForm(TComponent* AOwner)
    : TScrForm(AOwner),
      FFigures(gSaverFigureLoad, true),
      FParade([this](TProcessData& member) { return FFigures.Pick(member, [this] { return Random31(); }); },
          [this] { return Random31(); })
{
    // Odd figures give infinities or NaNs, never a floating-point fault.
    _controlfp(_MCW_EM, _MCW_EM);
    const auto seconds = static_cast<unsigned>(std::time(nullptr));
    std::srand(seconds);
    FRandom.seed(seconds);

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
    FScan = std::async(std::launch::async,
        [scan = gSaverCatalogueScan, folder = FFolder, stop = FStopScan] { return scan(folder, *stop); });
    TakeCatalogue(false);
    if (!CatalogueReady()
        && FScan.wait_for(std::chrono::milliseconds(kScanGraceMs)) == std::future_status::ready)
        TakeCatalogue(true);
    MarkStart(ssSaverFormMade);
}

bool TSaverForm::TakeCatalogue(bool Wait)
{
    if (!FScan.valid())
        return true;
    if (!Wait && FScan.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    std::vector<body::TPre> catalogue;
    try {
        catalogue = FScan.get();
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
    // A scan still running is told to stop and waited for: a deep folder on a slow
    // drive must not keep the saver on screen after the user came back.
    if (FScan.valid()) {
        FStopScan->store(true);
        FScan.wait();
    }
    // The timer goes with the form's components, after this; no tick may come in between.
    if (Timer1)
        Timer1->SetEnabled(false);
    FFigures.Clear();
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

RECT SaverParadeArea(POINT ClientOrigin, int Width, int Height, const RECT& Primary)
{
    const RECT whole = {0, 0, Width, Height};
    const RECT client = {ClientOrigin.x, ClientOrigin.y, ClientOrigin.x + Width, ClientOrigin.y + Height};
    const bool holdsPrimary = client.left <= Primary.left && client.top <= Primary.top
        && client.right >= Primary.right && client.bottom >= Primary.bottom;
    if (!holdsPrimary || Primary.right <= Primary.left || Primary.bottom <= Primary.top)
        return whole;
    return {Primary.left - ClientOrigin.x, Primary.top - ClientOrigin.y, Primary.right - ClientOrigin.x,
        Primary.bottom - ClientOrigin.y};
}

RECT TSaverForm::ParadeArea()
{
    const int width = ClientWidth(), height = ClientHeight();
    if (!FPrimaryKnown) {
        // The primary monitor's top left corner is the screen's origin by definition.
        FPrimary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        FPrimaryKnown = true;
    }
    return SaverParadeArea(ClientToScreen(POINT{0, 0}), width, height, FPrimary);
}

void TSaverForm::PaintOutsideParade(HDC DC) const
{
    const RECT client = {0, 0, ClientWidth(), ClientHeight()};
    if (EqualRect(&client, &FArea))
        return;
    const int saved = SaveDC(DC);
    ExcludeClipRect(DC, FArea.left, FArea.top, FArea.right, FArea.bottom);
    FillRect(DC, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(DC, saved);
}

void TSaverForm::Tick(std::uint32_t Now)
{
    // Only the parade's rectangle is composed and copied each tick; the rest of the
    // window (other monitors) is painted black when the window is painted.
    MarkStart(ssFirstTick);
    const RECT area = ParadeArea();
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Nothing to draw into (an empty client area): the parade waits, as it could
    // neither be seen nor leave the screen.
    if (!FFrame.Ensure(width, height))
        return;
    // The parade waits for the catalogue; the window is black until then.
    if (!TakeCatalogue(false))
        return;
    // What finished loading comes in, and the next member's figure is on its way.
    FFigures.Prepare([this] { return Random31(); });
    const TParadeBand band = ParadeBand(width, height);
    if (FParade.Advance(Now, band.unit))
        FListening->RefillNow(); // the first frame refills at once
    FListening->Drain();
    FListening->Fill(Now, bandLevels);
    // Cleared and copied only where this frame or the last one drew.
    FParade.Layout(width, height, FPlaces);
    ParadeFills(FPlaces, FFills);
    FFrame.BeginFrame(FFills);
    const bool oldestVisible = DrawParade(FFrame.DC(), FPlaces, bandLevels, &FDrawn);
    FFrame.EndFrame(FDrawn);
    if (!EqualRect(&area, &FArea)) {
        FArea = area;
        FFrame.ShowAll();
        if (HandleAllocated())
            InvalidateRect(Handle(), nullptr, FALSE); // the black outside follows the new area
    }
    if (HandleAllocated()) {
        FFrame.CopyChanged(WindowDC(), FArea.left, FArea.top);
        if (OnFrameShown)
            OnFrameShown(this);
        if (!FFirstFrameShown) {
            FFirstFrameShown = true;
            const unsigned long age = ProcessAgeMs();
            if (const std::string stages = StartStagesText(); !stages.empty())
                ScrDebugMsg(stages);
            ScrDebugMsg("First frame: " + std::to_string(age) + " ms after the process started");
            // Opening the sound devices takes longer than a frame, so it waits for the
            // first one; the first frames dance on random levels either way.
            FListening->Start();
        }
    }
    FParade.DropOldestIfHidden(oldestVisible);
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
            FPrimaryKnown = false;
            break;
        case WM_ERASEBKGND:
            // Painting covers the whole window: the frame and the black around it.
            if (FFrame.Ready()) {
                Message.Result = 1;
                return;
            }
            break;
        case WM_PAINT:
            if (FFrame.Ready()) {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(Handle(), &paint);
                PaintOutsideParade(dc);
                FFrame.CopyTo(dc, FArea.left, FArea.top);
                FFrame.ShowAll(); // the next tick copies the whole frame again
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
