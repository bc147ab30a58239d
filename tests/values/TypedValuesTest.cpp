// The typed values' registry encodings: for each family a table of what is stored
// (a good value, nothing, a value out of range, a value of the wrong type) and what
// the value then holds, and what saving writes back.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVString.h"

#include <functional>
#include <string>

namespace {

// Every value of these tests is named "V" and lives under this key.
const char* const kKey = "Software\\Veltrix\\Values_test";

// What a case stores before loading.
using Store = std::function<void()>;
// The row for a missing entry. It lets every case call its Stored member without a null check.
void Nothing()
{
}
// Returns the write instead of doing it, because the tables are built before the ScratchRegistry
// of each case exists. The case calls the result once the scratch registry is in place.
Store Dword(DWORD v)
{
    return [v] { SetDword(kKey, "V", v); };
}
// Through the wide API, as the values write text (the narrow one would convert it).
void SetWide(DWORD type, const void* data, DWORD size)
{
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    // The size is in bytes and is passed through as given, so the caller decides whether a
    // terminator is stored with the text.
    RegSetValueExW(k, L"V", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}
Store Text(const std::string& s)
{
    return [s] {
        const std::wstring w(s.begin(), s.end());
        // Counts the terminator and converts characters to bytes: "42" takes (2 + 1) * 2 = 6
        // bytes, which is why it cannot be read as a four-byte number, while "1" takes exactly 4.
        SetWide(REG_SZ, w.c_str(), static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    };
}
// The string serves as a byte buffer and may hold zeros, so a caller with a zero byte must give
// the length, as the two-byte row of the integer table does.
Store Binary(std::string bytes)
{
    return [bytes] { SetRaw(kKey, "V", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())); };
}

// Reads the entry back directly, so the checks do not depend on the code under test. The bracketed
// results are markers for a missing key and for an entry that is absent, unreadable or not text;
// they make a failed comparison readable.
std::wstring StoredText()
{
    HKEY k = nullptr;
    std::wstring text;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t buffer[256] = {};
    // Leaves the last character of the zeroed buffer out of reach, so the text is terminated even
    // if the entry was stored without a terminator.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(k, L"V", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS
        && type == REG_SZ)
        text = buffer;
    else
        text = L"<none>";
    RegCloseKey(k);
    return text;
}

// The name is what leads a value to the entry "V" under kKey, since these tests set no registry
// path. It must be given before the first read or save.
template <class V> void Name(V& value)
{
    value.SetName(L"V");
}

} // namespace

TEST_CASE("integer values: the stored number within the ranges, else the default")
{
    struct Case {
        const char* What;
        Store Stored;
        bool WithRange; // a range 0..1000 instead of none (0..100)
        int Expected;
    };
    // With no ranges added, 0 to 100 applies, both ends included: 100 is kept and 250 falls back
    // to 7. Adding the range 0 to 1000 makes the same 250 valid. The -1 row is stored as
    // 0xFFFFFFFF and read back as -1, below either span.
    const Case cases[] = {
        {"good", Dword(42), false, 42},
        {"missing", Nothing, false, 7},
        {"250 without ranges", Dword(250), false, 7},
        {"250 within 0..1000", Dword(250), true, 250},
        {"negative", Dword(static_cast<DWORD>(-1)), true, 7},
        {"top of the span", Dword(100), false, 100},
        // Read as four bytes whatever the type: two bytes fill the low half only.
        {"two-byte binary", Binary(std::string("\x05\x00", 2)), false, 5},
        {"eight-byte binary", Binary(std::string(8, '\x01')), false, 7},
        {"text too long for four bytes", Text("42"), false, 7},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVInteger value(nullptr);
        Name(value);
        value.SetDef(7);
        // The range has to be there before the first read, because loading checks the stored
        // number against the ranges and 250 would otherwise be replaced by the default.
        if (c.WithRange)
            value.GetRanges()->AddRange(L"r", 0, 1000, 10);
        CHECK(value.GetValue() == c.Expected);
        // Saving repairs the entry: a number or type that was rejected on loading is overwritten
        // with the default.
        value.SaveToRegistry();
        DWORD written = 0;
        CHECK(ReadDword(kKey, "V", written));
        CHECK(static_cast<int>(written) == c.Expected);
    }
}

