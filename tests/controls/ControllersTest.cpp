// Controls bound to setting values through their controllers, on a form streamed
// from a resource: the value changed from code and the control showing it, the
// control changed by real input and the value following.
#include "saverlib/controls/ScrButtons.h"
#include "saverlib/controls/ScrCorners.h"
#include "saverlib/controls/ScrEdit.h"
#include "saverlib/controls/ScrLists.h"
#include "saverlib/controls/ScrMonitor.h"
#include "saverlib/controls/ScrTextControllers.h"
#include "saverlib/controls/ScrTrackBar.h"
#include "saverlib/core/ScrHooks.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVScreenMode.h"
#include "saverlib/values/ScrVStrings.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVString.h"
#include "tests/controls/XInput.h"

#include <doctest.h>

#include <commctrl.h>

#include <memory>

namespace {
// Each field carries the name of a component on the form and is used like a pointer to it. The
// values come first, then the controls that show them. Several controls share one value on
// purpose: Whole has an edit and a track bar, Sensitivity a combo box, a list box and three radio
// buttons, so a change through one can be checked in the others.
class TBindingForm : public TForm {
    KV_CLASS(TBindingForm, TForm)
public:
    explicit TBindingForm(TComponent* AOwner) : TForm(AOwner) { }
    TFormField<TScrVInteger> Whole{this, L"Whole"};
    TFormField<TScrVInteger> Delay{this, L"Delay"};
    TFormField<TScrVIndex> Sensitivity{this, L"Sensitivity"};
    TFormField<TScrVBoolean> Flag{this, L"Flag"};
    TFormField<TScrVString> Words{this, L"Words"};
    TFormField<TScrVString> Corners{this, L"Corners"};
    TFormField<TScrEdit> WholeEdit{this, L"WholeEdit"};
    TFormField<TScrUpDown> WholeUpDown{this, L"WholeUpDown"};
    TFormField<TScrTrackBar> WholeTrack{this, L"WholeTrack"};
    TFormField<TScrEdit> DelayEdit{this, L"DelayEdit"};
    TFormField<TScrUpDown> DelayUpDown{this, L"DelayUpDown"};
    TFormField<TScrComboBox> DelayUnitsBox{this, L"DelayUnitsBox"};
    TFormField<TScrComboBox> SensitivityBox{this, L"SensitivityBox"};
    TFormField<TScrListBox> SensitivityList{this, L"SensitivityList"};
    TFormField<TScrRadioButton> High{this, L"High"};
    TFormField<TScrRadioButton> Normal{this, L"Normal"};
    TFormField<TScrRadioButton> Low{this, L"Low"};
    TFormField<TScrCheckBox> FlagBox{this, L"FlagBox"};
    TFormField<TScrEdit> WordsEdit{this, L"WordsEdit"};
    TFormField<TLabel> WordsLabel{this, L"WordsLabel"};
    TFormField<TLabel> HotLabel{this, L"HotLabel"};
    TFormField<TScrCorners> Picker{this, L"Picker"};
};
} // namespace

// Publishes no methods, unlike TEventForm further down, which lists the ones a resource may name.
KV_CLASS_IMPL(TBindingForm)
{
    return {};
}

namespace {
// doctest builds the fixture anew for each test case, so every case starts with a freshly streamed
// form and its first values: Whole 10, Delay 15, Sensitivity 1, Flag false.
struct TShownBindings {
    std::unique_ptr<TBindingForm> form;
    TShownBindings()
    {
        RegisterClass(TBindingForm::StaticClass());
        Application->Initialize();
        // Application is shared by all the cases, so a terminated state left by an earlier one is
        // cleared before this one pumps messages.
        Application->ResetTerminated();
        // Application is the owner, but the unique_ptr deletes the form when the case ends, well
        // before Application goes.
        form.reset(new TBindingForm(Application));
        form->SetBounds(40, 40, form->Width(), form->Height());
        form->Show();
        // Handles messages for a tenth of a second, so that the window is up before a case looks
        // at it or sends it input.
        Pump(100);
    }

    // Copies the items out so that a whole list can be compared in one check, order included.
    std::vector<String> ItemsOf(TStrings* items)
    {
        std::vector<String> v;
        for (int i = 0; i < items->Count(); ++i)
            v.push_back(items->Get(i));
        return v;
    }
    // In the order of the indexes they stand for: High is 0, Normal 1 and Low 2.
    std::vector<bool> Radios()
    {
        return {form->High->Checked(), form->Normal->Checked(), form->Low->Checked()};
    }
};

// The fourth choice has no radio button, so index 3 leaves all three off.
const std::vector<String> kSensitivity{L"High", L"Normal", L"Low", L"Ignore mouse movement"};

// Says the hot-corner service runs, whatever the system has.
class TLiveCornersController : public TScrCornersStringController {
public:
    using TScrCornersStringController::TScrCornersStringController;
    // A case can turn this off and on again to play a service that starts later; the picker
    // notices at the next Recheck.
    bool Live = true;

protected:
    bool QueryHotServices() override { return Live; }
};
} // namespace

