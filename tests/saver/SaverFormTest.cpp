// The saver form driven tick by tick on a simulated clock: the parade from the
// built-in figures, a captioned dancer once one has stepped out, a new bitmap for a
// new size, and no GDI object or memory kept from one tick to the next.
#include <doctest.h>

#include <windows.h>

#include <psapi.h>
#include <wtsapi32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "app/Main.h"
#include "app/ProcessHandles.h"
#include "app/Saver.h"
#include "figures/Render.h"
#include "framework/Application.h"

namespace {

// The program's main data module, whose control component every saver form needs;
// the start message it posted is taken back, so no mode runs.
// Adjust, when given, puts fakes into what the form's show gets from the system.
struct SaverFixture {
    explicit SaverFixture(const std::function<void(TSaverShowDeps&)>& Adjust = nullptr)
    {
        Application->CreateForm(TMainForm::StaticClass(), MainForm);
        REQUIRE(MainForm);
        MSG message;
        while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
        if (Adjust) {
            TSaverShowDeps deps = TSaverForm::SystemShowDeps();
            Adjust(deps);
            Form = new TSaverForm(Application, std::move(deps));
        } else {
            Application->CreateForm(TSaverForm::StaticClass(), Form);
        }
        REQUIRE(Form);
        Form->AwaitCatalogue();
        Form->Timer1->SetEnabled(false); // the test is the clock
        Form->SetBounds(0, 0, 1024, 768);
    }
    ~SaverFixture()
    {
        Form->Free();
        MainForm->Free();
        MainForm = nullptr;
    }
    TSaverForm* Form = nullptr;
};

// Pure white pixels (the caption's colour) inside a rectangle of the frame.
int WhitePixels(HDC dc, int left, int top, int right, int bottom)
{
    int white = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, 768); y += 1)
        for (int x = std::max(left, 0); x < std::min(right, 1024); x += 1)
            if (GetPixel(dc, x, y) == RGB(255, 255, 255))
                ++white;
    return white;
}

std::size_t WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

} // namespace

TEST_CASE_FIXTURE(SaverFixture, "the parade walks in, a dancer steps out with its title, nothing leaks")
{
    // The built-in figures (the editor's folder does not exist here), the lead figure
    // "corvel" first.
    REQUIRE(Form->Figures().Count() == 11);
    CHECK(Form->Figures().NextIndex() == 2);
    std::uint32_t now = 5000;
    Form->Tick(now);
    REQUIRE(Form->Parade().Members().size() == 1);
    CHECK(Form->Parade().Members()[0].title == body::BuiltinFigureTitle(3));
    CHECK(Form->Frame().Width() == 1024);
    CHECK(Form->Frame().Height() == 768);
    // Random levels from the first frame on.
    double sum = 0;
    for (const auto& row : Form->bandLevels)
        for (double level : row)
            sum += level;
    CHECK(sum > 0);

    // Up to four minutes of ticks: the first dancer steps out after 10 to 19 members.
    const long frameObjects = TOffscreenFrame::ObjectsAlive();
    CHECK(frameObjects == 2);
    std::size_t settled = 0;
    bool captioned = false;
    std::vector<TParadePlace> places;
    for (int tick = 1; tick < 8000 && !captioned; ++tick) {
        Form->Tick(now += 30);
        CHECK(body::RenderGdiObjectsAlive() == 0);
        CHECK(TOffscreenFrame::ObjectsAlive() == frameObjects);
        if (tick == 500)
            settled = WorkingSet();
        const TProcessData& newest = Form->Parade().Members().front();
        if (newest.state != psDancing)
            continue;
        // The dancer's title, white in the bottom tenth of its 768-pixel square.
        Form->Parade().Layout(1024, 768, places);
        const TParadePlace& dancer = places.front();
        CHECK(dancer.right - dancer.left == 768);
        CHECK_FALSE(newest.title.empty());
        CHECK(WhitePixels(Form->Frame().DC(), dancer.captionLeft, dancer.captionTop, dancer.captionRight,
                  dancer.captionBottom)
            > 20);
        captioned = true;
    }
    CHECK(captioned);
    // Memory settles once the figures are loaded: no growth from tick to tick.
    if (settled)
        CHECK(WorkingSet() < settled + 4 * 1024 * 1024);
}

