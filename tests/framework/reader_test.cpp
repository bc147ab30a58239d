// Form resources: loading order, values, references across modules, errors.
#include "tests/framework/probe.h"

#include <doctest.h>

#include <memory>

// Exposes both base constructors for a class that has no resource: the first one throws
// EResNotFound, the second makes an empty module.
class TNoResource : public TDataModule {
    KV_CLASS(TNoResource, TDataModule)
public:
    explicit TNoResource(TComponent* o) : TDataModule(o) { }
    TNoResource(TComponent* o, int d) : TDataModule(o, d) { }
};

KV_CLASS_IMPL(TNoResource)
{
    return {};
}

namespace {
// Narrow, so that a failing check prints it.
std::string Join(const std::vector<std::wstring>& v)
{
    std::wstring r;
    // The separator is added only once r holds something: "create" and "name P1" give "create|name
    // P1".
    for (const auto& s : v)
        r += (r.empty() ? L"" : L"|") + s;
    return ToUtf8(r);
}

// Loads text into a fresh data module without a resource of its own.
std::unique_ptr<TDataModule> Load(const String& text)
{
    // The second argument selects the constructor that looks for no resource. If reading then
    // throws, the unique_ptr destroys the half-loaded module.
    auto dm = std::make_unique<TDataModule>(nullptr, 0);
    // The last argument is the resource name that errors report, as in "TTest(3): ".
    ReadComponentText(dm.get(), TDataModule::StaticClass(), text, L"TTest");
    return dm;
}
} // namespace

TEST_CASE("a module loads in order: construct, properties, references, then Loaded")
{
    RegisterProbeClasses();
    // The log is shared by all test cases, and modules destroyed earlier have left entries in it.
    gLog.clear();
    std::unique_ptr<TModuleA> a(new TModuleA(nullptr));
    // P1 refers to P2, which is created after it, so the reference waits until P2 exists and has
    // its name. Count needs nothing else and is set at once.
    CHECK(Join(gLog) == "create|name P1|P1.Count|create|name P2|P1.Peer=P2|loaded P1|loaded P2");
    CHECK(a->Name() == L"ModA");
    CHECK(a->P1->Count == 7);
    CHECK(a->P1->Peer == a->FindComponent(L"P2"));
    // The lookup ignores case: "moda" finds ModA.
    CHECK(FindModule(L"moda") == a.get());
}

TEST_CASE("values of every kind, nested paths, lists, collections, events and references to another module")
{
    RegisterProbeClasses();
    // This module must exist before TModuleB is made, whose text refers to ModA.P1. Being declared
    // first, it is also destroyed last.
    std::unique_ptr<TModuleA> a(new TModuleA(nullptr));
    // Cleared after the first module, so that the positions compared below come from loading
    // TModuleB alone.
    gLog.clear();
    std::unique_ptr<TModuleB> b(new TModuleB(nullptr));
    auto* q = dynamic_cast<TProbe*>(b->FindComponent(L"Q1"));
    // REQUIRE ends the test here; CHECK would go on and use a null pointer.
    REQUIRE(q);
    CHECK(q->Peer == a->P1.get());
    CHECK(q->Count == 3);
    CHECK(q->Ratio == 0.25);
    CHECK(q->Label == L"say \"hi\"\ttab");
    CHECK(q->Flag);
    CHECK(q->Mode == pmBusy);
    CHECK(q->Options == TSet<TProbeOption>{poFast, poSafe});
    CHECK(q->Colour == clBtnFace);
    CHECK(q->Sub()->Channels == 2);
    CHECK(q->Sub()->Caption == L"nested");
    CHECK(q->Items()->CommaText() == L"High,Normal,Low");
    REQUIRE(q->Ranges()->Count() == 2);
    CHECK(static_cast<TProbeItem*>(q->Ranges()->Items(1))->Caption == L"two");
    REQUIRE(q->OnPing);
    // Calls through the event to TModuleB::Ping, which shows that the name in the text was bound
    // to the method of this very instance.
    q->OnPing(q);
    CHECK(b->Pings == 1);

    // The child stored under Host is owned by Host and found in Host's Loaded.
    auto* host = dynamic_cast<TProbeHost*>(b->FindComponent(L"Host"));
    REQUIRE(host);
    REQUIRE(host->Controller);
    CHECK(host->Controller->Owner() == host);
    CHECK(b->FindComponent(L"Controller1") == nullptr);
    CHECK(host->Controller->Peer == a->FindComponent(L"P2"));
    // References are resolved before any Loaded runs.
    auto at = [&](const wchar_t* s) { return std::find(gLog.begin(), gLog.end(), s) - gLog.begin(); };
    // A string that is not in the log gets the position one past the end, so a missing left-hand
    // entry fails the comparison. A missing "loaded Host" would pass the second one, but the
    // Controller required above is set only in that same Loaded.
    CHECK(at(L"Controller1.Peer=P2") < at(L"loaded Q1"));
    CHECK(at(L"loaded Q1") < at(L"loaded Host"));
}

