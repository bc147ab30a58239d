// What each controller that no form of the program streams offers its control, from
// one row each: the controller, the value it is linked to, and the items, text,
// bounds or check it gives; and what it gives with no value linked.
#include "saverlib/controls/ScrButtons.h"
#include "saverlib/controls/ScrEdit.h"
#include "saverlib/controls/ScrLists.h"
#include "saverlib/controls/ScrTextControllers.h"
#include "saverlib/controls/ScrTrackBar.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVScreenMode.h"

#include <doctest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The values the rows link to, owned by one component.
struct TValues {
    // Must stay the first member: the initialisers below call owner.get(), and members are
    // initialised in the order they are declared.
    std::unique_ptr<TComponent> owner{new TComponent(nullptr)};
    TScrVInteger* whole = new TScrVInteger(owner.get());
    TScrVDouble* volume = new TScrVDouble(owner.get());
    TScrVIndex* speed = new TScrVIndex(owner.get());
    TScrVBoolean* flag = new TScrVBoolean(owner.get());
    TScrVColor* colour = new TScrVColor(owner.get());
    TScrVScreenMode* mode = new TScrVScreenMode(owner.get());

    TValues()
    {
        // The two ranges overlap from 40 to 50. The 20 set below lies in "low" alone, so the rows
        // can expect index 0 and the text "low" without depending on how an overlap is settled.
        whole->GetRanges()->AddRange(L"low", 0, 50, 10);
        whole->GetRanges()->AddRange(L"high", 40, 100, 70);
        // The ranges meet at 0.5 and together span 0 to 1, the span the edit row checks its texts
        // against. The 0.25 set below is inside "quiet" only.
        volume->GetRanges()->AddRange(L"quiet", 0.0, 0.5, 0.25);
        volume->GetRanges()->AddRange(L"loud", 0.5, 1.0, 0.75);
        // A choice is told by its place in the list, so the bounds can all be 0. The order
        // matters: index 1, set below, is "Steady".
        for (const wchar_t* caption : {L"Fast", L"Steady", L"Slow"})
            speed->GetRanges()->AddRange(caption, 0, 0, 0);
        // A value loads itself when first read: read first, or the load overwrites what
        // is set here.
        whole->GetValue();
        whole->SetValue(20);
        volume->GetValue();
        volume->SetValue(0.25);
        speed->GetIndex();
        speed->SetIndex(1);
        flag->GetValue();
        flag->SetValue(true);
        // Silver: the last entry of that colour wins.
        colour->GetValue();
        colour->SetValue(RGB(192, 192, 192));
        // Read but not set, because the modes depend on the machine; the screen-mode case picks an
        // index itself.
        mode->GetIndex();
    }
};

std::string Narrow(const String& Text)
{
    // Takes each wide character by itself with no encoding, so it suits only ASCII text, which is
    // all the rows expect.
    return std::string(Text.begin(), Text.end());
}

// What a controller shows, one piece after another. (Built by appending: GCC 12 warns
// falsely about chains of string additions at -O3, its bug 105329.)
std::string Join(std::initializer_list<std::string> Pieces)
{
    std::string all;
    for (const std::string& p : Pieces)
        all.append(p);
    return all;
}

// A list-box controller's items, and the one it selects.
std::string ListShows(TScrListBoxController& c)
{
    // Gives the captions joined by commas, then " @" and the selected index, as in "low,high @0".
    // A controller with no items and no selection gives " @-1".
    std::string shown;
    for (int i = 0; i < c.GetNumRanges(); ++i) {
        if (i)
            shown.append(",");
        shown.append(Narrow(c.GetRangeString(i)));
    }
    return Join({shown, " @", std::to_string(c.GetItemIndex())});
}

std::string TrackShows(TScrTrackBarController& c)
{
    // Gives "min..max @position", as in "0..2 @1".
    return Join({std::to_string(c.GetMin()), "..", std::to_string(c.GetMax()), " @",
        std::to_string(c.GetPosition())});
}

// One line of the table. Its function runs twice, first with the values and then with a null
// Values, and the results are compared with linked and unlinked.
struct TRow {
    const char* name;
    // Makes the controller (owned by Owner), links it to a value of Values when given,
    // and says what it shows.
    std::function<std::string(TComponent* Owner, TValues* Values)> shows;
    std::string linked, unlinked;
};

// A null Value skips SetValue altogether, so the unlinked rows see a controller just as its
// constructor left it, not one whose link was cleared.
template <class C> C* Make(TComponent* Owner, TScrValue* Value)
{
    auto* c = new C(Owner);
    if (Value)
        c->SetValue(Value);
    return c;
}

const char* const kVga = "Black,Maroon,Green,Olive,Navy,Purple,Teal,Gray,Silver,Red,Lime,Yellow,Blue,Fuchsia,"
                         "Aqua,LtGray,DkGray,White";

} // namespace