TEST_CASE_FIXTURE(SaverFixture, "a new client size makes the next tick build a bitmap of that size")
{
    Form->Tick(1000);
    CHECK(Form->Frame().Width() == 1024);
    Form->SetBounds(0, 0, 320, 200);
    Form->Tick(1030);
    CHECK(Form->Frame().Width() == 320);
    CHECK(Form->Frame().Height() == 200);
    CHECK(TOffscreenFrame::ObjectsAlive() == 2);
    // An empty area draws nothing, and the parade waits instead of piling up members.
    Form->SetBounds(0, 0, 0, 0);
    for (std::uint32_t t = 1060; t < 3000; t += 30)
        Form->Tick(t);
    CHECK(Form->Parade().Members().size() == 1);
}

TEST_CASE("stage areas: one per monitor the window covers, the primary first, none between them")
{
    const TSaverMonitor primary{L"P", {0, 0, 800, 600}, true};
    const std::vector<TSaverMonitor> sideBySide = {primary, {L"R", {800, 0, 1440, 480}, false}};
    const std::vector<TSaverMonitor> leftAndAbove
        = {{L"L", {-640, 100, 0, 580}, false}, primary, {L"A", {100, -500, 500, -200}, false}};
    const std::vector<TSaverMonitor> mirrored = {primary, {L"M", {0, 0, 800, 600}, false}};
    struct Case {
        const char* what;
        const std::vector<TSaverMonitor>* monitors;
        bool every;
        POINT origin;
        int width, height;
        std::vector<RECT> areas; // in client coordinates
    } cases[] = {
        {"primary alone", &sideBySide, true, {0, 0}, 800, 600, {{0, 0, 800, 600}}},
        {"a smaller monitor to the right", &sideBySide, true, {0, 0}, 1440, 600,
            {{0, 0, 800, 600}, {800, 0, 1440, 480}}},
        {"the main monitor only", &sideBySide, false, {0, 0}, 1440, 600, {{0, 0, 800, 600}}},
        {"left at a negative position, above with a gap", &leftAndAbove, true, {-640, -500}, 1440, 1100,
            {{640, 500, 1440, 1100}, {0, 600, 640, 1080}, {740, 0, 1140, 300}}},
        {"a mirrored monitor adds no second parade", &mirrored, true, {0, 0}, 800, 600, {{0, 0, 800, 600}}},
        {"a preview inside a host", &sideBySide, true, {100, 100}, 152, 112, {{0, 0, 152, 112}}},
        {"a window across the primary's edge", &leftAndAbove, true, {-100, 0}, 400, 300, {{0, 0, 400, 300}}},
        {"a window cutting a monitor short", &sideBySide, true, {0, 0}, 1000, 600,
            {{0, 0, 800, 600}, {800, 0, 1000, 480}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const std::vector<TStageArea> areas
            = SaverStageAreas(c.origin, c.width, c.height, *c.monitors, c.every);
        REQUIRE(areas.size() == c.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i) {
            CAPTURE(i);
            CHECK(EqualRect(&areas[i].rect, &c.areas[i]));
        }
    }
}

namespace {

// Pixels of Source at (X, Y) that differ from the frame's, over the frame's size.
int DifferencesFromFrame(HDC Source, const TOffscreenFrame& Frame, int X = 0, int Y = 0);

// Pixels of a stage's area of the window that differ from the stage's frame, composed
// again as it stands (the stages take turns in one image).
int DifferencesFromStage(HDC Source, TParadeStage& Stage, const body::TBandLevels& Levels)
{
    Stage.Compose(Levels);
    return DifferencesFromFrame(Source, Stage.Frame(), Stage.Area().left, Stage.Area().top);
}

// An arrangement of monitors put in place of the system's.
std::function<void(TSaverShowDeps&)> FakeMonitors(std::vector<TSaverMonitor> Monitors)
{
    return [Monitors](TSaverShowDeps& Deps) { Deps.Monitors = [Monitors] { return Monitors; }; };
}

} // namespace

TEST_CASE("every monitor shows a parade of its own, laid out for its size, and nothing between them")
{
    // A 640 x 480 primary with a 320 x 240 monitor left of it, lower down, and a gap of
    // 64 pixels between them; placed so that the whole window is on the test's screen,
    // where its pixels can be read back.
    const auto monitors
        = FakeMonitors({{L"P", {384, 0, 1024, 480}, true}, {L"L", {0, 100, 320, 340}, false}});
    for (const bool every : {true, false}) {
        CAPTURE(every);
        SaverFixture f(monitors);
        TSaverForm* form = f.Form;
        MainForm->Monitors->IntegerFromCurrentIndex(); // loaded, so the choice below stays
        MainForm->Monitors->SetIndex(every ? 0 : 1);
        form->SetBorderStyle(bsNone);
        form->Show();
        form->SetBounds(0, 0, 1024, 480);
        REQUIRE(form->ClientHeight() == 480);
        std::uint32_t now = 1000;
        bool danced[2] = {false, false};
        for (int tick = 0; tick < 3000 && !(danced[0] && (danced[1] || !every)); ++tick) {
            form->Tick(now += 120);
            for (std::size_t i = 0; i < form->Stages().size(); ++i) {
                const TParadeStage& stage = *form->Stages()[i];
                const TProcessData& newest = stage.Parade().Members().front();
                if (newest.state != psDancing || danced[i])
                    continue;
                danced[i] = true;
                // The dancer is sized from its own monitor: 12 of its units, inside it.
                std::vector<TParadePlace> places;
                stage.Parade().Layout(stage.Frame().Width(), stage.Frame().Height(), places);
                CHECK(places.front().right - places.front().left == stage.Frame().Width() * 12 / 16);
                CHECK(places.front().top >= 0);
                CHECK(places.front().bottom <= stage.Frame().Height());
            }
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        CHECK(danced[0]);
        REQUIRE(form->Stages().size() == (every ? 2u : 1u));
        const TParadeStage& main = *form->Stages()[0];
        CHECK(main.Name() == L"P");
        CHECK(EqualRect(&main.Area(), std::data({RECT{384, 0, 1024, 480}})));
        CHECK(main.Frame().Width() == 640);
        if (every) {
            CHECK(danced[1]);
            const TParadeStage& left = *form->Stages()[1];
            CHECK(left.Name() == L"L");
            CHECK(EqualRect(&left.Area(), std::data({RECT{0, 100, 320, 340}})));
            CHECK(left.Frame().Width() == 320);
            CHECK(left.Frame().Height() == 240);
        }
        // Each monitor shows its own frame; the gap, the band above the smaller monitor
        // and (with the main monitor only) the other monitor stay black.
        HDC dc = GetDC(form->Handle());
        for (const auto& stage : form->Stages())
            CHECK(DifferencesFromStage(dc, *stage, form->bandLevels) == 0);
        int lit = 0;
        for (const RECT& black : {RECT{320, 0, 384, 480}, RECT{0, 0, 320, 100}, RECT{0, 340, 320, 480}})
            for (int y = black.top; y < black.bottom; y += 4)
                for (int x = black.left; x < black.right; x += 4)
                    lit += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
        if (!every)
            for (int y = 100; y < 340; y += 4)
                for (int x = 0; x < 320; x += 4)
                    lit += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
        CHECK(lit == 0);
        ReleaseDC(form->Handle(), dc);
    }
}

TEST_CASE("every monitor's parade starts with the lead figure")
{
    SaverFixture f(FakeMonitors({{L"P", {0, 0, 800, 600}, true}, {L"R", {800, 0, 1600, 600}, false},
        {L"B", {0, 600, 800, 1200}, false}}));
    f.Form->SetBounds(0, 0, 1600, 1200);
    f.Form->Tick(1000);
    REQUIRE(f.Form->Stages().size() == 3);
    for (const auto& stage : f.Form->Stages())
        CHECK(stage->Parade().Members().front().title == body::BuiltinFigureTitle(3));
}

TEST_CASE_FIXTURE(SaverFixture, "over more than the primary monitor the frame is the primary's size")
{
    // The test display is one monitor; a window reaching past its left edge stands for
    // the full-screen form over a second monitor on the left.
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    Form->SetBounds(-300, 0, cx + 300, cy);
    Form->Tick(1000);
    CHECK(Form->Frame().Width() == cx);
    CHECK(Form->Frame().Height() == cy);
    CHECK(Form->Parade().Members().size() == 1);
}

namespace {

// Pixels of a window's client area (or a frame's image) that differ from the frame's.
int DifferencesFromFrame(HDC Source, const TOffscreenFrame& Frame, int X, int Y)
{
    const int w = Frame.Width(), h = Frame.Height();
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    DWORD* a = nullptr;
    DWORD* b = nullptr;
    HBITMAP shown = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&a), nullptr, 0);
    HBITMAP framed = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&b), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, shown);
    BitBlt(dc, 0, 0, w, h, Source, X, Y, SRCCOPY);
    SelectObject(dc, framed);
    BitBlt(dc, 0, 0, w, h, Frame.DC(), 0, 0, SRCCOPY);
    GdiFlush();
    int differences = 0;
    for (int i = 0; i < w * h; ++i)
        differences += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    SelectObject(dc, old);
    DeleteObject(shown);
    DeleteObject(framed);
    DeleteDC(dc);
    return differences;
}

} // namespace

