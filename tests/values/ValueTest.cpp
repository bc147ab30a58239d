// The value base: lazy loading, the notification protocol with its pending set and
// update brackets, free notification both ways, and the registry path template.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "framework/Application.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVString.h"

#include <memory>
#include <vector>

namespace {

// Records every set a controller is told, and with which sender.
struct Recorder {
    // Filled together with Senders, so the same index in both describes one notification.
    std::vector<TValueNotifications> Sets;
    std::vector<TObject*> Senders;
    // Takes over the controller's OnNotify and keeps this recorder's address, so the recorder must
    // stay where it is while attached. Attaching after the link leaves the link's own set out of
    // the record.
    void Attach(TScrValueController& c)
    {
        c.OnNotify = [this](TObject* sender, TValueNotifications ns) {
            Sets.push_back(ns);
            Senders.push_back(sender);
        };
    }
};

// Counts the loads of an integer value.
class TCountingInteger : public TScrVInteger {
public:
    using TScrVInteger::TScrVInteger;
    int Loads = 0;
    // The first read reaches the registry through this virtual method, so the override sees lazy
    // loads as well as direct calls.
    void LoadFromRegistry() override
    {
        ++Loads;
        TScrVInteger::LoadFromRegistry();
    }
};

} // namespace

TEST_CASE("a change without controllers stays pending until one is listening")
{
    ScratchRegistry scratch;
    TScrVInteger value(nullptr);
    // With no controller linked there is nobody to tell, so the change is kept in the value's
    // pending set.
    value.SetValue(5);
    CHECK(value.PendingNotifications() == TValueNotifications{vnChange});

    TScrValueController controller(nullptr);
    Recorder rec;
    rec.Attach(controller);
    controller.SetValue(&value);
    // Linking is reported by the controller itself; the pending change waits.
    REQUIRE(rec.Sets.size() == 1);
    // A new link reports range and name along with it, so the controller can take over everything
    // it shows. This set is for the new controller alone and does not empty the value's pending
    // set.
    CHECK(rec.Sets[0] == TValueNotifications{vnLink, vnRange, vnName});
    CHECK(value.PendingNotifications() == TValueNotifications{vnChange});

    // The next change delivers both, in one set.
    value.SetName(L"Speed");
    REQUIRE(rec.Sets.size() == 2);
    CHECK(rec.Sets[1] == TValueNotifications{vnChange, vnName});
    CHECK(rec.Senders[1] == &value);
    // Delivery empties the pending set, so the change is not reported a second time.
    CHECK(value.PendingNotifications().Empty());
}

TEST_CASE("changes inside an update bracket reach each controller once, combined")
{
    ScratchRegistry scratch;
    TScrVInteger value(nullptr);
    TScrValueController a(nullptr), b(nullptr);
    Recorder ra, rb;
    a.SetValue(&value);
    b.SetValue(&value);
    ra.Attach(a);
    rb.Attach(b);

    // Brackets nest: two openings need two closings, and only the outermost one delivers.
    value.SetUpdating(true);
    value.SetUpdating(true);
    value.SetValue(1);
    value.SetValue(2);
    value.GetRanges()->AddRange(L"all", 0, 10, 3);
    value.SetUpdating(false);
    // The inner closing lowers the depth from 2 to 1, so the notices are still held back.
    CHECK(ra.Sets.empty());
    value.SetUpdating(false);
    for (Recorder* r : {&ra, &rb}) {
        REQUIRE(r->Sets.size() == 1);
        // Two content changes and one range change are merged into a single set, and the set does
        // not tell how many changes there were.
        CHECK(r->Sets[0] == TValueNotifications{vnChange, vnRange});
    }
    // Closing a bracket with nothing pending delivers nothing.
    value.SetUpdating(true);
    value.SetUpdating(false);
    CHECK(ra.Sets.size() == 1);
}

