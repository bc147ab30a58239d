// The notifying controls on a shown form, driven by real typing and clicking.
#include "saverlib/controls/NotifyEdit.h"
#include "saverlib/controls/NotifyLists.h"
#include "saverlib/controls/NotifyRadioButton.h"
#include "saverlib/controls/NotifyTrackBar.h"
#include "saverlib/core/ScrHooks.h"
#include "tests/controls/XInput.h"

#include <doctest.h>

#include <cwctype>
#include <memory>

namespace {
// A form with a digits-only edit, a second edit to tab to, and an OK and a Cancel button.
struct TEditForm {
    // The raw pointers below are created with this form as their owner and are not deleted here,
    // so they are usable only while the form lives.
    std::unique_ptr<TForm> form;
    TNotifyEdit* edit;
    TEdit* other;
    TButton* ok;
    TButton* cancel;
    int changes = 0;
    String reported;

    TEditForm()
    {
        Application->Initialize();
        Application->ResetTerminated();
        form.reset(new TForm(Application, 0));
        form->SetBounds(100, 100, 300, 140);
        edit = new TNotifyEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(8, 8, 120, 21);
        // Only ever clears valid, so it relies on being handed true. Empty text passes because the
        // loop does not run; "4a" fails at the a.
        edit->OnValidateOrChange = [](TObject*, String& text, bool& valid) {
            for (wchar_t c : text)
                if (!iswdigit(c))
                    valid = false;
        };
        // The text is read inside the handler, which shows what the edit held at the moment of the
        // report.
        edit->OnChange = [this](TObject*) {
            ++changes;
            reported = edit->Text();
        };
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(8, 40, 120, 21);
        ok = new TButton(form.get());
        ok->SetParent(form.get());
        ok->SetBounds(140, 8, 75, 25);
        ok->SetCaption(L"OK");
        ok->SetModalResult(mrOk);
        cancel = new TButton(form.get());
        cancel->SetParent(form.get());
        cancel->SetBounds(140, 40, 75, 25);
        cancel->SetCaption(L"Cancel");
        cancel->SetModalResult(mrCancel);
        form->Show();
        Pump(100);
        FocusForTyping(edit);
        // Drops whatever the set-up may have counted, so tests start from zero.
        changes = 0;
    }
    bool EditFocused() { return GetFocus() == edit->Handle(); }
};
} // namespace

TEST_CASE_FIXTURE(TEditForm, "with iaNever a refused key leaves the old text and the caret where it was")
{
    edit->SetInvalidityAllowed(iaNever);
    Xdo("type 12");
    CHECK(edit->Text() == L"12");
    // The caret stands after "12"; Left moves it to 1 and the x is refused there.
    Xdo("key Left type x");
    CHECK(edit->Text() == L"12");
    CHECK(edit->SelStart() == 1);
    CHECK(edit->SelLength() == 0);
    CHECK(edit->Valid());
    // The 5 goes in at the kept caret: "1", "5", "2" gives "152". A caret thrown to the end would
    // give "125", one thrown to the start "512".
    Xdo("type 5");
    CHECK(edit->Text() == L"152");
    CHECK(edit->Color() == clWindow);
}