TEST_CASE_FIXTURE(
    SaverFixture, "the window shows the whole frame after changed-part copies, a repaint and a resize")
{
    Form->SetBounds(0, 0, 640, 360);
    Form->Show();
    std::uint32_t now = 1000;
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            Form->Tick(now += 120);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    };
    auto shown = [&] {
        HDC dc = GetDC(Form->Handle());
        const int differences = DifferencesFromFrame(dc, Form->Frame());
        ReleaseDC(Form->Handle(), dc);
        return differences;
    };
    run(120); // several members in, each tick copying only what changed
    REQUIRE(Form->Parade().Members().size() > 2);
    CHECK(shown() == 0);

    // Something drew over the window; the system asks for a repaint, which restores it.
    HDC dc = GetDC(Form->Handle());
    const RECT all = {0, 0, Form->Frame().Width(), Form->Frame().Height()};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    ReleaseDC(Form->Handle(), dc);
    InvalidateRect(Form->Handle(), nullptr, FALSE);
    UpdateWindow(Form->Handle());
    CHECK(shown() == 0);
    run(40);
    CHECK(shown() == 0);

    // A new size: a new image, copied whole.
    const int width = Form->Frame().Width();
    Form->SetBounds(0, 0, 500, 300);
    run(40);
    REQUIRE(Form->Frame().Width() < width);
    CHECK(shown() == 0);
}

