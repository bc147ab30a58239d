#include "tools/figview/LiveView.h"

#include "tools/figview/FigDraw.h"

#include "audio/Listening.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"
#include "figures/WinText.h"
#include "framework/Dpi.h"
#include "framework/Handles.h"
#include "framework/MessageWindow.h"
#include "framework/Reentry.h"
#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "tools/figview/PngFile.h"

#include <float.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr UINT_PTR kTickTimer = 1;
// The saver's tick.
constexpr UINT kTickMs = 30;
constexpr double kSizeStep = 1.25;
constexpr double kMinScale = 0.25, kMaxScale = 4.0;
// How long a note such as "pose written to ..." stays in the help line.
constexpr DWORD kNoteMs = 4000;

const wchar_t kKeys[] = L"Space freeze   1-6 solo a band   0 all bands   R random levels   + - size   "
                        L"S save PNG   Esc close";

// The two lines at the top: the keys, and what the window is doing.
int HelpHeight(UINT Dpi)
{
    return MulDiv(36, static_cast<int>(Dpi), 96);
}

// Where the saver keeps its settings, and the rules its values read them by.
const wchar_t kEnableListening[] = L"Software\\Veltrix\\Kelvarin\\EnableListening";
const wchar_t kAudioSource[] = L"Software\\Veltrix\\Kelvarin\\AudioSource";

bool ListeningEnabled()
{
    int stored = 0;
    return !(ReadRegDword(kEnableListening, &stored) && stored == 0);
}

bool HearPlayback()
{
    String text;
    return !(ReadRegString(kAudioSource, text) && text == L"1");
}

// The wall clock in milliseconds since 1970, comparable with the clock of whoever
// saved the file (the reload benchmark reads it).
long long UnixMs()
{
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long t
        = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<long long>(t / 10000ULL) - 11644473600000LL;
}

void Say(const std::string& line)
{
    std::printf("figview: %s\n", line.c_str());
    std::fflush(stdout);
}

// What a file looked like when last read: its time, its size, and whether it was there.
struct TFileStamp {
    bool Present = false;
    FILETIME Written{};
    unsigned long long Size = 0;

    static TFileStamp Of(const std::wstring& Path)
    {
        TFileStamp s;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &data))
            return s;
        s.Present = true;
        s.Written = data.ftLastWriteTime;
        s.Size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return s;
    }
    bool operator==(const TFileStamp& o) const
    {
        return Present == o.Present && Size == o.Size && CompareFileTime(&Written, &o.Written) == 0;
    }
};

// Per-monitor DPI awareness, asked for at run time: the call is newer than the oldest
// systems the program runs on.
void BecomeDpiAware()
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    using TSetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = reinterpret_cast<TSetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))) {
        // Per monitor (v2), else per monitor.
        if (set(reinterpret_cast<HANDLE>(-4)) || set(reinterpret_cast<HANDLE>(-3)))
            return;
    }
    SetProcessDPIAware();
}

class TLiveView {
public:
    explicit TLiveView(const TLiveOptions& Options);
    int Run();

private:
    void WndProc(TMessage& Message);
    void Handle(TMessage& Message);
    void Tick();
    // The levels the figure shows: heard or random, with the soloed band alone.
    void ChooseLevels();
    // Loads the file again when it changed on disk (or at once when Force).
    void Reload(bool Force);
    void OnChar(wchar_t Key);
    void Compose();
    void Show();
    void SavePose();
    void SetNote(const std::string& Text);
    void UpdateCaption();
    int Scaled(int Px) const { return MulDiv(Px, static_cast<int>(FDpi), 96); }
    // The figure's square in client coordinates, and the strip of bars beneath it.
    RECT FigureRect() const;
    RECT BarsRect() const;
    RECT MessageRect(HDC DC) const;

    TLiveOptions FOptions;
    std::wstring FPath; // empty for a built-in figure
    TFileStamp FStamp;
    std::unique_ptr<body::TBody> FFigure;
    // The reader's message about the last save, empty when it loaded.
    std::string FError;
    bool FReloaded = false;
    std::unique_ptr<TMessageWindow> FWindow;
    std::unique_ptr<TListening> FListening;
    bool FListeningStarted = false;
    std::optional<TDibCanvas> FCanvas;
    body::TBandLevels FHeard{};
    body::TBandLevels FRandomLevels{};
    body::TBandLevels FLevels{};
    std::uint32_t FLastRefill = 0;
    bool FHearing = false;
    bool FFrozen = false;
    bool FRandom = false;
    int FSolo = 0; // 1..6, or 0 for every band
    double FScale = 1.0;
    UINT FDpi = 96;
    TFontHandle FFont;
    UINT FFontDpi = 0;
    std::string FNote;
    DWORD FNoteUntil = 0;
    // A tick is under way (framework/Reentry.h).
    bool FTicking = false;
};

