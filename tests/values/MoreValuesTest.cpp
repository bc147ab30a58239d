// Fonts, screen modes, text lists and file lists: their stored forms, and the
// notifications their owned objects raise.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "saverlib/values/ScrVFont.h"
#include "saverlib/values/ScrVMultiString.h"
#include "saverlib/values/ScrVScreenMode.h"
#include "saverlib/values/ScrVStrings.h"

#include <string>
#include <vector>

namespace {

// No test here sets a registry path, so this must be the key where a value named "V" keeps itself.
const char* const kKey = "Software\\Veltrix\\Values_test";

// The size is in bytes and includes the terminator: "a,b,c" takes (5 + 1) * sizeof(wchar_t).
void StoreText(const std::wstring& text)
{
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, L"V", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

std::wstring StoredText()
{
    std::string bytes;
    DWORD type = 0;
    if (!ReadValue(kKey, "V", bytes, type) || type != REG_SZ)
        return L"<none>";
    // ReadValue reads through the narrow API: the text came back in the ANSI code page.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    // Each byte becomes one wide character, which is exact for ASCII text only.
    return std::wstring(bytes.begin(), bytes.end());
}

int Changes(TScrValueController& c)
{
    return static_cast<int>(c.Tag);
}
// The controller's own Tag is the counter. It is not cleared here, so the counts rely on it
// starting at zero.
void CountChanges(TScrValueController& c)
{
    c.OnChange = [&c](TObject*) { ++c.Tag; };
}

} // namespace

TEST_CASE("font values: six items applied in turn; any bad item gives the default font")
{
    struct Case {
        const char* What;
        const wchar_t* Stored; // null: nothing stored
        bool Default;          // expect the default font
        const wchar_t* Name;
        int Size;
        TFontStyles Style;
    };
    // The items are charset, colour, size, face, pitch and style. Style words may come in either
    // order but must match in case: "bold" is skipped without spoiling the font, while a pitch of
    // 9 or a missing style item rejects the whole text.
    const Case cases[] = {
        {"good", L"0,255,12,Arial,2,\"style Bold Italic \"", false, L"Arial", 12, {fsBold, fsItalic}},
        {"face with a blank", L"1,0,9,\"Courier New\",1,\"style StrikeOut Underline \"", false,
            L"Courier New", 9, {fsUnderline, fsStrikeOut}},
        {"style words in lower case", L"0,0,10,Arial,0,\"style bold \"", false, L"Arial", 10, {}},
        {"bad size", L"0,255,big,Arial,0,\"style Bold \"", true, nullptr, 0, {}},
        {"bad pitch", L"0,255,12,Arial,9,\"style Bold \"", true, nullptr, 0, {}},
        {"style missing", L"0,255,12,Arial,0", true, nullptr, 0, {}},
        {"three items", L"0,255,12", true, nullptr, 0, {}},
        {"empty", L"", true, nullptr, 0, {}},
        {"missing", nullptr, true, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        // A new scratch registry for each round keeps the "missing" case from finding the text of
        // the case before it.
        ScratchRegistry scratch;
        if (c.Stored)
            StoreText(c.Stored);
        TScrVFont value(nullptr);
        value.SetName(L"V");
        // The default must be set before GetValue, whose first call loads. Its face and size
        // differ from those in every stored text, so a fallback cannot be mistaken for a
        // successful read.
        value.Def()->SetName(L"Tahoma");
        value.Def()->SetSize(14);
        value.Def()->SetColor(0x0000FF);
        TFont* font = value.GetValue();
        if (c.Default) {
            // Comparing the whole text catches a font left half applied: in "bad pitch" the size
            // 12 and the face Arial come before the item that fails.
            CHECK(TScrVFont::FontToString(font) == TScrVFont::FontToString(value.Def()));
            CHECK(font->Name() == L"Tahoma");
        } else {
            CHECK(font->Name() == c.Name);
            CHECK(font->Size() == c.Size);
            CHECK(font->Style() == c.Style);
        }
    }
}

TEST_CASE("a font survives saving and loading; changes after the first load are reported")
{
    ScratchRegistry scratch;
    TScrVFont value(nullptr);
    value.SetName(L"V");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    CountChanges(c);
    // The first read does the loading, so it comes before the assignment and must not count as a
    // change.
    value.GetValue();
    CHECK(Changes(c) == 0);

    TFont wanted;
    wanted.SetName(L"Lucida Console");
    wanted.SetSize(11);
    wanted.SetColor(0x123456);
    wanted.SetCharset(2);
    wanted.SetPitch(fpFixed);
    wanted.SetStyle({fsBold, fsUnderline});
    // However many attributes differ, the assignment is reported as one change.
    value.SetValue(&wanted);
    CHECK(Changes(c) == 1);
    value.SaveToRegistry();
    // 1193046 is 0x123456 in decimal, and the face is quoted because it contains a blank.
    CHECK(StoredText() == L"2,1193046,11,\"Lucida Console\",2,\"style Bold Underline \"");

    TScrVFont again(nullptr);
    again.SetName(L"V");
    CHECK(TScrVFont::FontToString(again.GetValue()) == TScrVFont::FontToString(&wanted));
}

namespace {

// A display with a fixed set of modes and a current screen of 1024 x 768 x 32.
class TFixedModes : public TScrVScreenMode {
public:
    explicit TFixedModes(std::vector<TScrScreenMode> modes)
        : TScrVScreenMode(nullptr), FDisplay(std::move(modes))
    {
        SetName(L"V");
    }

protected:
    // False ends the enumeration. The base class is expected to count up from zero; a negative
    // Index would pass the size check and read outside the vector.
    bool EnumMode(int Index, TScrScreenMode& Mode) override
    {
        if (Index >= static_cast<int>(FDisplay.size()))
            return false;
        Mode = FDisplay[static_cast<size_t>(Index)];
        return true;
    }
    // A fixed answer keeps the expected texts independent of the machine's real screen.
    TScrScreenMode CurrentScreen() override { return {1024, 768, 32}; }

private:
    std::vector<TScrScreenMode> FDisplay;
};

// Deliberately unsorted, with 800x600x32 given twice. 2560x1440 stands before 2048x1536 to show
// that width decides the order even when the narrower mode is taller.
const std::vector<TScrScreenMode> kDisplay = {
    {800, 600, 32},
    {640, 480, 8},
    {1024, 768, 32},
    {640, 480, 32},
    {800, 600, 16},
    {800, 600, 32},
    {2560, 1440, 32},
    {2048, 1536, 32},
};

std::vector<std::wstring> Captions(TScrVScreenMode& value)
{
    std::vector<std::wstring> captions;
    for (int i = 0; i < value.GetCount(); ++i)
        captions.push_back(value.StringFromIndex(i));
    return captions;
}

} // namespace

TEST_CASE("the screen-mode list: normal first, then by width, height and depth, without repeats")
{
    // Depths are ignored by default, so the eight entries shrink to five sizes after "normal".
    TFixedModes any(kDisplay);
    CHECK(Captions(any)
        == std::vector<std::wstring>{
            L"normal", L"640x480", L"800x600", L"1024x768", L"2048x1536", L"2560x1440"});
    TFixedModes depths(kDisplay);
    depths.SetIgnoreBpp(false);
    CHECK(Captions(depths)
        == std::vector<std::wstring>{L"normal", L"640x480x8", L"640x480x32", L"800x600x16", L"800x600x32",
            L"1024x768x32", L"2048x1536x32", L"2560x1440x32"});
    // This list does not follow the display: 512x384 appears although the display lacks it, the
    // two largest sizes are gone and there is no "normal".
    TFixedModes old(kDisplay);
    old.SetFor3dfx(true);
    CHECK(Captions(old) == std::vector<std::wstring>{L"512x384", L"640x480", L"800x600", L"1024x768"});
}

TEST_CASE("screen-mode text: the nearest mode to what is stored; a depth outweighs any size")
{
    struct Case {
        const char* What;
        const wchar_t* Stored;
        bool IgnoreBpp;
        bool For3dfx;
        const wchar_t* Chosen; // what saving writes back
    };
    // "1000x700" is 24 and 68 away from 1024x768 but 200 and 100 from 800x600. "1024x768x16" goes
    // to 800x600x16, the only 16-bit mode, although 1024x768x32 fits its size exactly.
    const Case cases[] = {
        {"width x height", L"800x600", true, false, L"800x600"},
        {"normal", L"normal", true, false, L"normal"},
        {"normal with depths", L"normal", false, false, L"normal"},
        {"junk gives the defaults", L"big", true, false, L"normal"},
        {"half a size gives the defaults", L"800x", true, false, L"normal"},
        {"missing gives the defaults", nullptr, true, false, L"normal"},
        {"nearest size", L"1000x700", true, false, L"1024x768"},
        {"with depth", L"800x600x16", false, false, L"800x600x16"},
        {"no depth: the current one", L"800x600", false, false, L"800x600x32"},
        {"depth outweighs size", L"1024x768x16", false, false, L"800x600x16"},
        {"default", L"default", true, false, L"normal"},
        {"old cards: normal is the current size", L"normal", true, true, L"800x600"},
        {"old cards: a size", L"640x480x32", true, true, L"640x480"},
        {"wide screens order by width", L"2100x1500", true, false, L"2048x1536"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        if (c.Stored)
            StoreText(c.Stored);
        TFixedModes value(kDisplay);
        // Both options are set before GetCaption, so the stored text is matched against the list
        // they produce.
        value.SetIgnoreBpp(c.IgnoreBpp);
        value.SetFor3dfx(c.For3dfx);
        CHECK(value.GetCaption() == c.Chosen);
        // Saving writes the chosen mode even though nothing was set: a stored "1000x700" becomes
        // "1024x768", and a missing value becomes "normal".
        value.SaveToRegistry();
        CHECK(StoredText() == c.Chosen);
    }
    SUBCASE("defaults other than the current screen")
    {
        ScratchRegistry scratch;
        TFixedModes value(kDisplay);
        // With nothing stored, a default size of its own is chosen by its dimensions instead of as
        // "normal".
        value.SetDefWidth(640);
        value.SetDefHeight(480);
        CHECK(value.GetCaption() == L"640x480");
    }
}

TEST_CASE("changing the depth option re-chooses the mode and reports it once")
{
    ScratchRegistry scratch;
    StoreText(L"800x600x16");
    TFixedModes value(kDisplay);
    value.SetIgnoreBpp(false);
    // This read loads the value and settles the mode before the controller is attached, so only
    // the option change is recorded.
    CHECK(value.GetCaption() == L"800x600x16");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    std::vector<TValueNotifications> sets;
    c.OnNotify = [&](TObject*, TValueNotifications ns) { sets.push_back(ns); };
    value.SetIgnoreBpp(true);
    // The new list and the new choice arrive together in one set, not as two notifications.
    REQUIRE(sets.size() == 1);
    CHECK(sets[0].Contains(vnRange));
    CHECK(sets[0].Contains(vnChange));
    CHECK(value.GetCaption() == L"800x600");

    // Choosing a mode remembers its dimensions.
    value.SetIndex(1);
    CHECK(value.Width() == 640);
    CHECK(value.Height() == 480);
    // 1024x768 misses by 288 in height, 800x600 by 224 and 120. Straight-line distance would
    // favour 800x600 (about 254), so a change of measure shows up here.
    value.SetWidth(1024); // 1024 x 480 lies nearest 1024 x 768
    CHECK(value.GetCaption() == L"1024x768");
    // Height keeps what was asked for, not the 768 of the mode that was chosen.
    CHECK(value.Height() == 480);
}

TEST_CASE("string lists: comma text, the default list when nothing is stored, one change per bracket")
{
    struct Case {
        const char* What;
        const wchar_t* Stored;
        std::vector<std::wstring> Expected;
    };
    // "empty" and "missing" differ on purpose: a stored empty text is a list with no items, and
    // the default list appears only when there is no value.
    const Case cases[] = {
        {"plain", L"a,b,c", {L"a", L"b", L"c"}},
        {"quoted", L"\"one two\",three", {L"one two", L"three"}},
        {"empty", L"", {}},
        {"missing", nullptr, {L"first", L"second"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        if (c.Stored)
            StoreText(c.Stored);
        TScrVStringList value(nullptr);
        value.SetName(L"V");
        value.Def()->Add(L"first");
        value.Def()->Add(L"second");
        TStrings* items = value.GetItems();
        std::vector<std::wstring> got;
        for (int i = 0; i < items->Count(); ++i)
            got.push_back(items->Get(i));
        CHECK(got == c.Expected);
    }

    ScratchRegistry scratch;
    TScrVStringList value(nullptr);
    value.SetName(L"V");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    CountChanges(c);
    // The load happens here, so the count starts with the edits below.
    TStrings* items = value.GetItems();
    CHECK(Changes(c) == 0);
    // Two additions inside the bracket give one change; the addition after it is reported on its
    // own.
    items->BeginUpdate();
    items->Add(L"x y");
    items->Add(L"z");
    items->EndUpdate();
    CHECK(Changes(c) == 1);
    items->Add(L"w");
    CHECK(Changes(c) == 2);
    value.SaveToRegistry();
    CHECK(StoredText() == L"\"x y\",z,w");
}

namespace {

// A scratch folder of n empty files, deleted afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(int n)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process number separates runs going on at once, and the counter separates folders
        // within one run. GetTempPathW ends its result with a backslash, so none is added.
        FPath = std::wstring(temp) + L"kv_files_" + std::to_wstring(GetCurrentProcessId()) + L"_"
            + std::to_wstring(++Counter());
        CreateDirectoryW(FPath.c_str(), nullptr);
        for (int i = 0; i < n; ++i) {
            const std::wstring name = FPath + L"\\f" + std::to_wstring(i) + L".stk";
            HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            // The file was opened without sharing, so an open handle would block both the search's
            // other users and the deletion afterwards.
            CloseHandle(h);
            FFiles.push_back(name);
        }
    }
    ~ScratchFolder()
    {
        // RemoveDirectoryW removes only an empty folder, so the files go first.
        for (const auto& f : FFiles)
            DeleteFileW(f.c_str());
        RemoveDirectoryW(FPath.c_str());
    }
    const std::wstring& Path() const { return FPath; }

private:
    static int& Counter()
    {
        static int c = 0;
        return c;
    }
    std::wstring FPath;
    std::vector<std::wstring> FFiles;
};

// Notes each cursor the list shows while it fills.
class TWatchedFileList : public TScrVFileList {
public:
    TWatchedFileList() : TScrVFileList(nullptr) { SetName(L"V"); }
    std::vector<HCURSOR> Shown;

protected:
    void SetFillCursor(HCURSOR Cursor) override
    {
        // The base call really changes the cursor; without it the GetCursor check after the long
        // search would prove nothing.
        TScrVFileList::SetFillCursor(Cursor);
        Shown.push_back(Cursor);
    }
};

} // namespace

TEST_CASE("file lists: each mask's matches with the mask's folder, once each; an hourglass for long searches")
{
    ScratchRegistry scratch;
    ScratchFolder many(150);
    ScratchFolder few(5);
    // A system cursor is shared, so its handle can be compared directly and must not be destroyed.
    const HCURSOR hourglass = LoadCursorW(nullptr, IDC_WAIT);

    TWatchedFileList value;
    value.LoadFromRegistry(); // a setter does not load: the first read would replace the masks
    TStringList masks;
    masks.Add(few.Path() + L"\\*.stk");
    // This mask matches a file the first one already found, so the count stays 5 instead of 6.
    masks.Add(few.Path() + L"\\f1.stk"); // already found
    value.SetMasks(&masks);
    TStrings* items = value.GetItems();
    CHECK(items->Count() == 5);
    CHECK(items->IndexOf(few.Path() + L"\\f3.stk") >= 0);
    CHECK(value.Shown.empty());

    TScrValueController c(nullptr);
    c.SetValue(&value);
    CountChanges(c);
    masks.Clear();
    masks.Add(many.Path() + L"\\*.stk");
    value.SetMasks(&masks);
    CHECK(Changes(c) == 1);
    // New masks are reported at once but only mark the items as out of date; the search itself
    // waits for the next GetItems.
    CHECK_FALSE(value.ItemsValid());
    const HCURSOR before = GetCursor();
    items = value.GetItems();
    CHECK(items->Count() == 150);
    // At least two entries are needed, the hourglass and the cursor put back; this also guards
    // front() and back() against an empty vector.
    REQUIRE(value.Shown.size() >= 2);
    CHECK(value.Shown.front() == hourglass);
    CHECK(value.Shown.back() == before);
    CHECK(GetCursor() == before);

    // Only the mask is stored, not the 150 names it found.
    value.SaveToRegistry();
    CHECK(StoredText() == many.Path() + L"\\*.stk");
}

TEST_CASE("file lists: the default masks when nothing is stored")
{
    ScratchRegistry scratch;
    TWatchedFileList value;
    CHECK(value.GetMasks()->CommaText() == L"*.*");
    StoreText(L"a.txt,\"C:\\x y\\*.stk\"");
    // The first read above already loaded the value, so the new text is seen only after an
    // explicit load.
    value.LoadFromRegistry();
    CHECK(value.GetMasks()->Count() == 2);
    CHECK(value.GetMasks()->Get(1) == L"C:\\x y\\*.stk");
}

TEST_CASE("text lists stored as REG_MULTI_SZ: read whole, empty texts dropped, the empty list when absent or "
          "of another type")
{
    struct Case {
        std::string What;
        DWORD Type;
        std::wstring Stored; // raw characters; no value at all when Type is 0
        std::vector<std::wstring> Expected;
    };
    using namespace std::string_literals;
    // The s suffix keeps the embedded nulls and leaves out the literal's own terminator, so "no
    // final terminators" really ends at the 7.
    const Case cases[] = {
        {"two", REG_MULTI_SZ, L"a.stk\0sub\\b.stk\0\0"s, {L"a.stk", L"sub\\b.stk"}},
        {"no final terminators", REG_MULTI_SZ, L"*3\0*7"s, {L"*3", L"*7"}},
        {"empty list", REG_MULTI_SZ, L"\0\0"s, {}},
        {"nothing stored", 0, L""s, {}},
        {"a plain text", REG_SZ, L"a.stk\0"s, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        if (c.Type) {
            // Through the wide interface: the narrow one would convert the texts.
            HKEY k = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
            // Exactly the characters in Stored are written, with no terminator added, unlike
            // StoreText.
            RegSetValueExW(k, L"V", 0, c.Type, reinterpret_cast<const BYTE*>(c.Stored.data()),
                static_cast<DWORD>(c.Stored.size() * sizeof(wchar_t)));
            RegCloseKey(k);
        }
        TScrVMultiString value(nullptr);
        value.SetName(L"V");
        CHECK(value.GetValue() == c.Expected);
    }

    ScratchRegistry scratch;
    TScrVMultiString value(nullptr);
    value.SetName(L"V");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    CountChanges(c);
    CHECK(value.GetValue().empty());
    value.SetValue({L"x y.stk", L"", L"*1"});
    // The empty text was dropped from the first list, so this one equals it and brings no second
    // change.
    value.SetValue({L"x y.stk", L"*1"});
    CHECK(Changes(c) == 1);
    value.SaveToRegistry();
    std::string bytes;
    DWORD type = 0;
    REQUIRE(ReadValue(kKey, "V", bytes, type));
    CHECK(type == REG_MULTI_SZ);
    TScrVMultiString again(nullptr);
    again.SetName(L"V");
    CHECK(again.GetValue() == std::vector<std::wstring>{L"x y.stk", L"*1"});

    value.SetValue({});
    value.SaveToRegistry();
    TScrVMultiString emptied(nullptr);
    emptied.SetName(L"V");
    CHECK(emptied.GetValue().empty());
    // An absent value would also read as an empty list, so only this shows that saving an empty
    // list keeps the value in the registry. The call's result matters because type still holds the
    // answer from the earlier read.
    REQUIRE(ReadValue(kKey, "V", bytes, type));
    CHECK(type == REG_MULTI_SZ);
}