TEST_CASE("a reference into a module that is not loaded fails with its line and property")
{
    RegisterProbeClasses();
    try {
        // Relies on no ModA being alive: the cases above hold theirs in a unique_ptr, which has
        // destroyed it by now.
        std::unique_ptr<TModuleB> b(new TModuleB(nullptr));
        // FAIL throws a doctest exception that is no EReadError, so the handler below does not
        // swallow it.
        FAIL("loaded without ModA");
    } catch (const EReadError& e) {
        CHECK(e.Resource == L"TModuleB");
        // References are resolved after the components are made, yet the error still carries the
        // line where the property was written.
        CHECK(e.Line == 3);
        CHECK(e.Property == L"Peer");
        CHECK(e.Message().find(L"ModA.P1") != String::npos);
    }
}

TEST_CASE("resource errors name the resource, the line and the property")
{
    RegisterProbeClasses();
    struct Case {
        const char* what;
        const wchar_t* text;
        int line;
        // The whole path as written, such as "Count.Size". Empty when the error lies outside a
        // property's value, which includes a missing '=' after the name.
        const wchar_t* property;
        // Only a part of the message, so the rest of its wording may change freely.
        const wchar_t* detail;
    } cases[] = {
        {"unknown class", L"R : TDataModule {\n  X : TNoSuch {\n  }\n}", 2, L"", L"unknown class TNoSuch"},
        {"not a component", L"R : TDataModule {\n  X : TProbeSub {\n  }\n}", 2, L"", L"not a component"},
        {"unknown property", L"R : TDataModule {\n X : TProbe {\n  Cuont = 1\n }\n}", 3, L"Cuont",
            L"unknown property"},
        {"string for integer", L"R : TDataModule {\n X : TProbe {\n\n  Count = \"1\"\n }\n}", 4, L"Count",
            L"expected an integer"},
        {"integer too large", L"R : TDataModule {\n X : TProbe {\n  Count = 99999999999\n }\n}", 3, L"Count",
            L"out of range"},
        {"bad enumeration member", L"R : TDataModule {\n X : TProbe {\n  Mode = pmSleeping\n }\n}", 3,
            L"Mode", L"pmSleeping"},
        {"bad set member", L"R : TDataModule {\n X : TProbe {\n  Options = [poFast, poSlow]\n }\n}", 3,
            L"Options", L"poSlow"},
        {"bad colour", L"R : TDataModule {\n X : TProbe {\n  Colour = clPlaid\n }\n}", 3, L"Colour",
            L"clPlaid"},
        {"bad boolean", L"R : TDataModule {\n X : TProbe {\n  Flag = yes\n }\n}", 3, L"Flag",
            L"true or false"},
        {"unresolved reference", L"R : TDataModule {\n X : TProbe {\n  Peer = Nobody\n }\n}", 3, L"Peer",
            L"Nobody"},
        {"reference of the wrong class",
            L"R : TDataModule {\n X : TProbe {\n  Peer = H\n }\n H : TProbeHost {\n }\n}", 3, L"Peer",
            L"not a TProbe"},
        {"unknown method", L"R : TDataModule {\n X : TProbe {\n  OnPing = Pong\n }\n}", 3, L"OnPing",
            L"Pong"},
        {"path through a value", L"R : TDataModule {\n X : TProbe {\n  Count.Size = 1\n }\n}", 3,
            L"Count.Size", L"not an object"},
        {"object without a path", L"R : TDataModule {\n X : TProbe {\n  Sub = 1\n }\n}", 3, L"Sub",
            L"through its properties"},
        {"list for a plain object", L"R : TDataModule {\n X : TProbe {\n  Sub = (\"a\")\n }\n}", 3, L"Sub",
            L"not a string list"},
        {"duplicate name", L"R : TDataModule {\n X : TProbe {\n }\n x : TProbe {\n }\n}", 4, L"",
            L"already exists"},
        {"missing equals", L"R : TDataModule {\n X : TProbe {\n  Count 1\n }\n}", 3, L"", L"'='"},
        {"unterminated string", L"R : TDataModule {\n X : TProbe {\n  Label = \"abc\n }\n}", 3, L"Label",
            L"unterminated"},
        {"missing brace", L"R : TDataModule {\n X : TProbe {\n  Count = 1\n", 4, L"", L"'}' missing"},
        {"wrong root class", L"R : TProbe {\n}", 1, L"", L"not TProbe"},
        {"text after the end", L"R : TDataModule {\n}\nS : TDataModule {\n}", 3, L"", L"after the end"},
        {"empty text", L"", 1, L"", L"object name"},
    };
    for (const auto& c : cases) {
        // Printed with a failing check, to tell which row it was.
        CAPTURE(c.what);
        try {
            Load(c.text);
            FAIL("loaded without an error");
        } catch (const EReadError& e) {
            CHECK(e.Resource == L"TTest");
            CHECK(e.Line == c.line);
            CHECK(e.Property == c.property);
            CAPTURE(ToUtf8(e.Message()));
            // rfind with position 0 can match only at the start, so this tests the prefix, such as
            // "TTest(3): ", without searching the rest of the message.
            CHECK(e.Message().rfind(L"TTest(" + IntToStr(c.line) + L"): ", 0) == 0);
            CHECK(e.Message().find(c.detail) != String::npos);
        }
    }
}