TLiveView::TLiveView(const TLiveOptions& Options) : FOptions(Options)
{
    if (Options.Figure.empty() || Options.Figure[0] != '*')
        FPath = body::WidenUtf8(Options.Figure);
}

void TLiveView::SetNote(const std::string& Text)
{
    FNote = Text;
    FNoteUntil = GetTickCount() + kNoteMs;
}

void TLiveView::Reload(bool Force)
{
    if (!Force) {
        if (FPath.empty())
            return;
        const TFileStamp now = TFileStamp::Of(FPath);
        if (now == FStamp)
            return;
        FStamp = now;
    } else if (!FPath.empty()) {
        FStamp = TFileStamp::Of(FPath);
    }
    std::unique_ptr<body::TBody> fig;
    char err[body::kErrLen] = "";
    if (body::LoadFigureSource(fig, FOptions.Figure, err) && fig) {
        FFigure = std::move(fig);
        FError.clear();
        FReloaded = true;
        return;
    }
    // The last good figure goes on dancing beneath the message.
    FError = FOptions.Figure + " does not load: " + body::LoadFailure(err);
    Say(FError);
}

RECT TLiveView::BarsRect() const
{
    RECT client;
    GetClientRect(FWindow->Handle(), &client);
    const int h = std::clamp<int>((client.bottom - client.top) / 6, Scaled(24), Scaled(72));
    return {client.left, client.bottom - h, client.right, client.bottom};
}

