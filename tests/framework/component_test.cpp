// Components, free notification, the class registry, lists and conversions.
#include "tests/framework/probe.h"

#include <doctest.h>

namespace {
// Narrow, so that a failing check prints it.
std::string Join(const std::vector<std::wstring>& v)
{
    // The separator goes in only once r holds text, so {A, B} gives "A|B", while an empty string
    // at the front leaves no mark: {"", A} gives just "A".
    std::wstring r;
    for (const auto& s : v)
        r += (r.empty() ? L"" : L"|") + s;
    return ToUtf8(r);
}
} // namespace

TEST_CASE("an owner lists what it owns in creation order and deletes it, the last first")
{
    // gLog is shared by the test cases, so it is emptied before this one makes its probes.
    gLog.clear();
    auto* owner = new TComponent(nullptr);
    auto* a = new TProbe(owner);
    auto* b = new TProbe(owner);
    a->SetName(L"A");
    b->SetName(L"B");
    REQUIRE(owner->ComponentCount() == 2);
    CHECK(owner->Components(0) == a);
    CHECK(owner->Components(1) == b);
    CHECK(b->ComponentIndex() == 1);
    // The lookup ignores case: "b" finds the component named "B".
    CHECK(owner->FindComponent(L"b") == b);
    // With two components the valid indexes are 0 and 1, so 2 is the first one out of range.
    CHECK_THROWS_AS(owner->Components(2), EListError);

    // Deleting an owned component takes it out of its owner.
    delete a;
    // b moves down from index 1 to index 0, which leaves no gap where a was.
    CHECK(owner->ComponentCount() == 1);
    CHECK(owner->Components(0) == b);

    gLog.clear();
    // The new probe lands at index 1, behind b, which is how the next line reaches it without
    // keeping a pointer.
    new TProbe(owner); // unnamed
    owner->Components(1)->SetName(L"C");
    // Emptied again after the naming, so that the log compared below holds nothing but what
    // deleting the owner adds.
    gLog.clear();
    delete owner;
    // C was made after B and so goes first. The owner is a plain TComponent and adds no entry of
    // its own.
    CHECK(Join(gLog) == "destroy C|destroy B");
}

TEST_CASE("component names are identifiers and unique under one owner")
{
    // The owner lives on the stack and deletes a and b when the test ends, so neither is deleted
    // here.
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(L"Same");
    // Uniqueness ignores case as the lookup does: "same" collides with "Same". The two names after
    // it fail for their form, a leading digit and a space.
    CHECK_THROWS_AS(b->SetName(L"same"), EComponentError);
    CHECK_THROWS_AS(b->SetName(L"9lives"), EComponentError);
    CHECK_THROWS_AS(b->SetName(L"has space"), EComponentError);
    b->SetName(L"_Other1");
    CHECK(b->Name() == L"_Other1");
    b->SetName(L""); // empty is allowed
    // b has an empty name at this point, yet a search for the empty string must return null and
    // not b.
    CHECK(owner.FindComponent(L"") == nullptr);
}

TEST_CASE("free notification reaches the partner whichever of the two goes first")
{
    for (bool firstGoesFirst : {true, false}) {
        CAPTURE(firstGoesFirst);
        auto* x = new TProbe(nullptr);
        auto* y = new TProbe(nullptr);
        x->SetName(L"X");
        y->SetName(L"Y");
        // Peer is a plain pointer on both sides. The survivor has to clear its own when it hears
        // of the removal, which the Peer checks below confirm for either order.
        x->Peer = y;
        y->Peer = x;
        y->FreeNotification(x); // one call links both ways
        if (firstGoesFirst) {
            delete x;
            // The entry is a minus sign and the name, so the dying component's name must still be
            // readable when its partner is told.
            CHECK(y->Heard == std::vector<std::wstring>{L"-X"});
            CHECK(y->Peer == nullptr);
            delete y; // must not call back into the deleted x
        } else {
            delete y;
            CHECK(x->Heard == std::vector<std::wstring>{L"-Y"});
            CHECK(x->Peer == nullptr);
            delete x;
        }
    }
}

TEST_CASE("RemoveFreeNotification ends the link in both directions")
{
    auto* x = new TProbe(nullptr);
    auto* y = new TProbe(nullptr);
    x->SetName(L"X");
    x->FreeNotification(y);
    // Undone from the same side that made the link. If y were still linked, deleting x would leave
    // "-X" in y->Heard.
    x->RemoveFreeNotification(y);
    delete x;
    CHECK(y->Heard.empty());
    delete y;
}

