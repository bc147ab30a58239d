// The settings dialog at the display's DPI, in this process: laid out for that DPI,
// every text whole on every page, the monitor and corner cells at their drawn
// sizes; with a folder, a picture of each page goes there.
//   dpi_dialog.exe DPI [folder]    exit code: the number of failures
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/Config.h"
#include "app/Main.h"
#include "framework/Application.h"
#include "saverlib/controls/NotifyCorners.h"
#include "saverlib/controls/ScrMonitor.h"
#include "tests/framework/clipping.h"
#include "tools/figview/PngFile.h"

namespace {
int gFailures = 0;
void Fail(const std::string& what)
{
    std::printf("FAIL: %s\n", what.c_str());
    ++gFailures;
}

void Pump(int ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(ms)) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// The dialog's client area as the screen shows it.
void Shoot(TForm* form, const std::wstring& path)
{
    RECT r{};
    GetClientRect(form->Handle(), &r);
    MapWindowPoints(form->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    TDibCanvas shot(r.right - r.left, r.bottom - r.top);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.DC(), 0, 0, shot.Width(), shot.Height(), screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::string err;
    if (!shot.WritePng(path, err))
        Fail("picture not written: " + err);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int dpi = argc > 1 ? _wtoi(argv[1]) : 96;
    const std::wstring folder = argc > 2 ? argv[2] : L"";
    Application->Initialize();
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    auto* form = new TConfigForm(Application);
    form->SetBounds(0, 0, form->Width(), form->Height());
    form->Show();
    Pump(500);

    std::printf("laid out for %d DPI: client %d x %d, font height %d\n", form->PixelsPerInch(),
        form->ClientWidth(), form->ClientHeight(), form->Font()->Height());
    if (form->PixelsPerInch() != dpi)
        Fail("laid out for " + std::to_string(form->PixelsPerInch()) + " DPI, not " + std::to_string(dpi));
    if (form->Font()->Height() != MulDiv(-11, dpi, 96))
        Fail("font height " + std::to_string(form->Font()->Height()));
    if (form->ClientWidth() < MulDiv(373, dpi, 96) || form->ClientHeight() < MulDiv(425, dpi, 96))
        Fail("client area smaller than designed at this DPI");
    // The pictures at the sizes of their drawings for this DPI.
    auto* monitor = dynamic_cast<TScrMonitor*>(form->FindComponent(L"monCorners"));
    auto* corners = dynamic_cast<TNotifyCorners*>(form->FindComponent(L"corCorners"));
    if (!monitor || !corners)
        Fail("no monitor picture");
    else {
        if (monitor->Width() != MulDiv(184, dpi, 96) || monitor->Height() != MulDiv(170, dpi, 96))
            Fail("monitor " + std::to_string(monitor->Width()) + " x " + std::to_string(monitor->Height()));
        const RECT cell = corners->GetCornerRect(0);
        if (cell.right != MulDiv(24, dpi, 96) || cell.bottom != MulDiv(22, dpi, 96))
            Fail("corner cell " + std::to_string(cell.right) + " x " + std::to_string(cell.bottom));
    }

    const auto found = clipping::Findings(form->Handle());
    for (const auto& f : found)
        Fail("cut short: " + clipping::Describe({f}));
    // The Audio page's help for the other source fits the same layout.
    MainForm->AudioSource->SetIndex(1);
    Pump(100);
    for (const auto& f : clipping::Findings(form->Handle()))
        Fail("cut short with the recording device's help: " + clipping::Describe({f}));
    MainForm->AudioSource->SetIndex(0);
    Pump(100);
    // The Stick Figures page, laid out anew for its list, preview and buttons: every
    // control inside the page, none over another.
    {
        const HWND page = form->tsSticks->Handle();
        RECT inside{};
        GetClientRect(page, &inside);
        std::vector<std::pair<std::string, RECT>> boxes;
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(HWND_DESKTOP, page, reinterpret_cast<POINT*>(&r), 2);
            wchar_t text[64] = {}, cls[64] = {};
            GetWindowTextW(child, text, 64);
            GetClassNameW(child, cls, 64);
            std::string name;
            for (wchar_t c : std::wstring(cls) + L" '" + text + L"'")
                name += c < 128 ? static_cast<char>(c) : '?';
            if (r.left < 0 || r.top < 0 || r.right > inside.right || r.bottom > inside.bottom)
                Fail("outside its page: " + name);
            for (const auto& [other, box] : boxes) {
                RECT both{};
                if (IntersectRect(&both, &r, &box))
                    Fail(name + " lies over " + other);
            }
            boxes.emplace_back(name, r);
        }
    }

    const wchar_t* pages[] = {L"general", L"audio", L"figures"};
    for (int i = 0; i < form->PageControl->PageCount(); ++i) {
        form->PageControl->SetActivePageIndex(i);
        form->Repaint();
        Pump(300);
        if (!folder.empty() && i < 3)
            Shoot(form, folder + L"\\config-" + std::to_wstring(dpi) + L"-" + pages[i] + L".png");
    }
    delete form;
    MainForm->Free();
    MainForm = nullptr;
    std::printf("%d failures\n", gFailures);
    return gFailures;
}
