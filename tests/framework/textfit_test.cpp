// Room for text: a form whose designed controls are too small for their captions
// grows them and moves its layout aside, and lays itself out again for a new DPI.
#include "tests/framework/clipping.h"
#include "tests/framework/dialog.h"

#include <doctest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {
struct TFitFixture {
    TFitFixture()
    {
        RegisterDialogClasses();
        Application->Initialize();
        Application->ResetTerminated();
        Form.reset(new TFitForm(Application));
        Form->Show();
        Application->ProcessMessages();
    }
    std::unique_ptr<TFitForm> Form;
};

int Right(TControl* c)
{
    return c->Left() + c->Width();
}
int Bottom(TControl* c)
{
    return c->Top() + c->Height();
}

std::map<TControl*, RECT> Places(TWinControl* parent, std::map<TControl*, RECT> into = {})
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        into[parent->Controls(i)] = parent->Controls(i)->BoundsRect();
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)))
            into = Places(w, into);
    }
    return into;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void ChangeDpi(TForm* form, int dpi)
{
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    const RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, form->PixelsPerInch()),
        r.top + MulDiv(r.bottom - r.top, dpi, form->PixelsPerInch())};
    form->Perform(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
} // namespace

TEST_CASE_FIXTURE(
    TFitFixture, "text that does not fit grows its control, and the layout around it makes room")
{
    REQUIRE(Form->PixelsPerInch() == 96); // the test display's
    TFitForm& f = *Form;
    const auto found = clipping::Findings(f.Handle());
    CHECK_MESSAGE(found.empty(), clipping::Describe(found));

    // The row: the label grew wider, the edit after it keeps its designed gap.
    CHECK(f.lblNarrow->Width() > 100);
    CHECK(f.edRight->Left() - Right(f.lblNarrow) == 40 - 28);
    CHECK(f.edRight->Width() == 60);
    // Wrapped text grew taller; the check box below keeps its gap, the label beside stays.
    CHECK(f.lblWrap->Height() > 13);
    CHECK(f.lblWrap->Width() == 100);
    CHECK(f.chkBelow->Top() - Bottom(f.lblWrap) == 60 - 53);
    CHECK(f.lblBeside->Left() == 120);
    CHECK(f.lblBeside->Top() == 40);
    CHECK(f.lblBeside->Width() == 100); // its text fits: as designed
    CHECK(f.chkBelow->Width() > 30);
    // The group box grew with its label, keeping the label's designed right margin.
    CHECK(f.grpBox->Width() - Right(f.lblInGroup) == 150 - 108);
    // The form grew to hold them; the button anchored to its corner kept its distances.
    CHECK(f.ClientWidth() > 240);
    CHECK(f.ClientWidth() - Right(f.btnOk) == 240 - 235);
    CHECK(f.ClientHeight() - Bottom(f.btnOk) == 150 - 145);
    CHECK(f.btnOk->Width() == 75);

    // The measure itself sees a label cut short.
    f.lblBeside->SetWidth(10);
    const auto cut = clipping::Findings(f.Handle());
    REQUIRE(cut.size() == 1);
    CHECK(cut[0].Text == L"Fits");
}

TEST_CASE_FIXTURE(
    TFitFixture, "a caption changed to one that does not fit gets its room; one that fits changes nothing")
{
    TFitForm& f = *Form;
    const RECT wrap = f.lblWrap->BoundsRect();
    f.lblBeside->SetCaption(L"Short");
    CHECK(f.lblBeside->Width() == 100);
    f.lblBeside->SetCaption(L"A caption far wider than the hundred pixels of this label");
    CHECK(f.lblBeside->Width() > 200);
    CHECK(Same(f.lblWrap->BoundsRect(), wrap));
    const auto found = clipping::Findings(f.Handle());
    CHECK_MESSAGE(found.empty(), clipping::Describe(found));
}