TEST_CASE("every frame's GDI objects go with the form")
{
    {
        SaverFixture f;
        f.Form->Tick(1000);
        CHECK(TOffscreenFrame::ObjectsAlive() == 2);
    }
    CHECK(TOffscreenFrame::ObjectsAlive() == 0);
}

namespace {

// A white host window of 400 x 300 client pixels, as the display control panel gives one.
struct PreviewHost {
    HWND Handle = nullptr;
    PreviewHost()
    {
        WNDCLASSW hostClass = {};
        hostClass.lpfnWndProc = DefWindowProcW;
        hostClass.hInstance = GetModuleHandleW(nullptr);
        hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        hostClass.lpszClassName = L"KvTestPreviewHost";
        RegisterClassW(&hostClass);
        Handle = CreateWindowExW(WS_EX_NOACTIVATE, L"KvTestPreviewHost", L"", WS_POPUP | WS_VISIBLE, 110, 110,
            400, 300, nullptr, nullptr, hostClass.hInstance, nullptr);
    }
    ~PreviewHost()
    {
        if (IsWindow(Handle))
            DestroyWindow(Handle);
    }
};

// Runs the message loop for the given milliseconds, timers included.
void RunFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

} // namespace

TEST_CASE("the preview draws the parade inside its host and goes with it")
{
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    PreviewHost host;
    REQUIRE(host.Handle);
    HWND preview = MainForm->ScrControl->PerformPreview(host.Handle, false);
    REQUIRE(preview);
    auto* form = dynamic_cast<TSaverForm*>(FindControl(preview));
    REQUIRE(form);
    CHECK(form->Mode() == smSPConfig);
    RunFor(1500);
    CHECK(form->Frame().Width() == 400);
    CHECK(form->Frame().Height() == 300);

    // What the host shows: black where the saver drew, figures in the walking band
    // (rows 112 to 187), nothing above it yet.
    HDC dc = GetDC(host.Handle);
    int black = 0, bandLit = 0, skyLit = 0;
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 400; x += 2) {
            const COLORREF c = GetPixel(dc, x, y);
            if (c == RGB(0, 0, 0))
                ++black;
            else if (y >= 112 && y < 188)
                ++bandLit;
            else if (y < 100)
                ++skyLit;
        }
    ReleaseDC(host.Handle, dc);
    CHECK(black > 150 * 200 * 8 / 10);
    CHECK(bandLit > 0);
    CHECK(skyLit == 0);

    // The host goes: the form and every frame object with it; a configuration preview
    // does not end the run.
    DestroyWindow(host.Handle);
    RunFor(100);
    CHECK(FindControl(preview) == nullptr);
    CHECK(TOffscreenFrame::ObjectsAlive() == 0);
    CHECK_FALSE(Application->Terminated());
    MainForm->Free();
    MainForm = nullptr;
}