TEST_CASE("every controller shows its value, and nothing without one")
{
    const std::vector<TRow> rows{
        {"list of integer ranges",
            [](TComponent* o, TValues* v) {
                return ListShows(*Make<TScrListBoxIntegerController>(o, v ? v->whole : nullptr));
            },
            "low,high @0", " @-1"},
        {"list of real ranges",
            [](TComponent* o, TValues* v) {
                return ListShows(*Make<TScrListBoxDoubleController>(o, v ? v->volume : nullptr));
            },
            "quiet,loud @0", " @-1"},
        {"list of truths",
            [](TComponent* o, TValues* v) {
                return ListShows(*Make<TScrListBoxBooleanController>(o, v ? v->flag : nullptr));
            },
            "false,true @1", " @-1"},
        {"list of VGA colours",
            [](TComponent* o, TValues* v) {
                // The value is RGB(192, 192, 192), which fits both Silver at index 8 and LtGray at
                // index 15. The row expects the later one, 15.
                return ListShows(*Make<TScrListBoxRGBColorController>(o, v ? v->colour : nullptr));
            },
            Join({kVga, " @15"}), " @-1"},
        {"list of its own colours",
            [](TComponent* o, TValues* v) {
                auto* c = Make<TScrListBoxColorController>(o, v ? v->colour : nullptr);
                // The colours are added in both runs, yet with no value linked the row expects no
                // items: a value is needed before anything is offered.
                c->AddColor(RGB(192, 192, 192), L"Silver");
                c->AddColor(RGB(255, 0, 0), L"Red");
                return ListShows(*c);
            },
            "Silver,Red @0", " @-1"},
        {"text of an integer",
            [](TComponent* o, TValues* v) {
                return Narrow(Make<TScrTextIntegerController>(o, v ? v->whole : nullptr)->GetText());
            },
            "20", ""},
        {"text of an integer's range",
            [](TComponent* o, TValues* v) {
                return Narrow(Make<TScrTextIntegerRangeController>(o, v ? v->whole : nullptr)->GetText());
            },
            "low", ""},
        {"text of a real",
            [](TComponent* o, TValues* v) {
                return Narrow(Make<TScrTextDoubleController>(o, v ? v->volume : nullptr)->GetText());
            },
            "0.25", ""},
        {"text of a real's range",
            [](TComponent* o, TValues* v) {
                return Narrow(Make<TScrTextDoubleRangeController>(o, v ? v->volume : nullptr)->GetText());
            },
            "quiet", ""},
        {"text of a choice",
            [](TComponent* o, TValues* v) {
                return Narrow(Make<TScrTextIndexController>(o, v ? v->speed : nullptr)->GetText());
            },
            "Steady", ""},
        {"track of a choice",
            [](TComponent* o, TValues* v) {
                // Three ranges give the positions 0 to 2. With no value the controller reports
                // 0..10 @3 instead of an empty span.
                return TrackShows(*Make<TScrTrackBarIndexController>(o, v ? v->speed : nullptr));
            },
            "0..2 @1", "0..10 @3"},
        {"edit of a real",
            [](TComponent* o, TValues* v) {
                auto* c = Make<TScrEditDoubleController>(o, v ? v->volume : nullptr);
                std::string valid;
                // With the value linked, 0.75 and 1 pass, the upper bound included; 1.5 and -0.1
                // are outside 0 to 1, and "x" and the empty text are no numbers. With no value
                // even 0.75 is refused.
                for (const wchar_t* t : {L"0.75", L"1", L"1.5", L"-0.1", L"x", L""})
                    valid += c->IsTextValid(t) ? "y" : "n";
                return Join({Narrow(c->GetText()), " ", valid});
            },
            "0.25 yynnnn", " nnnnnn"},
        {"radio button for true",
            [](TComponent* o, TValues* v) {
                return Make<TScrRadioButtonBooleanController>(o, v ? v->flag : nullptr)->GetChecked() ? "on"
                                                                                                      : "off";
            },
            "on", "off"},
        {"radio button for false",
            [](TComponent* o, TValues* v) {
                auto* c = Make<TScrRadioButtonBooleanController>(o, v ? v->flag : nullptr);
                // Turns the button's meaning round, so a true flag shows it off. With no value the
                // flag counts as false, which leaves this button on and the one for true off.
                c->SetForTruth(false);
                return c->GetChecked() ? "on" : "off";
            },
            "off", "on"},
    };
    for (const TRow& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        // Made afresh for each row, so nothing a controller does to a value carries over to the
        // next row.
        TValues values;
        CHECK(row.shows(values.owner.get(), &values) == row.linked);
        // A separate owner for the unlinked run; it frees that run's controller at the end of the
        // pass.
        TComponent owner(nullptr);
        CHECK(row.shows(&owner, nullptr) == row.unlinked);
    }
}

TEST_CASE("screen-mode controllers show the mode the value holds among the system's")
{
    TValues values;
    TScrVScreenMode* mode = values.mode;
    // The number of modes depends on the machine, so expectations are worked out from GetCount(),
    // and at least one mode is needed for GetCount() - 1 to be an index.
    REQUIRE(mode->GetCount() > 0);
    mode->SetIndex(mode->GetCount() - 1);
    auto* text = Make<TScrTextScreenModeController>(values.owner.get(), mode);
    auto* track = Make<TScrTrackBarScreenModeController>(values.owner.get(), mode);
    CHECK(text->GetText() == mode->GetCaption());
    CHECK_FALSE(text->GetText().empty());
    const std::string last = std::to_string(mode->GetCount() - 1);
    // The last mode is selected, so maximum and position are the same number: five modes would
    // give "0..4 @4".
    CHECK(TrackShows(*track) == Join({"0..", last, " @", last}));

    TComponent owner(nullptr);
    CHECK(Make<TScrTextScreenModeController>(&owner, nullptr)->GetText().empty());
    // The bounds with no value differ from those of the choice's track bar, which gives 0..10 @3.
    CHECK(TrackShows(*Make<TScrTrackBarScreenModeController>(&owner, nullptr)) == "0..4 @3");
}