TEST_CASE_FIXTURE(
    TFitFixture, "a new DPI lays the form out again from its design: fonts, places, room for text")
{
    TFitForm& f = *Form;
    const auto at96 = Places(&f);
    const int client96 = f.ClientWidth();

    ChangeDpi(&f, 192);
    CHECK(f.PixelsPerInch() == 192);
    CHECK(f.Font()->Height() == -22);
    CHECK(f.lblBeside->Font()->Height() == -22); // the parent's font, made again
    CHECK(reinterpret_cast<HFONT>(SendMessageW(f.lblBeside->Handle(), WM_GETFONT, 0, 0))
        == f.lblBeside->Font()->Handle());
    // A control whose text fits is at twice its designed place and size.
    CHECK(Same(f.lblBeside->BoundsRect(), RECT{240, 80, 440, 106}));
    CHECK(f.ClientWidth() >= 2 * 240);
    const auto found = clipping::Findings(f.Handle());
    CHECK_MESSAGE(found.empty(), clipping::Describe(found));

    // And back: exactly the layout it had, nothing left over from the larger one.
    ChangeDpi(&f, 96);
    CHECK(f.Font()->Height() == -11);
    CHECK(f.ClientWidth() == client96);
    for (const auto& [control, place] : Places(&f))
        CHECK_MESSAGE(Same(place, at96.at(control)),
            "moved: ", std::string(control->Name().begin(), control->Name().end()));
}

namespace {
// Whether the form could be drawn each time one of its windows changed size.
std::vector<bool> gDrawableWhenSized;
HWND gSizedForm = nullptr;
LRESULT CALLBACK NoteSizes(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_SIZE
        && (message->hwnd == gSizedForm || IsChild(gSizedForm, message->hwnd)))
        gDrawableWhenSized.push_back(IsWindowVisible(gSizedForm) != FALSE);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_CASE_FIXTURE(TFitFixture, "before a DPI change the form tells the system the size its layout will take")
{
    TFitForm& f = *Form;
    const auto at96 = Places(&f);
    RECT window{};
    GetWindowRect(f.Handle(), &window);

    SIZE size{};
    CHECK(f.Perform(WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&size)) == TRUE);
    // Only asked: the window, its controls, fonts and DPI are as they were.
    RECT still{};
    GetWindowRect(f.Handle(), &still);
    CHECK(Same(still, window));
    CHECK(f.PixelsPerInch() == 96);
    CHECK(f.Font()->Height() == -11);
    for (const auto& [control, place] : Places(&f))
        CHECK_MESSAGE(Same(place, at96.at(control)),
            "moved: ", std::string(control->Name().begin(), control->Name().end()));

    // The system then suggests that size; the change itself draws nothing until the
    // layout for the new DPI is complete.
    gSizedForm = f.Handle();
    gDrawableWhenSized.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, NoteSizes, nullptr, GetCurrentThreadId());
    REQUIRE(hook);
    const RECT suggested{window.left, window.top, window.left + size.cx, window.top + size.cy};
    f.Perform(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    UnhookWindowsHookEx(hook);
    CHECK(f.PixelsPerInch() == 144);
    CHECK_FALSE(gDrawableWhenSized.empty());
    CHECK(std::find(gDrawableWhenSized.begin(), gDrawableWhenSized.end(), true) == gDrawableWhenSized.end());
    CHECK(IsWindowVisible(f.Handle()));

    // The size told is the client area the layout made at 144 DPI in a frame for 144
    // DPI: on a monitor of that DPI the window keeps the suggested size.
    using TAdjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<TAdjust>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    REQUIRE(reinterpret_cast<void*>(adjust) != nullptr);
    RECT expected{0, 0, f.ClientWidth(), f.ClientHeight()};
    adjust(&expected, static_cast<DWORD>(GetWindowLongW(f.Handle(), GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongW(f.Handle(), GWL_EXSTYLE)), 144);
    CHECK(size.cx == expected.right - expected.left);
    CHECK(size.cy == expected.bottom - expected.top);
    const auto found = clipping::Findings(f.Handle());
    CHECK_MESSAGE(found.empty(), clipping::Describe(found));
}