TEST_CASE("the handle count follows handles made and closed")
{
    const long before = ProcessHandleCount();
    REQUIRE(before > 0);
    HANDLE events[5];
    for (HANDLE& e : events)
        e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const long during = ProcessHandleCount();
    for (HANDLE e : events)
        CloseHandle(e);
    // Other threads of the process (Wine's own) may open or close a handle meanwhile.
    CHECK(during - before >= 4);
    CHECK(during - before <= 6);
    CHECK(std::labs(ProcessHandleCount() - before) <= 1);
}

TEST_CASE("a slow folder scan leaves the window black; the parade starts with its figures once it is in")
{
    // The scan waits for the test: it stands for a folder of many thousands of files.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::string scanned;
    const auto scan = [&scanned, released](const std::string& folder, const std::atomic<bool>&) {
        // Bounded, so that a form that waited for the scan fails the checks below
        // instead of hanging.
        released.wait_for(std::chrono::seconds(3));
        scanned = folder;
        return std::vector<body::TPre>{{"*1", body::BuiltinFigureTitle(1)}, {"*3", "folder\\corvel dancer"}};
    };
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    MainForm->StickDir->SetValue(L"C:\\many figures");
    TSaverShowDeps deps = TSaverForm::SystemShowDeps();
    deps.ScanCatalogue = scan;
    const DWORD before = GetTickCount();
    auto* form = new TSaverForm(Application, std::move(deps));
    // The constructor gave the scan a moment, not the whole of it.
    CHECK(GetTickCount() - before < 1000);
    form->Timer1->SetEnabled(false);
    form->SetBounds(0, 0, 1024, 768);
    CHECK_FALSE(form->CatalogueReady());
    std::uint32_t now = 5000;
    for (int tick = 0; tick < 20; ++tick)
        form->Tick(now += 30);
    // No member walks in yet, and none of the built-in figures stands in for the folder's.
    CHECK(form->Parade().Members().empty());
    CHECK(form->Figures().Count() == 0);

    release.set_value();
    for (int tick = 0; tick < 200 && !form->CatalogueReady(); ++tick) {
        Sleep(5);
        form->Tick(now += 30);
    }
    REQUIRE(form->CatalogueReady());
    CHECK(scanned == "C:\\many figures");
    CHECK(form->Figures().Count() == 2);
    // The lead figure loads beside the ticks and walks in once it is read.
    for (int tick = 0; tick < 200 && form->Parade().Members().empty(); ++tick) {
        Sleep(5);
        form->Tick(now += 30);
    }
    // The parade starts as it would after a scan in the constructor: the lead figure
    // first, its walk starting from the right edge in the frame that shows it.
    REQUIRE(form->Parade().Members().size() == 1);
    CHECK(form->Parade().Members()[0].title == "folder\\corvel dancer");
    CHECK(form->Parade().Members()[0].x == 0);

    form->Free();
    MainForm->Free();
    MainForm = nullptr;
}

TEST_CASE("a form closing during a slow folder scan stops the scan instead of waiting for it")
{
    std::atomic<bool> sawStop{false};
    const auto scan = [&sawStop](const std::string&, const std::atomic<bool>& stop) {
        // Stands for a deep folder on a slow drive: five seconds unless told to stop.
        for (int waited = 0; waited < 5000 && !stop.load(); waited += 5)
            Sleep(5);
        sawStop = stop.load();
        return std::vector<body::TPre>{{"*1", body::BuiltinFigureTitle(1)}};
    };
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MainForm->StickDir->SetValue(L"C:\\deep figures");
    TSaverShowDeps deps = TSaverForm::SystemShowDeps();
    deps.ScanCatalogue = scan;
    auto* form = new TSaverForm(Application, std::move(deps));
    form->Timer1->SetEnabled(false);
    CHECK_FALSE(form->CatalogueReady());
    const DWORD before = GetTickCount();
    form->Free();
    CHECK(GetTickCount() - before < 2000);
    CHECK(sawStop);
    MainForm->Free();
    MainForm = nullptr;
}