TEST_CASE("boolean values: 0 and 1, anything else the default")
{
    struct Case {
        const char* What;
        Store Stored;
        bool Def;
        bool Expected;
    };
    // The number 2 appears with both defaults to show that it is not taken as true: it gives
    // whatever the default is.
    const Case cases[] = {
        {"0", Dword(0), true, false}, {"1", Dword(1), false, true}, {"2", Dword(2), true, true},
        {"2, default false", Dword(2), false, false}, {"missing", Nothing, true, true},
        {"missing, default false", Nothing, false, false},
        {"text", Text("1"), false, false}, // "1" and its terminator are 0x31: not 0 or 1
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVBoolean value(nullptr);
        Name(value);
        value.SetDef(c.Def);
        CHECK(value.GetValue() == c.Expected);
        value.SaveToRegistry();
        // Starts at a number that is neither 0 nor 1, so an entry that was not read cannot pass
        // for a saved one.
        DWORD written = 9;
        CHECK(ReadDword(kKey, "V", written));
        CHECK(written == (c.Expected ? 1u : 0u));
    }
}

TEST_CASE("string values: the text, else the default")
{
    struct Case {
        const char* What;
        Store Stored;
        std::wstring Expected;
    };
    // A stored empty text counts as content and does not bring in the default. The entry's type
    // decides as well: 65 would be the letter A if its bytes were taken as text, but a number or
    // binary data is refused.
    const Case cases[] = {
        {"good", Text("C:\\Figures"), L"C:\\Figures"},
        {"empty", Text(""), L""},
        {"missing", Nothing, L"<init>"},
        {"a number", Dword(65), L"<init>"},
        {"binary", Binary("abcd"), L"<init>"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVString value(nullptr);
        Name(value);
        value.SetDef(L"<init>");
        CHECK(value.GetValue() == c.Expected);
        value.SaveToRegistry();
        // StoredText accepts only text entries, so in the number and binary rows this also shows
        // that saving changed the entry's type.
        CHECK(StoredText() == c.Expected);
    }
}

TEST_CASE("a text stored without its terminator is read whole and no further")
{
    ScratchRegistry scratch;
    const wchar_t raw[] = {L'a', L'b', L'c'};
    // Passes 6 bytes for three characters, with no terminator among them.
    SetWide(REG_SZ, raw, sizeof raw);
    String text = L"unchanged";
    CHECK(ReadRegString(L"Software\\Veltrix\\Values_test\\V", text));
    CHECK(text == L"abc");
    // The part after the last backslash is the entry's name. A failed read returns false and
    // leaves the caller's text as it was.
    CHECK_FALSE(ReadRegString(L"Software\\Veltrix\\Values_test\\Missing", text));
    CHECK(text == L"abc");
}

TEST_CASE("index values: the range holding the number, \"none\", else the default's range")
{
    struct Case {
        const char* What;
        Store Stored;
        int Expected;
        // The number of the chosen range, not the one that was stored: 20 lies in "low" and is
        // saved as 10. The index -1 is saved as the word "none".
        std::wstring Saved;
    };
    // Overlapping ranges: the later one wins.
    const Case cases[] = {
        {"in the first only", Text("20"), 0, L"10"},
        {"in both", Text("45"), 1, L"70"},
        {"in the second only", Text("90"), 1, L"70"},
        {"none", Text("none"), -1, L"none"},
        {"in no range", Text("500"), 0, L"10"},
        {"not a number", Text("forty"), 0, L"10"},
        {"number with trailing text", Text("45x"), 0, L"10"},
        {"missing", Nothing, 0, L"10"},
        {"a DWORD", Dword(45), 0, L"10"},
    };
    // 45 lies in both 0..50 and 40..100, so the later range wins, giving index 1 and a saved 70.
    // "45x" is refused as a whole instead of being read as 45, so it falls to the default.
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVIndex value(nullptr);
        Name(value);
        value.GetRanges()->AddRange(L"low", 0, 50, 10);
        value.GetRanges()->AddRange(L"high", 40, 100, 70);
        // The default is a number, not an index: 10 lies in "low", so the fallback is index 0.
        value.SetDef(10);
        CHECK(value.GetIndex() == c.Expected);
        value.SaveToRegistry();
        CHECK(StoredText() == c.Saved);
    }
    SUBCASE("a default in no range leaves no choice")
    {
        ScratchRegistry scratch;
        TScrVIndex value(nullptr);
        Name(value);
        value.GetRanges()->AddRange(L"low", 0, 50, 10);
        value.SetDef(99);
        // 99 lies outside 0..50, so there is no range to fall back to and the value holds no
        // choice.
        CHECK(value.GetIndex() == -1);
    }
}

