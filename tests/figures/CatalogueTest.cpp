// The catalogue against a real folder tree, and the built-in figures.

#include "figures/Catalogue.h"

#include <windows.h>

#include <doctest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

using namespace body;
namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& p)
{
    // u8string gives std::string or std::u8string depending on the language standard; copying by
    // iterators works with both.
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A fresh folder under the temporary folder, removed afterwards.
struct TTree {
    fs::path root;
    TTree()
    {
        // Process number, tick count and a random number together keep trees of parallel runs, or
        // of tests within one tick, from sharing a folder.
        root = fs::temp_directory_path()
            / ("kv_figtree_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount())
                + "_" + std::to_string(std::rand()));
        fs::create_directories(root);
    }
    ~TTree()
    {
        // The overload with an error code is used because an exception must not leave a
        // destructor; a folder that can't be removed is simply left.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void File(const std::string& rel)
    {
        const fs::path p = root / fs::path(rel);
        fs::create_directories(p.parent_path());
        // Files of every extension get the same content, so a listing that leaves out notes.txt
        // can only have gone by the name.
        std::ofstream(p) << "nlimbs=1\n";
    }
};

std::vector<std::string> Titles(const std::vector<TPre>& pres)
{
    std::vector<std::string> t;
    for (const auto& p : pres)
        t.push_back(p.title);
    return t;
}

const char* const kBuiltinTitles[] = {"Belly Dancer", "Breakdancing Lobster", "Disco Strut (Ansel Corvelle)",
    "Demented Tweety-Pie", "Ribbon Swirl (Mira Talven)", "Jumping Numbers", "Lamp",
    "Clog Stepper (Odrin Vasque)", "Sound Echoes", "Walk like an Egyptian", "Windows"};
// Runs parallel to the titles above: figure n, counted from 1, is at n - 1 in both arrays.
const int kBuiltinLimbs[] = {21, 91, 26, 17, 125, 60, 22, 56, 15, 24, 68};

void CheckBuiltins(const std::vector<TPre>& pres)
{
    REQUIRE(pres.size() == 11);
    for (int i = 0; i < 11; ++i) {
        // A built-in figure's source is an asterisk and its number from 1, so entry 0 must be "*1"
        // and entry 10 "*11".
        CHECK(pres[i].source == "*" + std::to_string(i + 1));
        CHECK(pres[i].title == kBuiltinTitles[i]);
    }
}

} // namespace

TEST_CASE("a figure folder lists its .stk files by title, subfolders included")
{
    TTree tree;
    for (const char* f : {"a.stk", "B.stk", "xb.stk", "x/c.stk", "x/deeper/d.stk", "_u.stk", "1.stk",
             "notes.txt", "x/readme.txt"})
        tree.File(f);
    fs::create_directories(tree.root / "empty");
    const std::string folder = Utf8(tree.root);
    // The stale entry shows that ListFigures starts the list afresh instead of adding to it.
    std::vector<TPre> pres = {{"stale", "stale"}};
    ListFigures(pres, folder);
    // The order is that of the titles compared in upper case: "B" comes before the backslash, so
    // "xb" precedes "x\c", and the underscore comes after "X", so "_u" is last. Comparing in lower
    // case would put "_u" before "a".
    CHECK(Titles(pres) == std::vector<std::string>{"1", "a", "B", "xb", "x\\c", "x\\deeper\\d", "_u"});
    REQUIRE(pres.size() == 7);
    CHECK(pres[1].source == folder + "\\a.stk");
    CHECK(pres[2].source == folder + "\\B.stk");
    CHECK(pres[4].source == folder + "\\x\\c.stk");
    CHECK(pres[5].source == folder + "\\x\\deeper\\d.stk");
}

TEST_CASE("titles equal but for case collapse into one entry")
{
    TTree tree;
    tree.File("Dance.stk");
    tree.File("x/y.stk");
    // ScanFigureFolder adds to the list it is given, so these entries stand for figures found
    // earlier whose titles differ from the tree's only in case.
    std::vector<TPre> pres = {{"elsewhere\\dance.stk", "DANCE"}, {"elsewhere\\X\\Y.stk", "X\\Y"}};
    ScanFigureFolder(pres, Utf8(tree.root) + "\\", "");
    REQUIRE(pres.size() == 2);
    // Either spelling passes: the test fixes that one entry is left, not which of the two it is.
    CHECK((pres[0].title == "DANCE" || pres[0].title == "Dance"));
    CHECK((pres[1].title == "X\\Y" || pres[1].title == "x\\y"));
}

TEST_CASE("a listing told to stop ends without the folder's figures or the built-in ones")
{
    TTree tree;
    for (const char* f : {"a.stk", "x/b.stk"})
        tree.File(f);
    const std::atomic<bool> stop{true};
    std::vector<TPre> pres = {{"stale", "stale"}};
    ListFigures(pres, Utf8(tree.root), &stop);
    // Stopping must not look like a folder without figures, which would bring in the built-in
    // ones.
    CHECK(pres.empty());
    // The same tree with the flag down lists both files, so it was the flag alone that emptied the
    // first listing.
    const std::atomic<bool> go{false};
    ListFigures(pres, Utf8(tree.root), &go);
    CHECK(Titles(pres) == std::vector<std::string>{"a", "x\\b"});
}

TEST_CASE("without figure files the catalogue is the eleven built-in figures")
{
    TTree tree;
    tree.File("sub/notes.txt");
    std::vector<TPre> pres;
    ListFigures(pres, Utf8(tree.root));
    CheckBuiltins(pres);
    // A folder that doesn't exist ends the same way as one without .stk files: with the built-in
    // figures, not an error.
    ListFigures(pres, Utf8(tree.root / "missing"));
    CheckBuiltins(pres);
    CHECK(BuiltinFigureCount() == 11);
    CHECK(BuiltinFigureTitle(12).empty());
}

TEST_CASE("left-out figures: files by their path below the folder, built-ins by source, never all of them")
{
    TTree tree;
    for (const char* f : {"a.stk", "B.stk", "x/c.stk"})
        tree.File(f);
    const std::string folder = Utf8(tree.root);
    std::vector<TPre> files;
    ListFigures(files, folder);
    REQUIRE(Titles(files) == std::vector<std::string>{"a", "B", "x\\c"});
    // The name keeps the extension, which the title drops, and has no folder in front, so it
    // doesn't depend on where the folder lies.
    CHECK(LeftOutName(files[2], folder) == "x\\c.stk");
    std::vector<TPre> builtins;
    ListFigures(builtins, Utf8(tree.root / "missing"));
    REQUIRE(builtins.size() == 11);
    // Entry 6 is figure 7; its source serves as the name, and the folder given plays no part.
    CHECK(LeftOutName(builtins[6], "anything") == "*7");

    // Kept is compared only for file catalogues; the built-in case is checked by its sources, so
    // its list stays empty.
    struct Case {
        std::string What;
        bool Builtins;
        std::vector<std::string> LeftOut;
        std::size_t Removed;
        std::vector<std::string> Kept; // titles
    };
    const Case cases[] = {
        {"nothing left out", false, {}, 0, {"a", "B", "x\\c"}},
        {"a file in a subfolder, named with / and another case", false, {"X/C.STK"}, 1, {"a", "B"}},
        {"a vanished file and a built-in beside files", false, {"gone.stk", "*1", "b.stk"}, 1, {"a", "x\\c"}},
        {"every file: the catalogue stays whole", false, {"a.stk", "b.stk", "x\\c.stk"}, 0,
            {"a", "B", "x\\c"}},
        {"built-ins by number", true, {"*2", "*11", "a.stk"}, 2, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        std::vector<TPre> pres = c.Builtins ? builtins : files;
        // The count is of entries really removed, not of names given: "gone.stk" and "*1" match
        // nothing among the files, so only "b.stk" counts. Names that would empty the list remove
        // nothing and count 0.
        CHECK(LeaveOut(pres, folder, c.LeftOut) == c.Removed);
        if (c.Builtins) {
            // Eleven less figures 2 and 11 leaves nine: "*3" moves up to second place and "*10"
            // becomes the last.
            REQUIRE(pres.size() == 9);
            CHECK(pres[0].source == "*1");
            CHECK(pres[1].source == "*3");
            CHECK(pres.back().source == "*10");
        } else
            CHECK(Titles(pres) == c.Kept);
    }
}

TEST_CASE("every built-in figure loads with its limbs and the limbs marker")
{
    for (int n = 1; n <= 11; ++n) {
        CAPTURE(n);
        std::unique_ptr<TBody> fig;
        char err[kErrLen];
        REQUIRE(LoadFigureSource(fig, "*" + std::to_string(n), err));
        // The buffer is not set beforehand, so the loader has to write a message on success as
        // well as on failure.
        CHECK(std::string(err) == "success!");
        CHECK(fig->nlimbs == kBuiltinLimbs[n - 1]);
        REQUIRE(fig->shapes.size() == 1);
        CHECK(fig->shapes[0].limbs);
        CHECK(fig->limbs[0].col.r == 0); // read as version 3.4: the background is black
        CHECK_FALSE(fig->newerVersion);
    }
    // The lead figure is found by its title.
    std::string lead = BuiltinFigureTitle(3);
    for (char& c : lead)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CHECK(lead.find("corvel") != std::string::npos);

    std::unique_ptr<TBody> fig;
    char err[kErrLen];
    CHECK_FALSE(LoadFigureSource(fig, "*12", err));
    CHECK_FALSE(LoadFigureSource(fig, "", err));
}

namespace {

const wchar_t kEditorKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";

void ForgetEditor()
{
    // The results are not read, since a key that is already absent is just the state wanted.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEditorKey, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEditorKey, KEY_WOW64_32KEY, 0);
}

// Wine (like current Windows) shares the App Paths key between the two registry
// views through a registry link, while older systems keep one per view. For the
// test's lifetime the 32-bit view gets a key of its own; the link comes back after.
class TSeparateAppPathViews {
public:
    TSeparateAppPathViews()
    {
        ForgetEditor();
        HKEY h = nullptr;
        // REG_OPTION_OPEN_LINK opens the link itself. Without it the handle would lead to the real
        // App Paths key, and the deletion below would strike that one.
        if (RegOpenKeyExW(
                HKEY_LOCAL_MACHINE, kLink, REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &h)
            != ERROR_SUCCESS)
            return;
        DWORD type = 0;
        // Only the type is asked for. Where each view has its own key this value is missing, so
        // nothing is deleted and FRelink stays false.
        if (RegQueryValueExW(h, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS
            && type == REG_LINK) {
            using TNtDeleteKey = LONG(WINAPI*)(HANDLE);
            // NtDeleteKey takes an open handle, so it removes the very link opened above, with no
            // name that could be resolved through the link again.
            const auto deleteKey = reinterpret_cast<TNtDeleteKey>(
                reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
            FRelink = deleteKey && deleteKey(h) == 0;
        }
        RegCloseKey(h);
    }
    // A copy would run the destructor's restoring a second time.
    TSeparateAppPathViews(const TSeparateAppPathViews&) = delete;
    TSeparateAppPathViews& operator=(const TSeparateAppPathViews&) = delete;
    ~TSeparateAppPathViews()
    {
        // This must come first: RegDeleteKeyExW refuses a key that has subkeys, so the editor's
        // key has to go before its parent in the 32-bit view can.
        ForgetEditor();
        if (!FRelink)
            return;
        // Registering the editor in the 32-bit view created an ordinary key where the link was; it
        // has to make way, because a link can only be made as a new key.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kLink, KEY_WOW64_64KEY, 0);
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLink, 0, nullptr, REG_OPTION_CREATE_LINK,
                KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &h, nullptr)
            != ERROR_SUCCESS)
            return;
        // A link's target is stored without a terminator, so the size counts the characters alone,
        // unlike the REG_SZ value in RegisterEditor.
        RegSetValueExW(h, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(kTarget),
            static_cast<DWORD>(std::wcslen(kTarget) * sizeof(wchar_t)));
        RegCloseKey(h);
    }

private:
    // Naming Wow6432Node outright reaches the 32-bit view's key while working in the 64-bit view.
    static constexpr const wchar_t* kLink
        = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths";
    static constexpr const wchar_t* kTarget
        = L"\\Registry\\Machine\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
    // True only once the link has really been deleted, so the destructor never makes a link where
    // there was none.
    bool FRelink = false;
};

void RegisterEditor(REGSAM view, const std::wstring& path)
{
    HKEY h = nullptr;
    REQUIRE(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEditorKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &h, nullptr)
        == ERROR_SUCCESS);
    RegSetValueExW(h, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
        static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
}

bool EditorKeyIn(REGSAM view)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEditorKey, 0, KEY_READ | view, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

} // namespace

TEST_CASE("the default figure folder is the editor's sticks folder, from either registry view")
{
    // Declared before any registration, so that it clears earlier ones, and its destructor puts
    // the link back even when a REQUIRE below ends the test.
    const TSeparateAppPathViews views;
    // With no editor registered the path part is empty and only the suffix remains.
    CHECK(DefaultFigureFolder() == "\\sticks");

    // The value takes up to 259 characters and its terminator (260 in all).
    const std::wstring longest = L"C:\\" + std::wstring(256, L'm');
    struct TCase {
        const wchar_t* in64; // nullptr: nothing registered in that view
        const wchar_t* in32;
        std::string expected;
    } cases[] = {
        {L"C:\\Editor64", nullptr, "C:\\Editor64\\sticks"},
        {nullptr, L"C:\\Editor32", "C:\\Editor32\\sticks"},
        {L"C:\\Editor64", L"C:\\Editor32", "C:\\Editor64\\sticks"},
        {nullptr, longest.c_str(), std::string(longest.begin(), longest.end()) + "\\sticks"},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.expected);
        // Without this the 64-bit path of the first case would still be there to answer for the
        // second.
        ForgetEditor();
        if (c.in64)
            RegisterEditor(KEY_WOW64_64KEY, c.in64);
        if (c.in32)
            RegisterEditor(KEY_WOW64_32KEY, c.in32);
        // The two views must really be apart, or the case proves nothing.
        REQUIRE(EditorKeyIn(KEY_WOW64_64KEY) == (c.in64 != nullptr));
        CHECK(DefaultFigureFolder() == c.expected);
    }
}

// Run by catalogue_links.sh, which builds the tree with Unix folder links that
// Wine cannot make itself: top/a.stk, top/sub/b.stk, top/sub/back -> top,
// top/ext -> a folder beside top holding e.stk.
TEST_CASE("a folder link back into the tree does not make the scan endless" * doctest::skip())
{
    const char* dir = std::getenv("KV_FIG_LINK_TREE");
    REQUIRE(dir != nullptr);
    std::vector<TPre> pres;
    ListFigures(pres, dir);
    // The link out of the tree is followed and gives "ext\e", while the one back to the top adds
    // no entry such as "sub\back\a".
    CHECK(Titles(pres) == std::vector<std::string>{"a", "ext\\e", "sub\\b"});
}