TEST_CASE_FIXTURE(TShownBindings, "after streaming every control shows its value")
{
    CHECK(form->WholeEdit->Text() == L"10");
    CHECK(form->WholeEdit->Controller()->Name() == L"Controller1");
    CHECK(form->WholeEdit->Controller()->Owner() == form->WholeEdit.get());
    CHECK(form->WholeUpDown->Min() == 0);
    CHECK(form->WholeUpDown->Max() == 60);
    CHECK(form->WholeUpDown->Position() == 10);
    CHECK(form->WholeTrack->Min() == 0);
    CHECK(form->WholeTrack->Max() == 60);
    CHECK(form->WholeTrack->Position() == 10);
    CHECK(form->DelayEdit->Text() == L"15");
    CHECK(ItemsOf(form->DelayUnitsBox->Items()) == std::vector<String>{L"seconds", L"minutes"});
    CHECK(form->DelayUnitsBox->ItemIndex() == 0);
    // The stored items are replaced by the range captions.
    CHECK(ItemsOf(form->SensitivityBox->Items()) == kSensitivity);
    CHECK(form->SensitivityBox->ItemIndex() == 1);
    CHECK(ItemsOf(form->SensitivityList->Items()) == kSensitivity);
    CHECK(form->SensitivityList->ItemIndex() == 1);
    CHECK(Radios() == std::vector<bool>{false, true, false});
    CHECK_FALSE(form->FlagBox->Checked());
    CHECK(form->WordsEdit->Text() == L"hello");
    CHECK(form->WordsLabel->Caption() == L"hello");
    CHECK(form->Picker->GetStringFromCorners() == L"Y--N");
    // Nothing is stored back while the form streams and shows.
    CHECK(form->Whole->GetValue() == 10);
    CHECK(form->Delay->GetValue() == 15);
    // Text the edit puts in for itself must not count as a change made by the user.
    CHECK_FALSE(form->WholeEdit->ChangePending());
    std::vector<TComponent*> children;
    // The edit hands out its controller as its one child, which fits the ownership checked above:
    // the edit owns it, not the form.
    form->WholeEdit->GetChildren([&](TComponent* c) { children.push_back(c); }, form.get());
    CHECK(children == std::vector<TComponent*>{form->WholeEdit->Controller()});
}