TEST_CASE("comments, blank lines, hexadecimal numbers, nil and integers for reals are accepted")
{
    RegisterProbeClasses();
    // Lines end in CR LF here, while the error table uses LF alone; both have to be read.
    auto dm = Load(L"// header\r\nR : TDataModule {\r\n\r\n  X : TProbe { // trailing\r\n    Count = 0x1F\r\n"
                   L"    Ratio = 2\r\n    Colour = 0x00FF00\r\n    Peer = nil\r\n    Items = ()\r\n    "
                   L"Options = []\r\n  }\r\n}\r\n");
    auto* x = dynamic_cast<TProbe*>(dm->FindComponent(L"X"));
    REQUIRE(x);
    CHECK(dm->Name() == L"R");
    // 0x1F is 16 + 15.
    CHECK(x->Count == 31);
    CHECK(x->Ratio == 2.0);
    // Green is the middle byte, so this value reads the same whether red or blue comes first.
    CHECK(x->Colour == clLime);
    CHECK(x->Peer == nullptr);
    CHECK(x->Items()->Count() == 0);
    CHECK(x->Options.Empty());
}

TEST_CASE("a form class without a resource cannot be made with the resource constructor")
{
    // The constructor throws, so the new expression frees the memory itself and there is nothing
    // to delete.
    CHECK_THROWS_AS(new TNoResource(nullptr), EResNotFound);
    TNoResource empty(nullptr, 0); // the other constructor needs none
    CHECK(empty.ComponentCount() == 0);
    // Nor do the framework's own plain classes.
    std::unique_ptr<TComponent> dm(TDataModule::StaticClass()->NewInstance(nullptr));
    // Made without an owner, so the unique_ptr is the only one to delete it.
    std::unique_ptr<TComponent> form(TForm::StaticClass()->NewInstance(nullptr));
    CHECK(form->ComponentCount() == 0);
}

TEST_CASE("a collection whose item fails to load still reports later changes")
{
    RegisterProbeClasses();
    // Load is not used here, because it would destroy the module when the reading throws, and the
    // test needs what is left of it.
    auto dm = std::make_unique<TDataModule>(nullptr, 0);
    CHECK_THROWS_AS(
        ReadComponentText(dm.get(), TDataModule::StaticClass(),
            L"R : TDataModule {\n X : TProbe {\n  Ranges = < { Caption = \"one\" } { Cuont = 2 } >\n"
            L" }\n}",
            L"TTest"),
        EReadError);
    // X was created before its property failed, and it stays in the module after the exception.
    auto* x = dynamic_cast<TProbe*>(dm->FindComponent(L"X"));
    REQUIRE(x);
    // Only the difference matters, not how many updates the failed load itself caused.
    const int updates = x->Ranges()->Updates;
    x->Ranges()->Add();
    // If the failed load had left the collection holding its updates back, Add would not reach
    // Update and the count would stay the same.
    CHECK(x->Ranges()->Updates == updates + 1);
}