TEST_CASE("a form closing while a folder's listing never answers is not held by it")
{
    // A share that hangs: the listing pays no heed to the stop and stays away for five
    // seconds (for ever, as far as the user is concerned).
    const HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto scan = [answer](const std::string&, const std::atomic<bool>&) {
        WaitForSingleObject(answer, 5000);
        return std::vector<body::TPre>{{"*1", body::BuiltinFigureTitle(1)}};
    };
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MainForm->StickDir->SetValue(L"C:\\hung share");
    TSaverShowDeps deps = TSaverForm::SystemShowDeps();
    deps.ScanCatalogue = scan;
    auto* form = new TSaverForm(Application, std::move(deps));
    form->Timer1->SetEnabled(false);
    CHECK_FALSE(form->CatalogueReady());
    const DWORD before = GetTickCount();
    form->Free();
    CHECK(GetTickCount() - before < 1500);
    MainForm->Free();
    MainForm = nullptr;
    // The listing left behind finishes on its own (the event stays open: nothing tells
    // when that thread has stopped looking at it).
    SetEvent(answer);
}

TEST_CASE("figure files that take five seconds to read delay no tick")
{
    // Every file of the folder takes five seconds to read, as on a share that hangs;
    // the saver runs on its own timer meanwhile.
    std::atomic<int> reads{0}, readsDone{0};
    const auto load = [&](std::unique_ptr<body::TBody>& figure, const std::string& source, char* err) {
        ++reads;
        Sleep(5000);
        const bool loaded
            = body::LoadFigureSource(figure, source == "C:\\share\\lead.stk" ? "*3" : "*1", err);
        ++readsDone;
        return loaded;
    };
    const auto scan = [](const std::string&, const std::atomic<bool>&) {
        return std::vector<body::TPre>{
            {"C:\\share\\lead.stk", "share\\corvel"}, {"C:\\share\\b.stk", "share\\b"}};
    };
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    MainForm->StickDir->SetValue(L"C:\\share");
    TSaverShowDeps deps = TSaverForm::SystemShowDeps();
    deps.LoadFigure = load;
    deps.ScanCatalogue = scan;
    auto* form = new TSaverForm(Application, std::move(deps));
    form->SetBounds(0, 0, 1024, 768);
    form->Show();

    // Every tick through the form's own handler, its lateness beyond the interval kept.
    int ticks = 0, ticksWhileReading = 0;
    DWORD last = 0, worst = 0;
    form->Timer1->OnTimer = [&](TObject* sender) {
        const DWORD now = GetTickCount();
        if (last != 0 && now - last > 30)
            worst = std::max<DWORD>(worst, now - last - 30);
        last = now;
        form->Timer1Timer(sender);
        ++ticks;
        ticksWhileReading += reads != readsDone ? 1 : 0;
    };
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 11000 && form->Parade().Members().size() < 3)
        Application->HandleMessage();
    MESSAGE("ticks: " << ticks << ", while a read was held: " << ticksWhileReading
                      << ", reads: " << reads.load() << ", worst lateness: " << worst << " ms");
    // The lead figure walked in first, once read, and the ticks went on while it was
    // read: about 166 in five seconds (a loaded machine gets fewer, never a handful),
    // where a tick that read the file itself would have been one tick, five seconds
    // late. The worst lateness above is the measurement; the machine's load decides it.
    REQUIRE_FALSE(form->Parade().Members().empty());
    CHECK(form->Parade().Members().back().title == "share\\corvel");
    CHECK(readsDone >= 1);
    CHECK(ticksWhileReading > 50);

    // A read still under way finishes before the test's counters go.
    const DWORD drain = GetTickCount();
    while (reads != readsDone && GetTickCount() - drain < 6000)
        Application->HandleMessage();
    form->Free();
    MainForm->Free();
    MainForm = nullptr;
}