TEST_CASE_FIXTURE(TShownBindings, "a value changed from code shows in every control bound to it")
{
    form->Whole->SetValue(42);
    CHECK(form->WholeEdit->Text() == L"42");
    CHECK(form->WholeTrack->Position() == 42);
    CHECK(form->WholeEdit->Valid());

    struct Case {
        int index;
        std::vector<bool> radios;
    };
    // Index 3 is a choice without a radio button, and -1 is no choice at all. Both leave the radio
    // buttons off, but the lists still tell them apart.
    const Case cases[] = {{3, {false, false, false}}, {0, {true, false, false}}, {2, {false, false, true}},
        {-1, {false, false, false}}};
    for (const Case& c : cases) {
        CAPTURE(c.index);
        form->Sensitivity->SetIndex(c.index);
        CHECK(form->SensitivityBox->ItemIndex() == c.index);
        CHECK(form->SensitivityList->ItemIndex() == c.index);
        CHECK(Radios() == c.radios);
    }

    form->Flag->SetValue(true);
    CHECK(form->FlagBox->Checked());
    // Asks the window too, since the property could be right while the button on the screen was
    // not updated.
    CHECK(SendMessageW(form->FlagBox->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    form->Words->SetValue(L"abc def");
    CHECK(form->WordsEdit->Text() == L"abc def");
    CHECK(form->WordsLabel->Caption() == L"abc def");
    // One character for each corner, read strictly: the small "y" and the "x" are not known
    // actions and become "-", "N" stays, and the absent fourth becomes "-" too, giving "-N--".
    form->Corners->SetValue(L"yNx");
    CHECK(form->Picker->GetStringFromCorners() == L"-N--");
    // A new range rebuilds the list.
    form->Sensitivity->GetRanges()->AddRange(L"Extra", 1000000, 2000000, 1500000);
    CHECK(form->SensitivityBox->Items()->Count() == 5);
    CHECK(form->SensitivityList->Items()->Get(4) == L"Extra");
}

TEST_CASE_FIXTURE(TShownBindings, "typing into a bound edit stores valid text and colours invalid text")
{
    FocusForTyping(form->WholeEdit);
    // End and then shift+Home select the whole text, so the typing replaces the old number instead
    // of adding to it.
    Xdo("key End shift+Home type 25");
    CHECK(form->Whole->GetValue() == 25);
    CHECK(form->WholeTrack->Position() == 25);
    CHECK(form->WholeEdit->Text() == L"25"); // not rewritten while typing

    // The text is checked after each key. "9" is within 0 to 60 and is stored; "90" is above 60,
    // so it stays in the edit, coloured as invalid, and the value keeps 9.
    Xdo("key End shift+Home type 90");
    CHECK(form->WholeEdit->Text() == L"90");
    CHECK_FALSE(form->WholeEdit->Valid());
    CHECK(form->WholeEdit->Color() == form->WholeEdit->ColorInvalid());
    CHECK(form->Whole->GetValue() == 9); // "9" was valid on the way
    // An edit with invalid text makes the answer false, so a dialog asking this way does not close
    // on it.
    CHECK_FALSE(NotifyEditIsDialogOkay(form.get()));

    // Leaves "9", which is valid again, so the normal colour must return without the focus leaving
    // the edit.
    Xdo("key BackSpace");
    CHECK(form->WholeEdit->Valid());
    CHECK(form->WholeEdit->Color() == clWindow);

    FocusForTyping(form->WordsEdit);
    Xdo("key End shift+Home type Fine");
    CHECK(form->Words->GetValue() == L"Fine");
    CHECK(form->WordsLabel->Caption() == L"Fine");
}

TEST_CASE_FIXTURE(TShownBindings, "selecting, clicking and dragging move the value")
{
    FocusForTyping(form->SensitivityBox);
    // Starts from Normal, index 1, so one step down selects Low, index 2.
    Xdo("key Down");
    CHECK(form->Sensitivity->GetIndex() == 2);
    CHECK(form->SensitivityList->ItemIndex() == 2);
    CHECK(Radios() == std::vector<bool>{false, false, true});

    // Six pixels below the top of the list box is within its first row, so this picks index 0.
    Xdo("mousemove " + ScreenPoint(form->SensitivityList, 20, 6) + " click 1");
    CHECK(form->Sensitivity->GetIndex() == 0);
    CHECK(form->SensitivityBox->ItemIndex() == 0);

    // A radio group on one value: checking the second unchecks the others.
    Xdo("mousemove " + ScreenPoint(form->Normal, 6, 8) + " click 1");
    CHECK(form->Sensitivity->GetIndex() == 1);
    CHECK(Radios() == std::vector<bool>{false, true, false});
    // The button that lost its check is asked through its window, to see that the native control
    // followed as well.
    CHECK(SendMessageW(form->High->Handle(), BM_GETCHECK, 0, 0) == BST_UNCHECKED);

    // Flag starts false, so the first click sets it and the second clears it again.
    Xdo("mousemove " + ScreenPoint(form->FlagBox, 6, 8) + " click 1");
    CHECK(form->Flag->GetValue());
    Xdo("mousemove " + ScreenPoint(form->FlagBox, 6, 8) + " click 1");
    CHECK_FALSE(form->Flag->GetValue());

    // Dragging the thumb to the right end.
    TScrTrackBar* track = form->WholeTrack;
    // The thumb's place depends on the position and on how the control is drawn, so it is asked
    // for instead of being worked out here.
    RECT thumb{};
    SendMessageW(track->Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int thumbY = (thumb.top + thumb.bottom) / 2;
    // The drag ends 20 pixels past the right edge. The position stops at the maximum, 60, so the
    // result does not hang on the exact width.
    Xdo("mousemove " + ScreenPoint(track, (thumb.left + thumb.right) / 2, thumbY) + " mousedown 1 mousemove "
        + ScreenPoint(track, track->Width() + 20, thumbY) + " mouseup 1");
    CHECK(form->Whole->GetValue() == 60);
    CHECK(form->WholeEdit->Text() == L"60");

    // The up-down's lower arrow steps the value down through the edit.
    TScrUpDown* upDown = form->WholeUpDown;
    // Four pixels above the bottom edge is inside the lower arrow. The drag left the value at 60,
    // so one click gives 59.
    Xdo("mousemove " + ScreenPoint(upDown, upDown->Width() / 2, upDown->Height() - 4) + " click 1");
    CHECK(form->WholeEdit->Text() == L"59");
    CHECK(form->Whole->GetValue() == 59);
}

TEST_CASE_FIXTURE(TShownBindings, "a units list chooses its unit from the delay it first sees")
{
    // Controller() gives the edit's general controller type; the cast reaches the kind that works
    // with a units list and yields null if the form had another kind.
    auto* magnitude = dynamic_cast<TScrEditIntegerMagnitudeController*>(form->DelayEdit->Controller());
    REQUIRE(magnitude);
    struct Case {
        int seconds;
        const wchar_t* text;
        int unit;
    };
    // From 60 seconds on the delay is shown in minutes, and below that in seconds. Only whole
    // minutes show: 120 gives 2 and 90 gives 1, while 59 stays 59 seconds.
    const Case cases[] = {{120, L"2", 1}, {90, L"1", 1}, {60, L"1", 1}, {59, L"59", 0}};
    for (const Case& c : cases) {
        CAPTURE(c.seconds);
        form->Delay->SetValue(c.seconds);
        // The unit is chosen when a controller first sees the delay, so each case needs a new one,
        // made after the delay is set.
        auto* units = new TScrListBoxTwoUnitsController(form.get());
        // Joins the pair: the edit's controller learns of the units list too, as the next check
        // shows, and so can turn the delay into the number for the chosen unit.
        units->SetMagnitudeController(magnitude);
        CHECK(magnitude->UnitsController() == units);
        form->DelayUnitsBox->SetController(units);
        CHECK(form->DelayUnitsBox->ItemIndex() == c.unit);
        CHECK(form->DelayEdit->Text() == c.text);
        // Neither showing nor an untouched OK stores the shown number back.
        CHECK(NotifyEditIsDialogOkay(form.get()));
        // The case of 90 is the telling one: the edit shows 1 minute, so storing that back would
        // turn the delay into 60.
        CHECK(form->Delay->GetValue() == c.seconds);
    }
}

TEST_CASE_FIXTURE(TShownBindings, "choosing a unit keeps the number and changes its meaning")
{
    // Not a whole number of minutes, so the edit shows 1 while the value still holds 90. Choosing
    // a unit below must work from the number shown.
    form->Delay->SetValue(90);
    auto* units = new TScrListBoxTwoUnitsController(form.get());
    units->SetMagnitudeController(
        dynamic_cast<TScrEditIntegerMagnitudeController*>(form->DelayEdit->Controller()));
    form->DelayUnitsBox->SetController(units);
    CHECK(form->DelayEdit->Text() == L"1");
    CHECK(form->DelayUpDown->Max() == 60); // 3600 seconds in minutes

    FocusForTyping(form->DelayUnitsBox);
    Xdo("key Up"); // seconds
    CHECK(form->DelayUnitsBox->ItemIndex() == 0);
    // The 1 on show now means one second, so 90 is replaced by 1. Converting the delay would have
    // kept 90 and changed the text instead.
    CHECK(form->Delay->GetValue() == 1);
    CHECK(form->DelayEdit->Text() == L"1");
    CHECK(form->DelayUpDown->Max() == 3600);

    FocusForTyping(form->DelayEdit);
    Xdo("key End shift+Home type 2");
    CHECK(form->Delay->GetValue() == 2);
    FocusForTyping(form->DelayUnitsBox);
    Xdo("key Down"); // minutes
    // The edit's 2 now means minutes, so 2 * 60 = 120 is stored and the text does not change.
    CHECK(form->Delay->GetValue() == 120);
    CHECK(form->DelayEdit->Text() == L"2");

    FocusForTyping(form->DelayEdit);
    // "6" is stored as 6 * 60 = 360. "61" would be 3660 seconds, above the limit of 3600, so it is
    // refused and 360 stays.
    Xdo("key End shift+Home type 61");
    CHECK_FALSE(form->DelayEdit->Valid()); // 61 minutes is past 3600 seconds
    CHECK(form->Delay->GetValue() == 360); // "6" was valid on the way
    // Back to "6", which is valid and stands for the 360 already stored.
    Xdo("key BackSpace");
    CHECK(form->DelayEdit->Valid());
    CHECK(form->Delay->GetValue() == 360);
}

TEST_CASE_FIXTURE(TShownBindings, "a control whose controller goes away keeps or clears its state by kind")
{
    // Both are moved off their first values, so that FlagBox and Low are checked when their
    // controllers go, and a state that is kept can be told from one that is cleared.
    form->Flag->SetValue(true);
    form->Sensitivity->SetIndex(2);
    // The controllers are deleted directly, not taken off through the control, so each control has
    // to learn of it and drop its pointer.
    delete form->FlagBox->Controller();
    delete form->WholeEdit->Controller();
    delete form->SensitivityBox->Controller();
    delete form->WholeTrack->Controller();
    delete form->Low->Controller();
    CHECK(form->FlagBox->Controller() == nullptr);
    // Check boxes and radio buttons keep their state, while the edit and the list below are
    // emptied.
    CHECK(form->FlagBox->Checked());
    CHECK(form->Low->Checked());
    CHECK(form->WholeEdit->Text() == L"");
    CHECK(form->SensitivityBox->Items()->Count() == 0);
    // The track bar does some of each: its range goes from 0..60 to 0..100, but the position stays
    // at 10.
    CHECK(form->WholeTrack->Min() == 0);
    CHECK(form->WholeTrack->Max() == 100);
    CHECK(form->WholeTrack->Position() == 10);
    // Nothing reached the values on the way.
    CHECK(form->Whole->GetValue() == 10);
    CHECK(form->Sensitivity->GetIndex() == 2);
    CHECK(form->Flag->GetValue());
}

TEST_CASE_FIXTURE(TShownBindings, "controllers move between controls without being lost")
{
    // An unowned controller is copied; the one assigned stays as it was.
    TScrCheckBoxBooleanController loose(nullptr);
    loose.SetValue(form->Flag);
    auto* box = new TScrCheckBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(200, 170, 80, 17);
    box->SetController(&loose);
    REQUIRE(box->Controller());
    CHECK(box->Controller() != &loose);
    CHECK(box->Controller()->Name() == L"Controller1");
    CHECK(box->Controller()->Owner() == box);
    // The copy is linked to the same value object, so setting Flag below reaches the box through
    // it.
    CHECK(box->Controller()->Value() == form->Flag.get());
    CHECK(loose.Viewer() == nullptr);
    CHECK(loose.Owner() == nullptr);
    form->Flag->SetValue(true);
    CHECK(box->Checked());

    // A controller owned by one edit, handed to another, keeps running.
    TScrEditController* owned = form->WordsEdit->Controller();
    auto* other = new TScrEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(200, 196, 100, 21);
    // The same object moves over: the new edit becomes its viewer, and WordsEdit is left with no
    // controller.
    other->SetController(owned);
    CHECK(other->Controller() == owned);
    CHECK(owned->Viewer() == other);
    CHECK(form->WordsEdit->Controller() == nullptr);
    CHECK(other->Text() == L"hello");
    form->Words->SetValue(L"moved");
    CHECK(other->Text() == L"moved");
    // The edit that lost the controller keeps the last text it showed and no longer follows the
    // value. That differs from deleting the controller, which empties the edit.
    CHECK(form->WordsEdit->Text() == L"hello");
}

TEST_CASE_FIXTURE(TShownBindings, "the corner picker edits the corners string through its menu")
{
    // Without a hot-corner service (as here) the picker is greyed and the text says so.
    CHECK_FALSE(form->Picker->AreHotServicesRunning());
    CHECK(form->HotLabel->Caption()
        == L"The system agent must be active in order for you to display the screen saver immediately by "
           L"moving the mouse pointer to a corner on the screen.");
    // Two neighbouring pixels tell that the picker is greyed: one keeps the background colour and
    // the next does not.
    const COLORREF background = ColorToRGB(form->Picker->Color());
    Pump(100);
    CHECK(PixelOf(form->Picker, 2, 2) == background);
    CHECK(PixelOf(form->Picker, 3, 2) != background);
    FocusForTyping(form.get());
    Xdo("mousemove " + ScreenPoint(form->Picker, 5, 5) + " click 1 sleep 0.3 key Down Return");
    Pump(300);
    CHECK(form->Corners->GetValue() == L"Y--N");

    // Takes the place of the streamed controller and says the service runs, so the rest of the
    // case works the same on a machine without one.
    auto* live = new TLiveCornersController(form.get());
    live->SetValue(form->Corners);
    form->Picker->SetController(live);
    CHECK(form->Picker->AreHotServicesRunning());
    int changes = 0;
    form->Picker->OnCornerChange = [&](TObject*) { ++changes; };
    struct Choice {
        const char* keys;
        wchar_t action;
    };
    // The number of Down keys picks the menu item: the first gives Y, the second N and the third
    // "-".
    const Choice choices[] = {{"Down", L'Y'}, {"Down Down", L'N'}, {"Down Down Down", L'-'}};
    // Each choice starts from the string the one before it left. From "Y--N" the very first, Y for
    // corner 0, changes nothing; the other eleven all make a change, and every corner ends at "-".
    for (int corner = 0; corner < 4; ++corner)
        for (const Choice& choice : choices) {
            CAPTURE(corner);
            CAPTURE(choice.keys);
            String expected = form->Corners->GetValue();
            // Must be worked out before the next line overwrites that character.
            const bool differs = expected[static_cast<size_t>(corner)] != choice.action;
            expected[static_cast<size_t>(corner)] = choice.action;
            changes = 0;
            const RECT r = form->Picker->GetCornerRect(corner);
            // The input runs on its own while this thread goes on to pump messages, which the menu
            // needs to open and take the keys.
            XdoAsync("mousemove " + ScreenPoint(form->Picker, r.left + 8, r.top + 8)
                + " click 1 sleep 0.4 key " + choice.keys + " Return");
            // Waits up to three seconds for the string and, when the choice differs, for the event
            // as well, since the two need not be seen at the same moment.
            Pump(3000, [&] { return form->Corners->GetValue() == expected && !differs == (changes == 0); });
            // Goes on a little after the wait, so that a second event for the same choice would
            // still be counted and fail the check for exactly one.
            Pump(150);
            CHECK(form->Corners->GetValue() == expected);
            CHECK(form->Picker->GetStringFromCorners() == expected);
            CHECK(changes == (differs ? 1 : 0));
        }
}

TEST_CASE_FIXTURE(TShownBindings, "a picture of the monitor with the corner picker")
{
    auto* live = new TLiveCornersController(form.get());
    live->SetValue(form->Corners);
    form->Picker->SetController(live);
    // One corner of each of two kinds, Y and N, with the others at "-", so the checks below find a
    // different mark at each of the two places.
    form->Corners->SetValue(L"Y-N-");
    form->Repaint();
    Pump(200);
    // The monitor's screen area holds the picker, the check mark at the top left.
    CHECK(PixelOf(form->Picker, 12, 11) == RGB(0, 0, 0));
    CHECK(PixelOf(form->Picker, 129 + 11, 91 + 10) == RGB(128, 0, 0));
    // For a screenshot taken from outside: KV_CONTROLS_HOLD=seconds keeps the form up.
    if (const char* hold = getenv("KV_CONTROLS_HOLD"))
        Pump(atoi(hold) * 1000);
}

TEST_CASE("real values on a track bar and colour channels in edits and track bars")
{
    TComponent owner(nullptr);
    auto* real = new TScrVDouble(&owner);
    // Loads the value before its ranges are set up, so that no later read loads it over them.
    real->ValueNeeded();
    TScrTrackBarDoubleController track(nullptr);
    CHECK(track.DtoI(1.0) == 10); // no value yet
    CHECK(track.ItoD(50) == doctest::Approx(0.1));
    track.SetValue(real);
    struct Case {
        double min, max, x;
        int position;
    };
    // The position is the share of the span in hundredths, rounded: 1.0 in 0..2 gives 50, and
    // 0.011 gives 0.55, which becomes 1 and not 0. The last case has a span of 0, where a plain
    // division would fail.
    const Case cases[]
        = {{0.0, 2.0, 1.0, 50}, {0.0, 2.0, 0.011, 1}, {-1.0, 1.0, -1.0, 0}, {5.0, 5.0, 5.0, 0}};
    for (const Case& c : cases) {
        CAPTURE(c.min);
        CAPTURE(c.max);
        // Without this the ranges of earlier cases would remain and widen the span the position is
        // measured against.
        real->GetRanges()->Clear();
        real->GetRanges()->AddRange(L"r", c.min, c.max, c.min);
        CHECK(track.DtoI(c.x) == c.position); // a range without a span sits at 0
        CHECK(track.ItoD(100) == doctest::Approx(c.max));
    }

    auto* color = new TScrVColor(&owner);
    color->ValueNeeded(); // loaded first, as any reader would: setters do not load
    // A TColor holds red in the low byte, then green, then blue: here red is 0x99, green 0x66 and
    // blue 0x33.
    color->SetValue(static_cast<TColor>(0x00336699));
    TScrEditColorController edit(nullptr);
    edit.SetValue(color);
    // A shift of 8 selects the green byte, 0x66, which the edit shows in decimal as 102.
    edit.SetBitShift(8);
    CHECK(edit.GetText() == L"102");
    CHECK(edit.IsTextValid(L"255"));
    // A channel is one byte, so 255 is the largest number taken. Hexadecimal is refused even where
    // the number would fit.
    CHECK_FALSE(edit.IsTextValid(L"256"));
    CHECK_FALSE(edit.IsTextValid(L"0x10"));
    edit.SetText(L"255");
    // Only the green byte changes, from 66 to FF; red and blue must come through untouched.
    CHECK(color->GetValue() == 0x0033FF99);
    int min = -1, max = -1, position = -1;
    CHECK(edit.GetUpDown(&min, &max, &position));
    CHECK((min == 0 && max == 255 && position == 255));

    TScrTrackBarColorController bar(nullptr);
    bar.SetValue(color);
    // A shift of 16 selects blue, the 0x33 that the edit's change to green left alone.
    bar.SetBitShift(16);
    CHECK(bar.GetPosition() == 0x33);
    bar.SetPosition(0);
    CHECK(color->GetValue() == 0x0000FF99);

    TList offered;
    // Offers one controller for each channel, already linked to the colour. They come in the order
    // red, green, blue, so entry i has the shift 8 * i: 0, 8 and 16.
    edit.EnumControllersOfValue(&owner, color, &offered);
    REQUIRE(offered.Count() == 3);
    const wchar_t* names[] = {L"Red", L"Green", L"Blue"};
    for (int i = 0; i < 3; ++i) {
        // TList holds untyped pointers, so the cast is unchecked and relies on every entry being a
        // colour edit controller.
        auto* c = static_cast<TScrEditColorController*>(offered.Items(i));
        CHECK(c->BitShift() == 8 * i);
        CHECK(c->ColorName() == names[i]);
        CHECK(c->Value() == color);
    }
}

TEST_CASE_FIXTURE(TShownBindings, "a text list fills a list box both ways and screen modes fill a combo box")
{
    auto* lines = new TScrVStringList(form.get());
    lines->ValueNeeded();
    auto* list = new TScrListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(200, 10, 120, 60);
    auto* strings = new TScrListBoxStringsController(nullptr);
    strings->SetValue(lines);
    list->SetController(strings); // unowned: the list takes a copy
    // Deleted at once, so everything checked below works through the list's own copy.
    delete strings;
    auto* items = new TStringList();
    items->Add(L"one");
    items->Add(L"two");
    // The source list is deleted on the next line, so the lines read later must be the value's
    // own.
    lines->SetItems(items);
    delete items;
    CHECK(ItemsOf(list->Items()) == std::vector<String>{L"one", L"two"});
    // A list of lines has no chosen entry to show, so nothing is selected.
    CHECK(list->ItemIndex() == -1);
    list->Items()->Add(L"three"); // the control's items become the value's
    CHECK(lines->GetItems()->Count() == 3);
    CHECK(lines->GetItems()->Get(2) == L"three");

    auto* mode = new TScrVScreenMode(form.get());
    auto* combo = new TScrComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(200, 80, 120, 200);
    // Made with the combo box as its owner, so it is used itself, where the unowned one above was
    // copied.
    auto* modes = new TScrListBoxScreenModeController(combo);
    modes->SetValue(mode);
    combo->SetController(modes);
    REQUIRE(mode->GetCount() >= 2); // "normal" and the display's own mode
    CHECK(combo->Items()->Count() == mode->GetCount());
    CHECK(combo->Items()->Get(0) == L"normal");
    CHECK(combo->ItemIndex() == mode->GetIndex());
    FocusForTyping(combo);
    // Goes to "normal" at index 0 from whatever mode was selected; the Down that follows needs the
    // second entry required above.
    Xdo("key Home");
    CHECK(mode->GetIndex() == 0);
    Xdo("key Down");
    CHECK(mode->GetIndex() == 1);
    CHECK(mode->GetCaption() == combo->Items()->Get(1));
}

namespace {
// Counts how often the system is asked, and lets the case change the answer between two questions.
class TToggleHotText : public TScrTextHotServicesController {
public:
    using TScrTextHotServicesController::TScrTextHotServicesController;
    bool Live = false;
    int Questions = 0;

protected:
    bool QueryHotServices() override
    {
        ++Questions;
        return Live;
    }
};
} // namespace

TEST_CASE_FIXTURE(
    TShownBindings, "the hot-corner text and picker ask the system once, and again on a recheck")
{
    auto* text = new TToggleHotText(form.get());
    // Linked from the controller's side this time; the label takes its text from this controller
    // at once.
    text->SetViewer(form->HotLabel);
    const String without = form->HotLabel->Caption();
    CHECK(without.find(L"The system agent must be active") == 0);
    text->GetText();
    // Showing the text asked once, and this further read uses the answer that was kept.
    CHECK(text->Questions == 1);

    text->Live = true;
    // Asks again, gets a different answer, and must bring the label up to date without being told
    // to.
    text->Recheck();
    CHECK(form->HotLabel->Caption()
        == L"You can display the screen saver immediately, or prevent it from appearing at all, by moving "
           L"the "
           L"mouse pointer to a corner on the screen. Click the corners you want to use.");
    // The same answer again leaves the text alone.
    form->HotLabel->SetCaption(L"kept");
    // The caption set by hand serves as a marker: had the controller written its text again,
    // "kept" would be gone.
    text->Recheck();
    CHECK(form->HotLabel->Caption() == L"kept");
    // One question for the first text and one for each of the two rechecks.
    CHECK(text->Questions == 3);

    auto* corners = new TLiveCornersController(form.get());
    corners->SetValue(form->Corners);
    // Set before the picker gets the controller, since the first answer is the one that is kept.
    corners->Live = false;
    form->Picker->SetController(corners);
    CHECK_FALSE(form->Picker->AreHotServicesRunning());
    corners->Live = true;
    CHECK_FALSE(form->Picker->AreHotServicesRunning()); // kept until a recheck
    corners->Recheck();
    CHECK(form->Picker->AreHotServicesRunning());
    form->Picker->Repaint();
    Pump(50);
    CHECK(PixelOf(form->Picker, 2, 2) == RGB(192, 192, 192)); // no longer greyed
}

namespace {
// Published methods with each event's own parameters, named by a form resource.
class TEventForm : public TForm {
    KV_CLASS(TEventForm, TForm)
public:
    // The constructor with the Dummy argument makes a form without loading a resource, so the case
    // can read its own text into it.
    TEventForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) { }
    // Keeps the sender with the set of notifications, so a case can check both who sent them and
    // what they were.
    void WordsNotify(TObject* Sender, TValueNotifications ns) { Notified.push_back({Sender, ns}); }
    // Clears Valid for "no" and otherwise leaves it alone, so any other text passes only if the
    // caller starts with Valid true.
    void CheckNotNo(TObject*, String& Text, bool& Valid)
    {
        if (Text == L"no")
            Valid = false;
    }
    void Plain(TObject*) { }
    std::vector<std::pair<TObject*, TValueNotifications>> Notified;
};
} // namespace

KV_CLASS_IMPL(TEventForm)
{
    // Each name goes with a method of known parameter types, which is what lets the reader refuse
    // a method that does not fit the event.
    return {MethodDecl<TEventForm>(L"WordsNotify", &TEventForm::WordsNotify),
        MethodDecl<TEventForm>(L"CheckNotNo", &TEventForm::CheckNotNo),
        MethodDecl<TEventForm>(L"Plain", &TEventForm::Plain)};
}

TEST_CASE("a form resource binds every kind of event to a method with its parameters")
{
    Application->Initialize();
    // Puts the given event lines into the Watch and Edit blocks of a small form text. Each
    // argument must be empty or end with a line break, as the closing brace follows directly.
    auto load = [](const String& watchEvents, const String& editEvents) {
        auto form = std::make_unique<TEventForm>(nullptr, 0);
        ReadComponentText(form.get(), TEventForm::StaticClass(),
            L"F : TEventForm {\n"
            L"  Words : TScrVString {\n    Def = \"hello\"\n  }\n"
            L"  Watch : TScrValueController {\n    Value = Words\n"
                + watchEvents + L"  }\n  Edit : TScrEdit {\n" + editEvents + L"  }\n}\n",
            L"TEventForm");
        return form;
    };
    auto form = load(L"    OnNotify = WordsNotify\n", L"    OnValidateOrChange = CheckNotNo\n");
    auto* words = dynamic_cast<TScrVString*>(form->FindComponent(L"Words"));
    auto* edit = dynamic_cast<TScrEdit*>(form->FindComponent(L"Edit"));
    REQUIRE(words);
    REQUIRE(edit);
    // Loading may already have sent notifications, so they are dropped and only those from
    // SetValue are looked at.
    form->Notified.clear();
    words->SetValue(L"changed");
    REQUIRE_FALSE(form->Notified.empty());
    // The sender passed on is the value itself, not the controller that carries the event.
    CHECK(form->Notified.back().first == words);
    CHECK(form->Notified.back().second.Contains(vnChange));
    String text = L"no";
    // The text goes by reference to the handler, which could change it, so a variable is passed
    // and set anew for the second check.
    CHECK_FALSE(edit->ValidateOrChange(text));
    text = L"yes";
    CHECK(edit->ValidateOrChange(text));

    // A method whose parameters are another event's is refused where it is named.
    struct Case {
        // Each case fills one of the two event strings and leaves the other empty, so only the
        // property named last can cause the error.
        const wchar_t* watchEvents;
        const wchar_t* editEvents;
        const wchar_t* property;
    } cases[] = {
        {L"", L"    OnValidateOrChange = Plain\n", L"OnValidateOrChange"},
        {L"    OnChange = WordsNotify\n", L"", L"OnChange"},
        {L"    OnNotify = CheckNotNo\n", L"", L"OnNotify"},
    };
    for (const Case& c : cases) {
        CAPTURE(ToUtf8(c.property));
        try {
            load(c.watchEvents, c.editEvents);
            // Reached only if the load went through. FAIL leaves by an exception of doctest's own,
            // which the handler for EReadError does not catch.
            FAIL("loaded a method with the wrong parameters");
        } catch (const EReadError& e) {
            // Checks the property and the wording too, so that an error in some other part of the
            // text would not pass for the refusal.
            CHECK(e.Property == c.property);
            CHECK(e.Message().find(L"parameters") != String::npos);
        }
    }
}