TEST_CASE("an owner and its other components hear of arrivals and removals")
{
    TProbe owner(nullptr);
    auto* sibling = new TProbe(&owner);
    auto* leaving = new TProbe(&owner);
    leaving->SetName(L"Leaving");
    // Making the two children may already have put arrivals in these lists; they are emptied so
    // that the removal stands alone in the comparison.
    owner.Heard.clear();
    sibling->Heard.clear();
    delete leaving;
    CHECK(owner.Heard == std::vector<std::wstring>{L"-Leaving"});
    CHECK(sibling->Heard == std::vector<std::wstring>{L"-Leaving"});
}

TEST_CASE("csDestroying is set while an owner deletes its components; csDesigning only on request")
{
    struct TWatch : TComponent {
        using TComponent::TComponent;
        // Must point at a live bool before the component is deleted, because the destructor writes
        // through it without a null test.
        bool* ownerWasDestroying = nullptr;
        // Despite the field's name, what is recorded is whether Owner() is already null, not
        // whether csDestroying is set.
        ~TWatch() override { *ownerWasDestroying = Owner() == nullptr; }
    };
    bool destroying = false;
    auto* owner = new TComponent(nullptr);
    auto* w = new TWatch(owner);
    w->ownerWasDestroying = &destroying;
    CHECK_FALSE(w->ComponentState().Contains(csDestroying));
    CHECK_FALSE(w->ComponentState().Contains(csDesigning));
    // Called by hand, so the flag can be seen to spread from the owner to w while both still
    // exist. The delete below then runs on an owner already marked.
    owner->Destroying();
    CHECK(w->ComponentState().Contains(csDestroying));
    delete owner;
    CHECK(destroying); // detached from the owner before its destructor runs
}

TEST_CASE("form fields follow their components")
{
    TDataModule dm(nullptr, 0);
    auto* p = new TProbe(&dm);
    p->SetName(L"P");
    // The name is looked up when the field is constructed, so p must exist and be named before
    // this line.
    TFormField<TProbe> field(&dm, L"P");
    CHECK(field.get() == p);
    CHECK_THROWS_AS(TFormField<TProbe>(&dm, L"Missing"), EComponentError);
    auto* other = new TComponent(&dm);
    other->SetName(L"Plain");
    // "Plain" exists but is a TComponent, not a TProbe. A wrong type raises the same exception as
    // a missing name.
    CHECK_THROWS_AS(TFormField<TProbe>(&dm, L"Plain"), EComponentError);
    delete p;
    // The field drops its pointer when the component dies, so it reads as null and does not
    // dangle.
    CHECK(field.get() == nullptr);
}

TEST_CASE("the class registry finds classes by name and builds components through their virtual constructor")
{
    RegisterProbeClasses();
    CHECK(GetClass(L"TProbe") == TProbe::StaticClass());
    CHECK(GetClass(L"tprobe") == TProbe::StaticClass());
    CHECK(GetClass(L"TNoSuchThing") == nullptr);
    // GetClass answers null for an unknown name, where FindClass throws.
    CHECK_THROWS_AS(FindClass(L"TNoSuchThing"), EClassNotFound);
    // Holds only while nothing earlier in the process has called Application->Initialize(), since
    // the check after that call finds TButton.
    CHECK(GetClass(L"TButton") == nullptr); // the standard ones come with the application's start
    Application->Initialize();
    CHECK(GetClass(L"TButton") == TButton::StaticClass());

    TClass cls = GetClass(L"TProbe");
    TComponent owner(nullptr);
    // The static type is only TComponent*, so the cast below is what proves a real TProbe was
    // built. The owner on the stack frees it.
    TComponent* made = cls->NewInstance(&owner);
    CHECK(dynamic_cast<TProbe*>(made) != nullptr);
    CHECK(made->Owner() == &owner);
    CHECK(made->ClassName() == L"TProbe");
    CHECK(made->InheritsFrom(TComponent::StaticClass()));
    CHECK_FALSE(made->InheritsFrom(TControl::StaticClass()));
    CHECK(TButton::StaticClass()->InheritsFrom(TWinControl::StaticClass()));
    CHECK_FALSE(TWinControl::StaticClass()->InheritsFrom(TButton::StaticClass()));
    // Non-components have no constructor with an owner.
    CHECK_THROWS_AS(TStringList::StaticClass()->NewInstance(&owner), EComponentError);

    UnRegisterClass(TProbeHost::StaticClass());
    CHECK(GetClass(L"TProbeHost") == nullptr);
    // Put back because the registry outlives this test case, and later ones may look the class up.
    RegisterClass(TProbeHost::StaticClass());
}

