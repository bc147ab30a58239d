// The catalogue against a real folder tree, and the built-in figures.

#include "figures/Catalogue.h"

#include <windows.h>

#include <doctest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace body;
namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& p)
{
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A fresh folder under the temporary folder, removed afterwards.
struct TTree {
    fs::path root;
    TTree()
    {
        root = fs::temp_directory_path()
            / ("kv_figtree_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount())
                + "_" + std::to_string(std::rand()));
        fs::create_directories(root);
    }
    ~TTree()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void File(const std::string& rel)
    {
        const fs::path p = root / fs::path(rel);
        fs::create_directories(p.parent_path());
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
const int kBuiltinLimbs[] = {21, 91, 26, 17, 125, 60, 22, 56, 15, 24, 68};

void CheckBuiltins(const std::vector<TPre>& pres)
{
    REQUIRE(pres.size() == 11);
    for (int i = 0; i < 11; ++i) {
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
    std::vector<TPre> pres = {{"stale", "stale"}};
    ListFigures(pres, folder);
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
    std::vector<TPre> pres = {{"elsewhere\\dance.stk", "DANCE"}, {"elsewhere\\X\\Y.stk", "X\\Y"}};
    ScanFigureFolder(pres, Utf8(tree.root) + "\\", "");
    REQUIRE(pres.size() == 2);
    CHECK((pres[0].title == "DANCE" || pres[0].title == "Dance"));
    CHECK((pres[1].title == "X\\Y" || pres[1].title == "x\\y"));
}

TEST_CASE("without figure files the catalogue is the eleven built-in figures")
{
    TTree tree;
    tree.File("sub/notes.txt");
    std::vector<TPre> pres;
    ListFigures(pres, Utf8(tree.root));
    CheckBuiltins(pres);
    ListFigures(pres, Utf8(tree.root / "missing"));
    CheckBuiltins(pres);
    CHECK(BuiltinFigureCount() == 11);
    CHECK(BuiltinFigureTitle(12).empty());
}

TEST_CASE("every built-in figure loads with its limbs and the limbs marker")
{
    for (int n = 1; n <= 11; ++n) {
        CAPTURE(n);
        std::unique_ptr<TBody> fig;
        char err[kErrLen];
        REQUIRE(LoadFigureSource(fig, "*" + std::to_string(n), err));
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

TEST_CASE("the default figure folder is the editor's sticks folder")
{
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    CHECK(DefaultFigureFolder() == "\\sticks");
    // The value takes up to 259 characters and its terminator (260 in all).
    const std::wstring longest = L"C:\\" + std::wstring(256, L'm');
    for (const std::wstring& path : {std::wstring(L"C:\\Morvane"), longest}) {
        CAPTURE(path.size());
        HKEY h = nullptr;
        REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr)
            == ERROR_SUCCESS);
        RegSetValueExW(h, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
            static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(h);
        CHECK(DefaultFigureFolder() == std::string(path.begin(), path.end()) + "\\sticks");
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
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
    CHECK(Titles(pres) == std::vector<std::string>{"a", "ext\\e", "sub\\b"});
}
