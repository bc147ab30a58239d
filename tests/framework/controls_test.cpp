// Controls over the real Windows controls: reflected notifications, list
// updates, focus, pages; and drawing on bitmaps.
#include "tests/framework/dialog.h"
#include "tests/framework/probe.h"

#include "framework/Bitmap.h"

#include <doctest.h>

#include <commctrl.h>

#include <memory>

namespace {
// Fixture that gives a test case its own visible form. Application owns the form, but the
// unique_ptr deletes it first, and a deleted component leaves its owner's list, so it is not freed
// twice.
struct TShownDialog {
    std::unique_ptr<TDialogForm> form;
    TShownDialog()
    {
        RegisterProbeClasses();
        RegisterDialogClasses();
        Application->Initialize();
        Application->ResetTerminated();
        form.reset(new TDialogForm(Application));
        form->Show();
        // Works off what showing the form has queued, so that those messages do not turn up in the
        // counts of a test.
        Application->ProcessMessages();
    }
};
} // namespace

TEST_CASE_FIXTURE(TShownDialog, "notifications are reflected to the control that sent them")
{
    TProbeEdit* edit = form->Edit1;
    edit->Log.clear();
    form->Log.clear();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    // Setting the text makes the Windows edit send EN_UPDATE and EN_CHANGE to its parent as
    // WM_COMMAND. The parent passes them back as CN_COMMAND, and that is where OnChange comes
    // from.
    edit->SetText(L"typed");
    CHECK(edit->CountOf(CN_COMMAND, EN_UPDATE) == 1);
    CHECK(edit->CountOf(CN_COMMAND, EN_CHANGE) == 1);
    CHECK(changes == 1);
    CHECK(form->CountOf(WM_COMMAND, EN_UPDATE) == 1); // the parent saw it first

    // A list box's selection change by the keyboard.
    TProbeListBox* list = form->List1;
    // Selects a known row before the log is cleared, so the Down key moves from 0 to 1 and its
    // notification is the one counted.
    list->SetItemIndex(0);
    list->Log.clear();
    // Sent straight to the window procedure, so neither the focus nor the message loop plays a
    // part.
    SendMessageW(list->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    CHECK(list->CountOf(CN_COMMAND, LBN_SELCHANGE) == 1);
    CHECK(list->ItemIndex() == 1);

    // A combo box inside a group box: the group box reflects it.
    TProbeComboBox* combo = form->Combo;
    combo->Log.clear();
    SendMessageW(combo->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    CHECK(combo->CountOf(CN_COMMAND, CBN_SELCHANGE) == 1);
    CHECK(combo->ItemIndex() == 1);

    // A track bar's scroll notification.
    TProbeTrackBar* track = form->Track;
    int moved = 0;
    track->OnChange = [&](TObject*) { ++moved; };
    track->Log.clear();
    SendMessageW(track->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    // A track bar reports through WM_HSCROLL, not WM_COMMAND. One key may bring several scroll
    // messages, hence "at least one", but OnChange must still fire once.
    CHECK(track->CountOf(CN_HSCROLL) >= 1);
    CHECK(track->Position() == 1);
    CHECK(moved == 1);
    track->SetPosition(1); // the same position: nothing to report
    CHECK(moved == 1);
    track->SetPosition(5);
    // Unlike the repeat of position 1, a real change made from code does raise OnChange.
    CHECK(moved == 2);
}

TEST_CASE_FIXTURE(
    TShownDialog, "Items.BeginUpdate and EndUpdate switch redrawing off and on around the change")
{
    TProbeListBox* list = form->List1;
    list->Log.clear();
    list->Items()->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        list->Items()->Add(L"item " + IntToStr(i));
    list->Items()->EndUpdate();
    // The log is boiled down to codes: 0 for redrawing off, 1 for redrawing on, 2 for an added
    // string. The order wanted is 0, ten times 2, then 1.
    std::vector<UINT> seen;
    for (const auto& s : list->Log)
        if (s.Msg == WM_SETREDRAW || s.Msg == LB_ADDSTRING)
            seen.push_back(s.Msg == WM_SETREDRAW ? (s.WParam ? 1u : 0u) : 2u);
    std::vector<UINT> expected{0};
    expected.insert(expected.end(), 10, 2);
    expected.push_back(1);
    CHECK(seen == expected);
    // The form starts the list with three items, so the ten new ones take indexes 3 to 12.
    CHECK(list->Items()->Count() == 13);
    CHECK(list->Items()->Get(3) == L"item 0");
    CHECK(list->Items()->IndexOf(L"ITEM 9") == 12);

    // Combo box items the same way, and items kept across a new window.
    TProbeComboBox* combo = form->Combo;
    combo->Log.clear();
    combo->Items()->BeginUpdate();
    combo->Items()->Add(L"w");
    combo->Items()->EndUpdate();
    // One message switches redrawing off and one switches it on again.
    CHECK(combo->CountOf(WM_SETREDRAW) == 2);
    // Index 3 is the "w" just added behind x, y and z. A fresh combo box window starts empty, so
    // both the items and this selection must be carried over.
    combo->SetItemIndex(3);
    combo->RecreateWnd();
    CHECK(combo->Items()->CommaText() == L"x,y,z,w");
    CHECK(combo->ItemIndex() == 3);
}

TEST_CASE_FIXTURE(TShownDialog, "focus moving inside a form sends CM_EXIT and CM_ENTER")
{
    SetForegroundWindow(form->Handle());
    form->Edit1->SetFocus();
    Application->ProcessMessages();
    // The rest means nothing unless Edit1 really has the focus first, so the test stops here if it
    // has not.
    REQUIRE(form->ActiveControl() == form->Edit1.get());
    form->Edit1->Log.clear();
    form->List1->Log.clear();
    // No messages are pumped before the checks, so CM_EXIT and CM_ENTER must both have arrived by
    // the time SetFocus returns.
    form->List1->SetFocus();
    CHECK(form->Edit1->CountOf(CM_EXIT) == 1);
    CHECK(form->List1->CountOf(CM_ENTER) == 1);
    CHECK(form->ActiveControl() == form->List1.get());

    // A control that takes the focus back on CM_EXIT keeps it.
    struct TStubborn : TEdit {
        using TEdit::TEdit;
        // The base class handles the message first; only then is the focus pulled back, from
        // inside the focus change that is still going on.
        void WndProc(TMessage& m) override
        {
            TEdit::WndProc(m);
            if (m.Msg == CM_EXIT)
                SetFocus();
        }
    };
    auto* stubborn = new TStubborn(form.get());
    stubborn->SetParent(form.get());
    stubborn->SetFocus();
    // The edit asks for the focus, stubborn gets CM_EXIT and takes it back. The form's record and
    // Windows' own focus must agree on the result.
    form->Edit1->SetFocus();
    CHECK(form->ActiveControl() == stubborn);
    CHECK(GetFocus() == stubborn->Handle());
    delete stubborn;
    // Deleting the focused control must clear the form's pointer to it, or ActiveControl would
    // point at freed memory.
    CHECK(form->ActiveControl() == nullptr);
}

TEST_CASE_FIXTURE(TShownDialog, "pages, up-down buddies and check boxes")
{
    TPageControl* pages = form->Pages;
    // Stops the test before Pages(1) is used if the form did not bring both pages.
    REQUIRE(pages->PageCount() == 2);
    TTabSheet* page2 = pages->Pages(1);
    // The form opens on its second page, so the first must be the hidden one.
    CHECK(pages->ActivePage() == page2);
    CHECK(page2->Caption() == L"Two");
    CHECK(page2->Visible());
    CHECK_FALSE(pages->Pages(0)->Visible());
    CHECK(TabCtrl_GetItemCount(pages->Handle()) == 2);
    pages->SetActivePageIndex(0);
    CHECK(TabCtrl_GetCurSel(pages->Handle()) == 0);
    // Switching must hide the old page's window itself, not only move the selected tab.
    CHECK_FALSE(IsWindowVisible(page2->Handle()));

    // FindComponent returns the base type. The cast gives null for a missing name as well as for a
    // wrong type, and the REQUIREs below catch both.
    auto* spin = dynamic_cast<TUpDown*>(form->FindComponent(L"Spin"));
    auto* number = dynamic_cast<TEdit*>(form->FindComponent(L"Number"));
    REQUIRE(spin);
    REQUIRE(number);
    CHECK(spin->Associate() == number);
    // Asks the Windows up-down itself, so the link is shown to exist there and not only in the
    // Associate property.
    CHECK(reinterpret_cast<HWND>(SendMessageW(spin->Handle(), UDM_GETBUDDY, 0, 0)) == number->Handle());
    // The buddy's text follows the position: 4 as the form loads it, then 7 once SetPosition has
    // run.
    CHECK(number->Text() == L"4");
    spin->SetPosition(7);
    CHECK(number->Text() == L"7");
    delete number; // the up-down forgets its buddy
    CHECK(spin->Associate() == nullptr);

    auto* check = new TCheckBox(form.get());
    check->SetParent(form.get());
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    // BM_CLICK goes through the button's own click handling, so the object, the window and the
    // single OnClick are all tested together.
    SendMessageW(check->Handle(), BM_CLICK, 0, 0);
    CHECK(check->Checked());
    CHECK(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    CHECK(clicks == 1);
    check->SetChecked(false);
    CHECK(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0) == BST_UNCHECKED);
}

TEST_CASE("a bitmap's canvas draws with pen, brush and font, and the picture copies it")
{
    TBitmap bmp;
    bmp.SetSize(20, 10);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(RECT{0, 0, 20, 10});
    c->Pen()->SetColor(clLime);
    c->MoveTo(0, 5);
    // LineTo leaves out its end point, so going to x = 20 covers pixels 0 to 19, the full width.
    c->LineTo(20, 5);
    CHECK(c->Pixel(3, 2) == clRed);
    CHECK(c->Pixel(3, 5) == clLime);
    c->Brush()->SetColor(clBlue); // a change while selected replaces the object
    // The right and bottom edges are excluded, so the lime outline lies on x = 10 and 19, y = 0
    // and 3. Pixel (15, 2) is inside it and turns from red to blue.
    c->Rectangle(10, 0, 20, 4);
    CHECK(c->Pixel(15, 2) == clBlue);

    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    CHECK(pic.Empty());
    pic.Assign(&bmp);
    CHECK_FALSE(pic.Empty());
    CHECK(pic.Width() == 20);
    CHECK(changes >= 1);
    CHECK(pic.Bitmap()->Canvas()->Pixel(15, 2) == clBlue);
    // Equal pixels under a different handle: the picture holds its own copy, which does not depend
    // on bmp.
    CHECK(pic.Bitmap()->Handle() != bmp.Handle());

    CHECK_THROWS_AS(bmp.LoadFromResourceName(GetModuleHandleW(nullptr), L"NOSUCHBITMAP"), EResNotFound);
    CHECK(ColorToRGB(clBtnFace) == GetSysColor(COLOR_BTNFACE));
    TColor named;
    CHECK(IdentToColor(L"clbtnface", named));
    // The name is matched without regard to case and gives the symbolic colour. Turning that into
    // the system's present RGB value is left to ColorToRGB.
    CHECK(named == clBtnFace);
    CHECK(ColorToString(clNone) == L"clNone");
}

TEST_CASE_FIXTURE(
    TShownDialog, "Alt and a caption's accelerator reach the control; a pop-up menu reports the chosen item")
{
    auto* check = new TCheckBox(form.get());
    check->SetCaption(L"&Tick me");
    check->SetParent(form.get());
    SetForegroundWindow(form->Handle());
    form->Edit1->SetFocus();
    PostMessageW(form->Edit1->Handle(), WM_SYSCHAR, L'x', 0x20000000); // no such accelerator
    // Posted, not sent, so that it passes through the application's message loop. Bit 29 of the
    // last argument says that Alt is down, and a small t matches the "&T" of the caption.
    PostMessageW(form->Edit1->Handle(), WM_SYSCHAR, L't', 0x20000000);
    Application->ProcessMessages();
    CHECK(check->Checked());
    CHECK(GetFocus() == check->Handle());
    CHECK(IsAccel(L'm', L"&Mouse sensitivity"));
    // A doubled ampersand is a literal one and marks no accelerator.
    CHECK_FALSE(IsAccel(L'a', L"Tom && Jerry"));

    TPopupMenu menu(nullptr);
    std::vector<String> clicked;
    for (const wchar_t* caption : {L"Now", L"-", L"Never"}) {
        auto* item = new TMenuItem(&menu);
        item->Caption = caption;
        // item is captured by value because the loop variable is gone by the time the menu calls
        // this; clicked outlives the call and is captured by reference.
        item->OnClick = [&clicked, item](TObject* sender) {
            CHECK(sender == item);
            clicked.push_back(item->Caption);
        };
        menu.Items()->Add(item);
    }
    // Keys waiting in the queue drive the menu's own loop: down twice skips the separator.
    HWND owner = form->Handle();
    PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(owner, WM_KEYDOWN, VK_RETURN, 0);
    // Does not return until the menu is closed, so the three keys have to be in the queue
    // beforehand.
    menu.Popup(50, 50, owner);
    CHECK(clicked == std::vector<String>{L"Never"});
    // The separator counts as an item: Now is 0, the line is 1 and Never is 2.
    CHECK(menu.Chosen() == menu.Items()->Items(2));
    delete menu.Items()->Items(0);
    // A deleted item takes itself out of the menu, as an owned component leaves its owner.
    CHECK(menu.Items()->Count() == 2);
}

TEST_CASE_FIXTURE(TShownDialog,
    "controls paint: graphic controls through their parent, custom controls themselves, colours by "
    "reflection")
{
    struct TDot : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        void Paint() override
        {
            Canvas()->Brush()->SetColor(clFuchsia);
            // Paint works in the control's own coordinates, so this 2 x 2 square shows up at (250,
            // 150) of the form.
            Canvas()->FillRect(RECT{0, 0, 2, 2});
        }
    };
    struct TSquare : TCustomControl {
        using TCustomControl::TCustomControl;
        void Paint() override
        {
            Canvas()->Brush()->SetColor(clAqua);
            Canvas()->FillRect(ClientRect());
        }
    };
    auto* dot = new TDot(form.get());
    dot->SetParent(form.get());
    dot->SetBounds(250, 150, 10, 10);
    auto* square = new TSquare(form.get());
    square->SetParent(form.get());
    square->SetBounds(0, 0, 8, 8);

    TBitmap target;
    target.SetSize(320, 220);
    HDC dc = target.Canvas()->Handle();
    // The context in wParam makes the form paint into the bitmap and not on the screen. The
    // graphic control has no window of its own and is drawn as part of this.
    SendMessageW(form->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    CHECK(target.Canvas()->Pixel(250, 150) == clFuchsia);
    // The control's own pixel (1, 1), the last one filled. (2, 2) is already outside, because
    // FillRect leaves out the right and bottom edges.
    CHECK(target.Canvas()->Pixel(251, 151) == clFuchsia);
    CHECK(target.Canvas()->Pixel(252, 152) != clFuchsia); // clipped to what Paint drew
    SendMessageW(square->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // The square has its own window and paints from its own corner, so (7, 7) is the last pixel of
    // its 8 x 8 area.
    CHECK(target.Canvas()->Pixel(7, 7) == clAqua);

    // Outside Paint the canvas borrows the parent's context, moved to the control.
    SetForegroundWindow(form->Handle());
    Application->ProcessMessages();
    dot->Canvas()->Brush()->SetColor(clLime);
    dot->Canvas()->FillRect(RECT{0, 0, 20, 20}); // clipped to the 10 x 10 control
    {
        TWindowDC screen(form->Handle());
        // Control pixel (5, 5) is inside and lime. The next check reads x = 262, which is 12 in
        // the control: within the 20 asked for but past its width of 10.
        CHECK(GetPixel(screen, 255, 155) == RGB(0, 255, 0));
        CHECK(GetPixel(screen, 262, 155) != RGB(0, 255, 0));
    }
    FreeDeviceContexts();
    CHECK(dot->Canvas()->Handle() != nullptr); // borrowed again on demand

    // An edit's colours come back from its parent's WM_CTLCOLOREDIT.
    form->Edit1->SetColor(clRed);
    form->Edit1->Font()->SetColor(clYellow);
    // The same message Windows sends before it draws an edit: the context in wParam, the edit's
    // handle in lParam. The answer is the background brush, while the text colour is set in the
    // context itself.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(form->Handle(), WM_CTLCOLOREDIT,
        reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(form->Edit1->Handle())));
    REQUIRE(brush);
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    CHECK(lb.lbColor == RGB(255, 0, 0));
    CHECK(GetTextColor(dc) == RGB(255, 255, 0));
}

TEST_CASE_FIXTURE(
    TShownDialog, "Ctrl+Tab and Ctrl+PageDown turn the pages from whichever control has the focus")
{
    TPageControl* pages = form->Pages;
    auto* number = dynamic_cast<TEdit*>(form->FindComponent(L"Number"));
    REQUIRE(number);
    // A control on the first page, for the focus to go to when its page comes up.
    auto* first = new TEdit(form.get());
    first->SetParent(pages->Pages(0));
    first->SetBounds(4, 4, 40, 21);
    int changes = 0;
    pages->OnChange = [&](TObject*) { ++changes; };
    // Ctrl (and Shift) held in the thread's key state while the key goes through the loop.
    auto press = [&](TWinControl* focus, WPARAM key, bool shift) {
        focus->SetFocus();
        BYTE keys[256] = {};
        // Starts from the thread's present key state, so that only Ctrl and Shift are changed. The
        // high bit, 0x80, means the key is down.
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        Application->ProcessMessages();
        // Both keys are let go again, or the next key press would still be taken with Ctrl held.
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    };
    struct TRow {
        const char* what;
        TWinControl* focus;
        WPARAM key;
        bool shift;
        int page;
        TWinControl* focusAfter; // where the focus is afterwards
    };
    // The rows depend on their order, as each starts from the page the last one left. The form
    // opens on page 1, and the pages then run 0, 1, 0, 1, 0, 1, 0, 1. A row that starts inside a
    // page needs that page to be showing.
    const TRow rows[] = {
        {"Ctrl+Tab in the page: the new page's first control takes the focus", number, VK_TAB, false, 0,
            first},
        {"Ctrl+Shift+Tab wraps round backwards", first, VK_TAB, true, 1, number},
        {"Ctrl+Tab on the tabs: the focus stays there", pages, VK_TAB, false, 0, pages},
        {"Ctrl+PageDown from a list box, which takes Page Down itself", form->List1, VK_NEXT, false, 1,
            form->List1},
        {"Ctrl+PageUp from a drop-down list", form->Combo, VK_PRIOR, false, 0, form->Combo},
        {"Ctrl+PageDown from an edit", form->Edit1, VK_NEXT, false, 1, form->Edit1},
        {"Ctrl+Tab from a button", form->btnOk, VK_TAB, false, 0, form->btnOk},
        {"Ctrl+Tab from a track bar", form->Track, VK_TAB, false, 1, form->Track},
    };
    int expectedChanges = 0;
    for (const TRow& row : rows) {
        CAPTURE(row.what);
        press(row.focus, row.key, row.shift);
        // A page turn must raise OnChange exactly once, so the count goes up by one per row.
        ++expectedChanges;
        CHECK(pages->ActivePageIndex() == row.page);
        CHECK(TabCtrl_GetCurSel(pages->Handle()) == row.page);
        CHECK(IsWindowVisible(pages->Pages(row.page)->Handle()));
        CHECK(changes == expectedChanges);
        CHECK(GetFocus() == row.focusAfter->Handle());
    }

    // Without Ctrl, Tab moves the focus and Page Down is the control's own.
    form->List1->SetFocus();
    // Neither key has Ctrl, so page 1 from the last row must stay and no change may be reported;
    // Tab then takes the focus off the list.
    PostMessageW(form->List1->Handle(), WM_KEYDOWN, VK_NEXT, 1);
    PostMessageW(form->List1->Handle(), WM_KEYDOWN, VK_TAB, 1);
    Application->ProcessMessages();
    CHECK(pages->ActivePageIndex() == 1);
    CHECK(changes == expectedChanges);
    CHECK(GetFocus() != form->List1->Handle());
}