TEST_CASE("setting the same content raises nothing")
{
    ScratchRegistry scratch;
    TScrVString value(nullptr);
    TScrValueController c(nullptr);
    c.SetValue(&value);
    Recorder rec;
    rec.Attach(c);
    value.SetValue(L"abc");
    value.SetValue(L"abc");
    value.SetValue(L"ABC"); // texts compare exactly
    // Three calls give two sets: the repeated "abc" is dropped, while "ABC" differs in case and
    // counts as new content.
    REQUIRE(rec.Sets.size() == 2);
    CHECK(rec.Sets[1] == TValueNotifications{vnChange});
}

TEST_CASE("a value loads once however often it is read; a reload reports a change")
{
    ScratchRegistry scratch;
    SetDword("Software\\Veltrix\\Values_test", "Count", 42);
    TCountingInteger value(nullptr);
    // Naming the value before a controller is linked leaves a name notice pending, which shows up
    // in the first recorded set.
    value.SetName(L"Count");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    Recorder rec;
    rec.Attach(c);

    CHECK(value.GetValue() == 42);
    CHECK(value.GetValue() == 42);
    CHECK(value.Loads == 1);
    // The first load raises no change; it delivers only the name change still pending.
    REQUIRE(rec.Sets.size() == 1);
    CHECK(rec.Sets[0] == TValueNotifications{vnName});

    SetDword("Software\\Veltrix\\Values_test", "Count", 43);
    // A direct call reads the registry even though the value is already loaded; only reading
    // through GetValue is lazy.
    value.LoadFromRegistry();
    CHECK(value.Loads == 2);
    REQUIRE(rec.Sets.size() == 2);
    CHECK(rec.Sets[1] == TValueNotifications{vnChange});
    CHECK(value.GetValue() == 43);
}

TEST_CASE("a value destroyed while controllers are linked leaves them unlinked and told")
{
    ScratchRegistry scratch;
    auto value = std::make_unique<TScrVInteger>(nullptr);
    TScrValueController a(nullptr), b(nullptr);
    a.SetValue(value.get());
    b.SetValue(value.get());
    Recorder ra;
    ra.Attach(a);
    int removes = 0;
    a.OnRemove = [&](TObject*) { ++removes; };

    // The dying value unlinks its controllers first, so none of them keeps a pointer to it.
    value.reset();
    CHECK(a.Value() == nullptr);
    CHECK(b.Value() == nullptr);
    REQUIRE(ra.Sets.size() == 1);
    // vnRemove sets a destruction apart from an ordinary unlinking, which reports vnLink alone.
    CHECK(ra.Sets[0] == TValueNotifications{vnLink, vnRemove});
    CHECK(removes == 1);
    // Nothing dangles: relinking elsewhere and destroying the controllers is safe.
    TScrVInteger other(nullptr);
    // The new value is declared last and so destroyed first, while the controller, its recorder
    // and the counter still exist to take the removal notice.
    a.SetValue(&other);
    CHECK(other.ControllerCount() == 1);
}

TEST_CASE("a destroyed controller leaves the value's list; unlinking reports only the link")
{
    ScratchRegistry scratch;
    TScrVInteger value(nullptr);
    auto c = std::make_unique<TScrValueController>(nullptr);
    c->SetValue(&value);
    TScrValueController stays(nullptr);
    stays.SetValue(&value);
    CHECK(value.ControllerCount() == 2);
    // The controller takes itself off the value's list as it is destroyed, so the count falls
    // without an explicit unlink.
    c.reset();
    CHECK(value.ControllerCount() == 1);
    value.SetValue(9); // must not reach the destroyed controller

    Recorder rec;
    rec.Attach(stays);
    stays.SetValue(nullptr);
    REQUIRE(rec.Sets.size() == 1);
    CHECK(rec.Sets[0] == TValueNotifications{vnLink});
    CHECK(value.ControllerCount() == 0);
    // The link is already cleared when the notice goes out, so there is no value left to name as
    // sender.
    CHECK(rec.Senders[0] == nullptr);
}