TEST_CASE("a monitor resized, added or removed: its parade is laid out again, added or removed")
{
    std::vector<TSaverMonitor> arrangement = {{L"P", {0, 0, 640, 480}, true}};
    SaverFixture f([&](TSaverShowDeps& Deps) { Deps.Monitors = [&] { return arrangement; }; });
    TSaverForm* form = f.Form;
    form->SetBorderStyle(bsNone);
    form->Show();
    form->SetBounds(0, 0, 640, 480);
    std::uint32_t now = 1000;
    auto tick = [&] {
        form->Tick(now += 120);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    };
    auto showsFrames = [&] {
        HDC dc = GetDC(form->Handle());
        int differences = 0;
        for (const auto& stage : form->Stages())
            differences += DifferencesFromStage(dc, *stage, form->bandLevels);
        ReleaseDC(form->Handle(), dc);
        return differences;
    };
    for (int i = 0; i < 150; ++i)
        tick();
    REQUIRE(form->Stages().size() == 1);
    const TParadeStage* main = form->Stages()[0].get();
    const std::size_t members = main->Parade().Members().size();
    REQUIRE(members > 2);
    const TProcessData newest = main->Parade().Members().front();

    // The primary grows to 800 x 600 and a monitor of 224 x 168 joins at its right.
    arrangement = {{L"P", {0, 0, 800, 600}, true}, {L"N", {800, 100, 1024, 268}, false}};
    form->SetBounds(0, 0, 1024, 600);
    SendMessageW(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 600));
    tick();
    REQUIRE(form->Stages().size() == 2);
    CHECK(form->Stages()[0].get() == main); // the same parade, laid out again
    CHECK(main->Frame().Width() == 800);
    CHECK(main->Frame().Height() == 600);
    CHECK(main->Parade().Members().size() >= members - 1);
    const TProcessData& moved = main->Parade().Members().front();
    if (newest.state == psLeading && moved.state == psLeading && moved.figure == newest.figure)
        // Its place in units (a unit is 40, then 50 pixels), one tick's walk further.
        CHECK(moved.x / 50 == doctest::Approx(newest.x / 40 + 16 * 0.12 / 14));
    CHECK(form->Stages()[1]->Name() == L"N");
    CHECK(form->Stages()[1]->Frame().Width() == 224);
    // The stages take turns in one image, the size of the largest.
    CHECK(TOffscreenFrame::ObjectsAlive() == 2);
    CHECK(form->Stages()[1]->Frame().DC() == main->Frame().DC());
    CHECK(showsFrames() == 0);
    // Nothing of the old frame is left beside the new monitor.
    HDC dc = GetDC(form->Handle());
    int lit = 0;
    for (int y = 268; y < 600; y += 4)
        for (int x = 800; x < 1024; x += 4)
            lit += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
    ReleaseDC(form->Handle(), dc);
    CHECK(lit == 0);

    // The new monitor goes again and the primary shrinks back.
    arrangement = {{L"P", {0, 0, 640, 480}, true}};
    form->SetBounds(0, 0, 640, 480);
    SendMessageW(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
    tick();
    REQUIRE(form->Stages().size() == 1);
    CHECK(form->Stages()[0].get() == main);
    CHECK(main->Frame().Width() == 640);
    CHECK(TOffscreenFrame::ObjectsAlive() == 2);
    CHECK(showsFrames() == 0);
}

namespace {

// Sends the power-setting notification for the console display (0 off, 1 on, 2 dimmed).
void SendDisplayState(HWND Window, DWORD State)
{
    struct {
        GUID PowerSetting;
        DWORD DataLength;
        DWORD Data;
    } setting = {
        {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}}, sizeof(DWORD), State};
    SendMessageW(Window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting));
}

} // namespace

TEST_CASE("the display off, the session away or the system asleep rest the parade; it goes on where it stood")
{
    SaverFixture f;
    TSaverForm* form = f.Form;
    form->Show();
    std::uint32_t now = GetTickCount();
    for (int i = 0; i < 20; ++i)
        form->Tick(now += 30);
    HWND window = form->Handle();
    const struct {
        const char* what;
        std::function<void()> rest, wake;
    } cases[] = {
        {"the display off", [&] { SendDisplayState(window, 0); }, [&] { SendDisplayState(window, 1); }},
        {"the session locked", [&] { SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); },
            [&] { SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0); }},
        {"the session switched away from",
            [&] { SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0); },
            [&] { SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0); }},
        {"the system suspended", [&] { SendMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0); },
            [&] { SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        form->Timer1->SetEnabled(true);
        const TProcessData before = form->Parade().Members().front();
        c.rest();
        CHECK(form->Resting() != 0);
        CHECK_FALSE(form->Timer1->Enabled());
        // A tick that still comes draws nothing and moves nothing.
        form->Tick(now += 30);
        CHECK(form->Parade().Members().front().x == before.x);
        Sleep(300);
        c.wake();
        CHECK(form->Resting() == 0);
        CHECK(form->Timer1->Enabled());
        form->Timer1->SetEnabled(false);
        // The clock goes on from the wake: 300 ms of rest are not walked.
        now = GetTickCount() + 30;
        form->Tick(now);
        const double walked = form->Parade().Members().front().x - before.x;
        if (form->Parade().Members().front().state == psLeading && walked > 0)
            CHECK(walked < 16 * 64 * 0.2 / 14);
    }
    // Two reasons at once: the parade rests until both are over; a dimmed display still shows it.
    SendDisplayState(window, 0);
    SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    SendDisplayState(window, 1);
    CHECK(form->Resting() == TSaverForm::rrSessionAway);
    SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    CHECK(form->Resting() == 0);
    SendDisplayState(window, 2);
    CHECK(form->Resting() == 0);
}