TEST_CASE("real values: text in the locale or with a dot, within the ranges")
{
    struct Case {
        const char* What;
        Store Stored;
        double Expected;
    };
    const Case cases[] = {
        {"good", Text("12.5"), 12.5},
        {"whole", Text("3"), 3.0},
        {"out of 0..100", Text("250"), 0.25},
        {"not a number", Text("abc"), 0.25},
        {"missing", Nothing, 0.25},
        {"a DWORD", Dword(3), 0.25},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVDouble value(nullptr);
        Name(value);
        value.SetDef(0.25);
        // An exact comparison is sound for these rows, because 12.5, 3 and 0.25 all have exact
        // binary forms.
        CHECK(value.GetValue() == c.Expected);
    }
    SUBCASE("saving writes text that reads back as the same number")
    {
        ScratchRegistry scratch;
        TScrVDouble value(nullptr);
        Name(value);
        value.GetRanges()->AddRange(L"all", 0.0, 1.0, 0.5);
        // Marks the value as loaded before it is set. Without this the save would load first and
        // replace the number with the default.
        value.LoadFromRegistry();
        const double awkward = 0.1 + 0.2; // needs seventeen digits
        value.SetValue(awkward);
        value.SaveToRegistry();
        // A second object has nothing in memory, so its number must have passed through the stored
        // text.
        TScrVDouble again(nullptr);
        Name(again);
        again.GetRanges()->AddRange(L"all", 0.0, 1.0, 0.5);
        CHECK(again.GetValue() == awkward);
    }
}

TEST_CASE("real values under a locale whose decimal separator is a comma")
{
    wchar_t old[8] = {};
    // Kept for restoring: the separator is a setting of the user, not of this process, and would
    // otherwise outlast the test.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old, 8);
    // Both halves are needed: the system may refuse the change, or accept it without
    // DecimalSeparator seeing it.
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",") || DecimalSeparator() != L',') {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old);
        MESSAGE("the decimal separator cannot be changed here; skipped");
        return;
    }
    struct Case {
        const char* What;
        const char* Stored;
        double Expected;
    };
    // Either separator is understood alone, but a text with both is no number and gives the
    // default.
    const Case cases[] = {
        {"the locale's comma", "12,5", 12.5},
        {"a dot written elsewhere", "12.5", 12.5},
        {"both", "1.2,5", 0.25},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        // The trailing call performs the write at once; Text alone only prepares it.
        Text(c.Stored)();
        TScrVDouble value(nullptr);
        Name(value);
        value.SetDef(0.25);
        CHECK(value.GetValue() == c.Expected);
        value.SaveToRegistry();
        // Saving uses the locale's comma even when the text was read with a dot, so "12.5" is
        // written back as "12,5".
        CHECK(StoredText() == (c.Expected == 12.5 ? L"12,5" : L"0,25"));
    }
    // Reached only if nothing above leaves the test case, so the loop uses CHECK, which goes on
    // after a failure, and not REQUIRE, which would skip this line.
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old);
    CHECK(DecimalSeparator() == old[0]);
}

TEST_CASE("colour values: the stored number unchecked, else the default")
{
    struct Case {
        const char* What;
        Store Stored;
        TColor Expected;
    };
    // No range applies to colours: a number with its top bit set, which an integer value would
    // reject, is passed through.
    const Case cases[] = {
        {"good", Dword(0x123456), 0x123456},
        {"system colour", Dword(0x80000005), static_cast<TColor>(0x80000005)},
        {"missing", Nothing, 0x00FF00},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        c.Stored();
        TScrVColor value(nullptr);
        Name(value);
        value.SetDef(0x00FF00);
        CHECK(value.GetValue() == c.Expected);
    }
}

TEST_CASE("saving a value nobody read writes back what is stored; a setter does not load")
{
    ScratchRegistry scratch;
    SetDword(kKey, "V", 33);
    TScrVInteger value(nullptr);
    Name(value);
    // The save loads first because nothing has been read yet; otherwise the default would
    // overwrite the stored 33.
    value.SaveToRegistry();
    DWORD written = 0;
    CHECK(ReadDword(kKey, "V", written));
    CHECK(written == 33);

    // A setter stores without loading: the next read loads and replaces it.
    TScrVInteger fresh(nullptr);
    Name(fresh);
    fresh.SetValue(80);
    CHECK_FALSE(fresh.IsLoaded());
    // The 80 is lost. Code that wants to keep a set number must read or load the value first, as
    // the round-trip test for real values does.
    CHECK(fresh.GetValue() == 33);
}

TEST_CASE("a default set at design time is also the content; at run time it is not")
{
    ScratchRegistry scratch;
    TScrVString value(nullptr);
    TScrValueController c(nullptr);
    c.SetValue(&value);
    int changes = 0;
    c.OnChange = [&](TObject*) { ++changes; };
    value.SetDef(L"run");
    CHECK(changes == 0);
    // From here on SetDef also replaces the content, which is why the second default raises a
    // change and the first did not.
    value.SetDesigning(true);
    value.SetDef(L"design");
    CHECK(changes == 1);
    CHECK(value.Def() == L"design");
}