RECT TLiveView::FigureRect() const
{
    RECT client;
    GetClientRect(FWindow->Handle(), &client);
    const RECT bars = BarsRect();
    const int top = HelpHeight(FDpi);
    const int w = client.right, h = std::max(0, static_cast<int>(bars.top) - top);
    const int side = static_cast<int>(std::min(w, h) * FScale);
    const int cx = w / 2, cy = top + h / 2;
    return {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
}

RECT TLiveView::MessageRect(HDC DC) const
{
    RECT client;
    GetClientRect(FWindow->Handle(), &client);
    const int pad = Scaled(6);
    RECT text = {pad * 2, 0, client.right - pad * 2, 0};
    const std::wstring wide = body::WidenUtf8(FError);
    DrawTextW(DC, wide.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int top = HelpHeight(FDpi) + pad;
    return {pad, top, client.right - pad, top + (text.bottom - text.top) + 2 * pad};
}

void TLiveView::Compose()
{
    RECT client;
    GetClientRect(FWindow->Handle(), &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0)
        return;
    if (!FCanvas || FCanvas->Width() != w || FCanvas->Height() != h) {
        FCanvas.reset();
        FCanvas.emplace(w, h);
        if (!FCanvas->Ok()) {
            FCanvas.reset();
            return;
        }
    }
    HDC dc = FCanvas->DC();
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (FFontDpi != FDpi) {
        FFontDpi = FDpi;
        FFont.Reset(CreateFontW(-Scaled(12), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
            CLEARTYPE_QUALITY, 0, L"Tahoma"));
    }

    // The figure, clipped to the space between the help line and the bars.
    const RECT figure = FigureRect();
    const RECT bars = BarsRect();
    if (FFigure) {
        const int saved = SaveDC(dc);
        const RECT clip = {0, HelpHeight(FDpi), w, bars.top};
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        DrawFigure(dc, figure, *FFigure, &clip);
        RestoreDC(dc, saved);
    }

    TSelectObject font(dc, FFont.Get());
    SetBkMode(dc, TRANSPARENT);

    // The band levels, left bass to treble, then right.
    const int gap = Scaled(3), groupGap = Scaled(14), label = Scaled(14);
    const int barW = std::max(1, (w - 2 * gap - groupGap - 11 * gap) / 12);
    const int total = 12 * barW + 10 * gap + groupGap;
    int x = (w - total) / 2;
    const int top = bars.top + gap, bottom = bars.bottom - label;
    TBrushHandle back(CreateSolidBrush(RGB(40, 40, 40)));
    TBrushHandle left(CreateSolidBrush(RGB(60, 200, 60)));
    TBrushHandle right(CreateSolidBrush(RGB(220, 60, 60)));
    SetTextColor(dc, RGB(150, 150, 150));
    for (int ch = 0; ch < 2; ++ch) {
        for (int b = 0; b < 6; ++b) {
            const RECT well = {x, top, x + barW, bottom};
            FillRect(dc, &well, back.Get());
            const double v = std::clamp(FLevels[ch][b], 0.0, 1.0);
            const RECT level = {x, bottom - static_cast<int>(v * (bottom - top) + 0.5), x + barW, bottom};
            FillRect(dc, &level, ch == 0 ? left.Get() : right.Get());
            wchar_t name[4] = {ch == 0 ? L'L' : L'R', static_cast<wchar_t>(L'0' + b), 0};
            RECT under = {x, bottom, x + barW, bars.bottom};
            DrawTextW(dc, name, -1, &under, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            x += barW + (b == 5 ? groupGap : gap);
        }
    }

    // The help line, with what the window is doing at its right.
    std::string state = FFrozen ? "frozen"
        : FRandom               ? "random levels"
        : FHearing              ? "music heard"
                                : "nothing heard";
    if (FSolo)
        state += ", band " + std::to_string(FSolo - 1) + " alone";
    if (!FNote.empty() && GetTickCount() - FNoteUntil < 0x80000000u)
        FNote.clear();
    if (!FNote.empty())
        state = FNote;
    RECT help = {Scaled(6), 0, w - Scaled(6), Scaled(18)};
    DrawTextW(dc, kKeys, -1, &help, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, RGB(230, 230, 120));
    const std::wstring stateText = body::WidenUtf8(state);
    OffsetRect(&help, 0, Scaled(16));
    DrawTextW(dc, stateText.c_str(), -1, &help,
        DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

    // A save that did not load: the reader's message over the figure until a good one.
    if (!FError.empty()) {
        const RECT box = MessageRect(dc);
        TBrushHandle red(CreateSolidBrush(RGB(140, 0, 0)));
        FillRect(dc, &box, red.Get());
        RECT text = box;
        InflateRect(&text, -Scaled(6), -Scaled(6));
        SetTextColor(dc, RGB(255, 255, 255));
        const std::wstring wide = body::WidenUtf8(FError);
        DrawTextW(dc, wide.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
    }
}

void TLiveView::Show()
{
    if (!FCanvas)
        return;
    {
        TWindowDC dc(FWindow->Handle());
        BitBlt(dc, 0, 0, FCanvas->Width(), FCanvas->Height(), FCanvas->DC(), 0, 0, SRCCOPY);
    }
    GdiFlush();
    if (FReloaded) {
        FReloaded = false;
        char text[64];
        std::snprintf(text, sizeof text, " at %lld", UnixMs());
        Say("showing " + FOptions.Figure + " (" + std::to_string(FFigure->nlimbs) + " limbs)" + text);
    }
}

void TLiveView::ChooseLevels()
{
    FLevels = FRandom ? FRandomLevels : FHeard;
    if (FSolo)
        for (auto& row : FLevels)
            for (int b = 0; b < 6; ++b)
                if (b != FSolo - 1)
                    row[b] = 0;
}

void TLiveView::Tick()
{
    // A modal loop inside a tick would run the next one within it, and a reload there
    // would free the figure this one is posing.
    const TReentryGuard guard(FTicking);
    if (!guard.Entered())
        return;
    Reload(false);
    // Listening starts after the first frame, as in the saver: opening the devices
    // takes longer than a frame.
    if (!FListeningStarted) {
        FListeningStarted = true;
        FListening->Start();
    }
    FListening->Drain();
    const std::uint32_t now = GetTickCount();
    if (!FFrozen) {
        FHearing = FListening->Fill(now, FHeard);
        // R: random levels as without music, whatever is heard.
        if (FRandom)
            body::RefillRandomBands(FRandomLevels, FLastRefill, now);
        ChooseLevels();
    }
    if (FFigure) {
        body::SetDrivingValues(*FFigure, FLevels);
        body::ComputePose(*FFigure);
    }
    Compose();
    Show();
}

void TLiveView::SavePose()
{
    if (!FFigure)
        return;
    const RECT figure = FigureRect();
    const int side = std::clamp<int>(figure.right - figure.left, 64, 4096);
    TDibCanvas canvas(side, side);
    if (!canvas.Ok()) {
        SetNote("cannot make a picture");
        return;
    }
    DrawFigure(canvas.DC(), RECT{0, 0, side, side}, *FFigure);
    // Beside the file (a built-in figure: in the current folder), never over an older one.
    std::wstring stem = FPath.empty() ? body::WidenUtf8("figure" + FOptions.Figure.substr(1)) : FPath;
    const auto slash = stem.find_last_of(L"\\/");
    const auto dot = stem.rfind(L'.');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        stem.erase(dot);
    std::wstring out;
    for (int n = 1; n < 10000; ++n) {
        out = stem + L"-pose" + std::to_wstring(n) + L".png";
        if (GetFileAttributesW(out.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    std::string why;
    if (!canvas.WritePng(out, why)) {
        SetNote("cannot write " + body::NarrowUtf8(out) + ": " + why);
        Say(FNote);
        return;
    }
    SetNote("pose written to " + body::NarrowUtf8(out));
    Say(FNote);
}

void TLiveView::UpdateCaption()
{
    const std::wstring caption = body::WidenUtf8(FOptions.Title.empty() ? FOptions.Figure : FOptions.Title)
        + L" - figview live   (" + kKeys + L")";
    SetWindowTextW(FWindow->Handle(), caption.c_str());
}

void TLiveView::OnChar(wchar_t Key)
{
    switch (Key) {
        case L' ':
            FFrozen = !FFrozen;
            break;
        case L'0':
            FSolo = 0;
            break;
        case L'r':
        case L'R':
            FRandom = !FRandom;
            FLastRefill = 0;
            break;
        case L'+':
        case L'=':
            FScale = std::min(kMaxScale, FScale * kSizeStep);
            break;
        case L'-':
        case L'_':
            FScale = std::max(kMinScale, FScale / kSizeStep);
            break;
        case L's':
        case L'S':
            SavePose();
            break;
        case 27:
            DestroyWindow(FWindow->Handle());
            return;
        default:
            if (Key >= L'1' && Key <= L'6')
                FSolo = Key - L'0';
            break;
    }
    // A frozen pose still shows what changed (a solo, a size).
    if (FFrozen && FFigure) {
        ChooseLevels();
        body::SetDrivingValues(*FFigure, FLevels);
        body::ComputePose(*FFigure);
    }
    Compose();
    Show();
}

void TLiveView::WndProc(TMessage& Message)
{
    // Nothing may leave a window procedure; a fault in one frame is said and the next
    // frame tries again.
    try {
        Handle(Message);
    } catch (const std::exception& E) {
        Say(std::string("error: ") + E.what());
    }
}

void TLiveView::Handle(TMessage& Message)
{
    HWND wnd = FWindow ? FWindow->Handle() : nullptr;
    switch (Message.Msg) {
        case WM_TIMER:
            if (Message.WParam == kTickTimer)
                Tick();
            return;
        case WM_CHAR:
            OnChar(static_cast<wchar_t>(Message.WParam));
            return;
        case WM_ERASEBKGND:
            Message.Result = 1;
            return;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(wnd, &paint);
            EndPaint(wnd, &paint);
            if (wnd) {
                Compose();
                Show();
            }
            return;
        }
        case WM_DPICHANGED: {
            FDpi = HIWORD(Message.WParam);
            const RECT* r = reinterpret_cast<const RECT*>(Message.LParam);
            SetWindowPos(wnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
            info->ptMinTrackSize = {Scaled(240), Scaled(240)};
            return;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return;
        default:
            Message.Result = DefWindowProcW(wnd, Message.Msg, Message.WParam, Message.LParam);
            return;
    }
}

int TLiveView::Run()
{
    BecomeDpiAware();
    Reload(true);

    TListeningSettings settings;
    settings.Enabled = ListeningEnabled;
    settings.HearPlayback = HearPlayback;
    settings.PreparePlayback = PreparePlaybackCapture;
    settings.Trace = [](TListeningTrace Kind, const std::string& Text) {
        if (Kind != ltLevels)
            Say(Text);
    };
    FListening = std::make_unique<TListening>(nullptr, settings);

    TMessageWindowParams params;
    params.ClassName = L"KvFigviewLive";
    params.Style = WS_OVERLAPPEDWINDOW;
    params.ExStyle = 0;
    params.X = CW_USEDEFAULT;
    params.Y = CW_USEDEFAULT;
    params.Width = 640;
    params.Height = 720;
    params.ClassStyle = CS_HREDRAW | CS_VREDRAW;
    try {
        FWindow = std::make_unique<TMessageWindow>(TWndMethod(this, &TLiveView::WndProc), params);
    } catch (const Exception& E) {
        std::fprintf(stderr, "figview: cannot open a window: %s\n", ToUtf8(E.Message()).c_str());
        return 3;
    }
    HWND wnd = FWindow->Handle();
    FDpi = static_cast<UINT>(WindowDpi(wnd));
    // Sized for the monitor's scale, as designed at 96 DPI, and no larger than its work area.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    int width = Scaled(640), height = Scaled(720);
    if (GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        width = std::min<int>(width, (work.right - work.left) * 9 / 10);
        height = std::min<int>(height, (work.bottom - work.top) * 9 / 10);
        SetWindowPos(wnd, nullptr, work.left + (work.right - work.left - width) / 2,
            work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(wnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateCaption();
    ShowWindow(wnd, SW_SHOWNORMAL);
    SetForegroundWindow(wnd);
    SetTimer(wnd, kTickTimer, kTickMs, nullptr);
    Say("watching " + FOptions.Figure);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    FListening->Stop();
    FListening.reset();
    return 0;
}

} // namespace

int RunLiveView(const TLiveOptions& Options)
{
    // Odd figures give infinities or NaNs, never a floating-point fault (as in the saver).
    _controlfp(_MCW_EM, _MCW_EM);
    std::srand(Options.Seed);
    TLiveView view(Options);
    return view.Run();
}