TEST_CASE("published properties are found through the class chain and set by name")
{
    TButton b(nullptr);
    CHECK(GetPropInfo(&b, L"Caption") != nullptr); // declared by TControl
    CHECK(GetPropInfo(&b, L"ModalResult") != nullptr);
    CHECK(GetPropInfo(&b, L"NoSuch") == nullptr);
    // The result says whether the property could be set as text, so an unsuitable one such as
    // Width gives false without an exception.
    CHECK(SetStrProp(&b, L"Caption", L"Go"));
    CHECK(b.Caption() == L"Go");
    CHECK_FALSE(SetStrProp(&b, L"Width", L"12")); // not a text property
}

TEST_CASE("method closures compare equal by object and method; lambdas only by copy")
{
    struct TTarget {
        int hits = 0;
        void Hit(TObject*) { ++hits; }
        void Other(TObject*) { }
    } t1, t2;
    // Two closures built separately from the same object and method; the next checks change one
    // part at a time, first the object, then the method.
    TNotifyEvent a(&t1, &TTarget::Hit), same(&t1, &TTarget::Hit);
    CHECK(a == same);
    CHECK_FALSE(a == TNotifyEvent(&t2, &TTarget::Hit));
    CHECK_FALSE(a == TNotifyEvent(&t1, &TTarget::Other));
    a(nullptr);
    CHECK(t1.hits == 1);
    TNotifyEvent l1 = [](TObject*) {}, l2 = [](TObject*) {};
    // The two bodies read the same, but they are separate lambdas and so do not compare equal.
    CHECK_FALSE(l1 == l2);
    CHECK(static_cast<bool>(l1));
    CHECK(TNotifyEvent() == nullptr);
}

TEST_CASE("string lists: comma text both ways, and one change event per update bracket")
{
    TStringList list;
    // Blanks around the commas are dropped, a doubled quote inside quotes stands for one, and the
    // trailing comma makes a fifth, empty item.
    list.SetCommaText(L"a, \"b c\",\"say \"\"x\"\"\" ,d,");
    REQUIRE(list.Count() == 5);
    CHECK(list[0] == L"a");
    CHECK(list[1] == L"b c");
    CHECK(list[2] == L"say \"x\"");
    CHECK(list[3] == L"d");
    CHECK(list[4] == L"");
    // Only items that need quotes get them: the one with a space and the one with quotes inside.
    // The last, empty item shows as the closing comma alone.
    CHECK(list.CommaText() == L"a,\"b c\",\"say \"\"x\"\"\",d,");
    TStringList back;
    back.SetCommaText(list.CommaText());
    CHECK(back.CommaText() == list.CommaText());

    list.SetCommaText(L"");
    CHECK(list.Count() == 0);

    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Add(L"one");
    CHECK(changes == 1);
    // Brackets nest. The ten additions and the inner EndUpdate raise nothing; the outer EndUpdate
    // raises one event, taking changes from 1 to 2.
    list.BeginUpdate();
    list.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        list.Add(L"x");
    list.EndUpdate();
    CHECK(changes == 1);
    list.EndUpdate();
    CHECK(changes == 2);
    list.BeginUpdate();
    list.EndUpdate(); // nothing changed: no event
    CHECK(changes == 2);
    CHECK(list.IndexOf(L"ONE") == 0);
    CHECK_THROWS_AS(list.Get(99), EListError);
}