TEST_CASE_FIXTURE(
    TEditForm, "invalid text is coloured and kept, and the policy decides whether the focus may leave")
{
    struct Case {
        TNotifyEditInvalidityAllowed policy;
        bool leavesByTab;
        bool leavesToCancel;
    };
    // The middle row separates the two ways out: Tab is held back, yet a click on Cancel gets
    // through. The outer rows refuse or allow both.
    const Case cases[] = {
        {iaInsideOnly, false, false},
        {iaInsideMainly, false, true},
        {iaAlways, true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(static_cast<int>(c.policy));
        // A previous round may have left the focus elsewhere. The text is emptied before the
        // policy changes, so the new policy starts on valid text rather than on the "4a" of the
        // round before.
        FocusForTyping(edit);
        edit->SetText(L"");
        edit->SetInvalidityAllowed(c.policy);
        Xdo("type 4a");
        CHECK(edit->Text() == L"4a");
        CHECK_FALSE(edit->Valid());
        CHECK(edit->Color() == clRed);
        CHECK(edit->NormalColor() == clWindow);

        Xdo("key Tab");
        CHECK(EditFocused() == !c.leavesByTab);

        // With iaAlways the Tab has moved the focus away, so the click must start from the edit
        // again.
        FocusForTyping(edit);
        // Cleared so that an mrCancel found below comes from this round's click.
        form->SetModalResult(mrNone);
        Xdo("mousemove " + ScreenCentre(cancel) + " click 1");
        CHECK(EditFocused() == !c.leavesToCancel);
        if (c.leavesToCancel)
            CHECK(form->ModalResult() == mrCancel);
        CHECK(edit->Text() == L"4a");
    }
}

TEST_CASE_FIXTURE(
    TEditForm, "a valid change is reported at once, or when the focus leaves with niOnKillFocus")
{
    Xdo("type 7");
    CHECK(changes == 1);
    CHECK(reported == L"7");

    edit->SetNotifyImmediacy(niOnKillFocus);
    // Two keystrokes are held back and come out as a single report on Tab, taking changes from 1
    // to 2 with the final text "789".
    Xdo("type 89");
    CHECK(changes == 1);
    CHECK(edit->ChangePending());
    Xdo("key Tab");
    CHECK(changes == 2);
    CHECK(reported == L"789");

    // Switching back with a change pending reports it at once.
    FocusForTyping(edit);
    Xdo("type 0");
    CHECK(changes == 2);
    edit->SetNotifyImmediacy(niImmediate);
    CHECK(changes == 3);
    CHECK(reported == L"7890");
}

TEST_CASE_FIXTURE(TEditForm, "OK is refused while an edit is invalid, and reports a pending change first")
{
    edit->SetNotifyImmediacy(niOnKillFocus);
    Xdo("type 3z");
    // Wherever the focus stands after this call, the refused OK has to end with the edit focused;
    // the BackSpace below depends on it.
    other->SetFocus();
    CHECK(edit->Valid() == false);
    CHECK_FALSE(NotifyEditIsDialogOkay(form.get())); // through the core's hook
    CHECK(EditFocused());

    // Removes the z and leaves "3", which is valid but still unreported under niOnKillFocus, as
    // the focus has not left.
    Xdo("key BackSpace");
    CHECK(edit->Valid());
    CHECK(changes == 0);
    // An accepted OK delivers the pending change itself, so changes goes from 0 to 1 though the
    // test moves no focus.
    CHECK(NotifyEditIsDialogOkay(form.get()));
    CHECK(changes == 1);
    CHECK(reported == L"3");
    CHECK_FALSE(edit->ChangePending());
}

namespace {
struct TListForm {
    std::unique_ptr<TForm> form;
    TListForm()
    {
        Application->Initialize();
        form.reset(new TForm(Application, 0));
        form->SetBounds(100, 100, 400, 240);
        form->Show();
    }
    template <class T> T* Add(int left, int top)
    {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(left, top, 120, 80);
        return c;
    }
};

// The same checks for the list box and the combo box.
template <class T> void CheckListReports(TListForm& f, const char* keyForNext)
{
    T* list = f.Add<T>(8, 8);
    // -1 cannot be a count, so a missing report shows up as such.
    int contents = 0, selections = 0, countSeen = -1;
    list->OnContentsChange = [&](TObject*) {
        ++contents;
        countSeen = list->Items()->Count();
    };
    list->OnSelectionChange = [&](TObject*) { ++selections; };
    // Ten additions inside the update give one report when it ends, and the handler then sees 10
    // items.
    list->Items()->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        list->Items()->Add(L"item " + IntToStr(i));
    list->Items()->EndUpdate();
    CHECK(contents == 1);
    CHECK(countSeen == 10);
    list->Items()->Add(L"one more"); // reported after the list holds it
    CHECK(contents == 2);
    CHECK(countSeen == 11);
    list->Items()->Delete(0);
    CHECK(contents == 3);
    CHECK(countSeen == 10);

    list->SetItemIndex(0);
    CHECK(selections == 0); // the program's own choice is no user change
    FocusForTyping(list);
    Xdo(std::string("key ") + keyForNext);
    CHECK(selections == 1);
    CHECK(list->ItemIndex() == 1);
    // Both handlers refer to locals of this function, so the control goes before they do.
    delete list;
}
} // namespace

TEST_CASE_FIXTURE(TListForm, "list controls report one contents change per update and each user selection")
{
    SUBCASE("list box")
    {
        CheckListReports<TNotifyListBox>(*this, "Down");
    }
    SUBCASE("combo box")
    {
        CHECK(TNotifyComboBox(nullptr).Style() == csDropDownList);
        CheckListReports<TNotifyComboBox>(*this, "Down");
    }
}

TEST_CASE_FIXTURE(TListForm, "a track bar reports each distinct position once")
{
    auto* track = Add<TNotifyTrackBar>(8, 100);
    track->SetRange(0, 10);
    std::vector<int> seen;
    track->OnPositionChange = [&](TObject*) { seen.push_back(track->Position()); };
    track->SetPosition(4);
    track->SetPosition(4);
    CHECK(seen == std::vector<int>{4});
    FocusForTyping(track);
    // Right steps from 4 to 5 and End jumps to the maximum, 10.
    Xdo("key Right");
    Xdo("key End");
    CHECK(seen == std::vector<int>{4, 5, 10});
    // Dragging the thumb to the left end.
    Xdo("mousemove " + ScreenPoint(track, track->Width() - 12, 12) + " mousedown 1 mousemove "
        + ScreenPoint(track, 0, 12) + " mouseup 1");
    CHECK(track->Position() == 0);
    // The drag may report positions on the way, so the test asks only that 0 comes last and just
    // once.
    CHECK(seen.back() == 0);
    CHECK(std::count(seen.begin(), seen.end(), 0) == 1);
}

namespace {
class TStateRadio : public TNotifyRadioButton {
public:
    using TNotifyRadioButton::TNotifyRadioButton;
    int States = 0;
    // Replaces the inherited method without calling it and counts changes in both directions.
    void StateChanged() override { ++States; }
};
} // namespace

TEST_CASE_FIXTURE(TListForm, "a radio button checks itself on a click and leaves its siblings alone")
{
    auto* first = Add<TStateRadio>(8, 8);
    auto* second = Add<TStateRadio>(8, 40);
    // Add made both 80 high, so at tops 8 and 40 they overlapped. At 17 high they are apart, and
    // the click at (6, 8) in the second reaches it alone.
    first->SetBounds(8, 8, 113, 17);
    second->SetBounds(8, 40, 113, 17);
    second->SetCaption(L"Second");
    CHECK(TNotifyRadioButton(nullptr).Width() == 113);
    int clicks = 0;
    second->OnClick = [&](TObject*) { ++clicks; };
    first->SetChecked(true);
    CHECK(first->States == 1);
    CHECK(first->TabStop());
    CHECK_FALSE(second->TabStop());
    Xdo("mousemove " + ScreenPoint(second, 6, 8) + " click 1");
    CHECK(second->Checked());
    CHECK(second->States == 1);
    CHECK(clicks == 1);
    CHECK(SendMessageW(second->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    CHECK(first->Checked()); // no sibling is unchecked here
    CHECK(SendMessageW(first->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    Xdo("mousemove " + ScreenPoint(second, 6, 8) + " click 1");
    CHECK(clicks == 1); // already checked: nothing changes
    CHECK(second->States == 1);
    // Clearing the check from code counts as a state change but raises no OnClick.
    second->SetChecked(false);
    CHECK(second->States == 2);
    CHECK(clicks == 1);
    CHECK(SendMessageW(second->Handle(), BM_GETCHECK, 0, 0) == BST_UNCHECKED);
}

TEST_CASE_FIXTURE(TEditForm, "with iaNever an edit without a window gets its last valid text back")
{
    // Not placed on the form: it has no window, as while a dialog is still being read.
    auto* hidden = new TNotifyEdit(form.get());
    hidden->OnValidateOrChange = edit->OnValidateOrChange;
    hidden->SetInvalidityAllowed(iaNever);
    hidden->SetText(L"12");
    // Validity is updated by hand after each SetText. "12" passes and becomes the text to return
    // to, so "1a" is replaced by "12".
    hidden->UpdateValidity();
    hidden->SetText(L"1a");
    hidden->UpdateValidity();
    CHECK_FALSE(hidden->HandleAllocated());
    CHECK(hidden->Text() == L"12");
    CHECK(hidden->Valid());
    CHECK(hidden->Color() == clWindow);
    // Other policies keep the invalid text, coloured.
    hidden->SetInvalidityAllowed(iaAlways);
    hidden->SetText(L"1b");
    hidden->UpdateValidity();
    CHECK(hidden->Text() == L"1b");
    CHECK(hidden->Color() == clRed);
}