TEST_CASE("the controller's events fire in their fixed order with the value as sender")
{
    ScratchRegistry scratch;
    TScrVInteger value(nullptr);
    TScrValueController c(nullptr);
    std::vector<std::string> order;
    TObject* sender = nullptr;
    c.OnLink = [&](TObject* s) {
        order.push_back("link");
        sender = s;
    };
    c.OnName = [&](TObject*) { order.push_back("name"); };
    c.OnRange = [&](TObject*) { order.push_back("range"); };
    c.OnChange = [&](TObject*) { order.push_back("change"); };
    c.OnNotify = [&](TObject*, TValueNotifications) { order.push_back("notify"); };
    // Linked only after all handlers are set, so that every event of the link is caught.
    c.SetValue(&value);
    // The order is fixed by the controller, with the general notice last. OnChange is silent
    // because a link does not report a content change.
    CHECK(order == std::vector<std::string>{"link", "name", "range", "notify"});
    CHECK(sender == &value);
    order.clear();
    c.SetValue(&value); // the same value: nothing
    CHECK(order.empty());
}

TEST_CASE("a controller's title, copy and enumeration")
{
    ScratchRegistry scratch;
    TComponent module(nullptr);
    module.SetName(L"Module");
    auto* value = new TScrVInteger(&module);
    value->SetName(L"Speed");
    TScrValueController c(nullptr);
    CHECK(c.GetTitle().empty());
    c.SetValue(value);
    // The title is the owner's name and the value's name joined by an arrow; a value without an
    // owner, as below, shows its name alone.
    CHECK(c.GetTitle() == L"Module->Speed");
    TScrVInteger loose(nullptr);
    loose.SetName(L"Loose");
    c.SetValue(&loose);
    CHECK(c.GetTitle() == L"Loose");

    TComponent holder(nullptr);
    // The copy belongs to the given holder and is linked to the same value as the original.
    TScrValueController* copy = c.CreateCopy(&holder);
    REQUIRE(copy != nullptr);
    CHECK(copy->Owner() == &holder);
    CHECK(copy->Value() == &loose);

    TList list;
    TScrValueController plain(nullptr);
    // By now both c and its copy are linked to the loose value, so the one entry in the list is a
    // controller made by this call. The controller used for the call stays unlinked.
    plain.EnumControllersOfValue(&holder, value, &list);
    REQUIRE(list.Count() == 1);
    CHECK(static_cast<TScrValueController*>(list[0])->Value() == value);
    CHECK(plain.Value() == nullptr);
}

TEST_CASE("the registry path template: placeholders in any case, once each")
{
    TScrVInteger value(nullptr);
    value.SetName(L"StickDir");
    const String title = Application->Title();
    CHECK(title == L"values_test"); // the file name's first letter as it is
    struct Case {
        const wchar_t* Template;
        String Expected;
    };
    // Each placeholder is replaced once, whatever its case: in "A\<name>\<name>" the first becomes
    // StickDir and the second stays as text. A template without placeholders is used unchanged.
    const Case cases[] = {
        {L"Software\\Veltrix\\<project>\\<name>", L"Software\\Veltrix\\" + title + L"\\StickDir"},
        {L"Software\\Veltrix\\<PROJECT>\\<Name>", L"Software\\Veltrix\\" + title + L"\\StickDir"},
        {L"Software\\MixedCase\\Fixed", L"Software\\MixedCase\\Fixed"},
        {L"A\\<name>\\<name>", L"A\\StickDir\\<name>"},
        {L"<Project><NAME>", title + L"StickDir"},
    };
    for (const Case& c : cases) {
        value.SetRegistryPath(c.Template);
        CHECK(value.GetRegistryPath() == c.Expected);
    }
    // At design time the template is shown as it is.
    value.SetRegistryPath(L"X\\<project>");
    // Switches off the replacement, so that an editor shows and keeps the template instead of a
    // path resolved for one program.
    value.SetDesigning(true);
    CHECK(value.GetRegistryPath() == L"X\\<project>");
}