TEST_CASE("the saver's catalogue leaves out what the user left out: built-ins and files, a vanished file "
          "passed over")
{
    // Two real figure files, made from built-in stick texts.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kv_leftout_" + std::to_wstring(GetCurrentProcessId())
        + L"_" + std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    for (const auto& [n, name] : {std::pair{7, L"\\one.stk"}, std::pair{9, L"\\sub\\two.stk"}}) {
        HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(n), MAKEINTRESOURCEW(10));
        REQUIRE(res);
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
        const DWORD size = SizeofResource(nullptr, res);
        HANDLE f = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        REQUIRE(f != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, bytes, size - 1, &written, nullptr);
        CloseHandle(f);
    }

    struct Case {
        std::string What;
        bool Files;
        std::vector<std::wstring> LeftOut;
        std::vector<std::string> Titles;
    };
    const Case cases[] = {
        {"a file below the folder and a vanished one", true, {L"sub\\two.stk", L"gone.stk"}, {"one"}},
        {"built-ins, by number; a file name means nothing there", false, {L"*1", L"*2", L"*4", L"one.stk"},
            {"Disco Strut (Ansel Corvelle)", "Ribbon Swirl (Mira Talven)", "Jumping Numbers", "Lamp",
                "Clog Stepper (Odrin Vasque)", "Sound Echoes", "Walk like an Egyptian", "Windows"}},
        {"every file: nobody is left out", true, {L"one.stk", L"SUB/TWO.STK"}, {"one", "sub\\two"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        Application->CreateForm(TMainForm::StaticClass(), MainForm);
        REQUIRE(MainForm);
        MSG message;
        while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
        MainForm->StickDir->SetValue(c.Files ? folder : L"");
        MainForm->LeftOut->GetValue();
        MainForm->LeftOut->SetValue(c.LeftOut);
        TSaverForm* form = nullptr;
        Application->CreateForm(TSaverForm::StaticClass(), form);
        REQUIRE(form);
        form->AwaitCatalogue();
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < form->Figures().Count(); ++i)
            titles.push_back(form->Figures().Entry(i).title);
        CHECK(titles == c.Titles);
        form->Free();
        MainForm->Free();
        MainForm = nullptr;
    }
    DeleteFileW((folder + L"\\one.stk").c_str());
    DeleteFileW((folder + L"\\sub\\two.stk").c_str());
    RemoveDirectoryW((folder + L"\\sub").c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_CASE_FIXTURE(SaverFixture, "a modal loop inside a tick runs no tick within it")
{
    // The first frame shown pumps messages, as a message box's loop would, while the
    // form's timer runs: the timer's messages come, and their ticks must not nest.
    Form->Show();
    Form->Timer1->SetEnabled(true);
    int depth = 0, deepest = 0, timersInside = 0;
    bool pumped = false;
    Form->OnFrameShown = [&](TObject*) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (!pumped) {
            pumped = true;
            const DWORD until = GetTickCount() + 400;
            MSG msg;
            while (GetTickCount() < until && timersInside < 3) {
                if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                    continue;
                }
                if (msg.message == WM_TIMER)
                    ++timersInside;
                DispatchMessageW(&msg);
            }
        }
        --depth;
    };
    Form->Tick(5000);
    Form->Timer1->SetEnabled(false);
    Form->OnFrameShown = nullptr;
    CHECK(pumped);
    CHECK(timersInside > 0); // ticks were due inside the first one
    CHECK(deepest == 1);
    // Ticks run again once the first is over.
    int later = 0;
    Form->OnFrameShown = [&](TObject*) { ++later; };
    Form->Tick(5030);
    Form->OnFrameShown = nullptr;
    CHECK(later == 1);
}