TEST_CASE("collections report item changes, and once per update bracket")
{
    TComponent owner(nullptr);
    TProbeRanges ranges(&owner);
    CHECK(ranges.Owner() == &owner);
    auto* item = static_cast<TProbeItem*>(ranges.Add());
    // Read after the first Add, so that any update the Add itself caused is not counted against
    // the caption change.
    int before = ranges.Updates;
    item->SetCaption(L"x");
    CHECK(ranges.Updates == before + 1);
    CHECK(item->Index() == 0);
    ranges.BeginUpdate();
    // Two additions and a caption change inside one bracket must come out as a single update,
    // before + 2 in total.
    ranges.Add();
    ranges.Add();
    static_cast<TProbeItem*>(ranges.Items(1))->SetCaption(L"y");
    CHECK(ranges.Updates == before + 1);
    ranges.EndUpdate();
    CHECK(ranges.Updates == before + 2);
    delete ranges.Items(0);
    // Three items less one. The item that was at index 1 now reports index 0.
    CHECK(ranges.Count() == 2);
    CHECK(ranges.Items(0)->Index() == 0);
}

TEST_CASE("integer parsing")
{
    // value matters only where ok is true. The smallest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    } cases[] = {
        {L"0", true, 0},
        {L" 42 ", true, 42},
        {L"-17", true, -17},
        {L"+5", true, 5},
        {L"$1F", true, 31},
        {L"0x10", true, 16},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 0},
        {L"", false, 0},
        {L"12a", false, 0},
        {L"1 2", false, 0},
        {L"-", false, 0},
        {L"0x", false, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(ToUtf8(c.text));
        // Starts at a value no passing row expects, so the "0" row cannot succeed with v left
        // untouched.
        int v = -1;
        CHECK(TryStrToInt(c.text, v) == c.ok);
        if (c.ok) {
            CHECK(v == c.value);
            CHECK(StrToInt(c.text) == c.value);
        } else
            CHECK_THROWS_AS(StrToInt(c.text), EConvertError);
    }
    CHECK(StrToIntDef(L"x", 9) == 9);
}

TEST_CASE("reals follow the user's decimal separator both ways")
{
    // Read from the user's settings, so the expected texts are built with it: 0.5 is "0.5" under
    // one locale and "0,5" under another.
    const wchar_t sep = DecimalSeparator();
    const String half = String(L"0") + sep + L"5";
    CHECK(StrToFloat(half) == doctest::Approx(0.5));
    CHECK(FloatToStr(0.5) == half);
    CHECK(FloatToStr(-2) == L"-2");
    // 0.1 has no exact binary form, yet its text must come out short, without trailing digits.
    CHECK(FloatToStr(0.1) == String(L"0") + sep + L"1");
    CHECK(StrToFloat(FloatToStr(1.0 / 3)) == doctest::Approx(1.0 / 3));
    CHECK(StrToFloat(L" 12 ") == 12.0);
    CHECK(StrToFloat(L"1e3") == 1000.0);
    for (const wchar_t* bad : {L"", L"abc", L"1..2", L"1,5,0", L"--1"}) {
        CAPTURE(ToUtf8(bad));
        if (sep == L',' && String(bad) == L"1,5,0")
            continue;
        CHECK_THROWS_AS(StrToFloat(bad), EConvertError);
    }
}

TEST_CASE("component and control messages have the numbers of the trace table")
{
    // These numbers are fixed values, so a changed constant shows up here. The CN_ ones are a
    // window message plus 0xBC00: WM_KEYDOWN is 0x100, which gives 0xBD00.
    CHECK(CM_ACTIVATE == 0xB000);
    CHECK(CM_DIALOGKEY == 0xB005);
    CHECK(CM_SHOWINGCHANGED == 0xB019);
    CHECK(CM_EXIT == 0xB01B);
    CHECK(CM_RELEASE == 0xB021);
    CHECK(CM_CHANGED == 0xB037);
    CHECK(CN_COMMAND == 0xBC00 + WM_COMMAND);
    CHECK(CN_KEYDOWN == 0xBD00);
    CHECK(CN_NOTIFY == 0xBC00 + WM_NOTIFY);
}

TEST_CASE("exceptions carry their message")
{
    try {
        RaiseLastOSError(L"CreateFile");
        FAIL("no exception");
    } catch (const EInOutError& e) {
        // Only the start is compared, because the rest of the text depends on the thread's last
        // error.
        CHECK(e.Message().rfind(L"CreateFile: ", 0) == 0);
    }
    EReadError e(L"TThing", 12, L"Font.Height", L"expected an integer");
    // The arguments appear in the order given, with the number in brackets after the first. what()
    // must carry the same text in narrow form.
    CHECK(e.Message() == L"TThing(12): Font.Height: expected an integer");
    CHECK(std::string(e.what()) == "TThing(12): Font.Height: expected an integer");
}
