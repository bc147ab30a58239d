// The command-line grammar, row by row, against a system whose windows the test decides.
#include <doctest.h>

#include <map>
#include <set>

#include "saverlib/core/ScrCommandLine.h"

namespace {

// Number 0 becomes a null handle, which the rows use for "no window".
HWND W(intptr_t n)
{
    return reinterpret_cast<HWND>(n);
}

struct FakeSystem {
    // The literal 0123 is octal, so this entry is window 83, the one "/p 0123" must find. Window
    // 999 is absent on purpose: rows use it as a number that names no window.
    std::set<HWND> windows = {W(1234), W(0x1A2B), W(0123), W(555), W(777)};
    HWND foreground = W(555);
    std::map<HWND, std::string> modules = {{W(555), "EXPLORER"}, {W(777), kScrDevEnvModuleName}};
    HWND utilityChild = W(4242);
    int moduleLookups = 0;
    int utilityMessages = 0;

    // The functions hold a pointer to this object, so it must outlive the environment. Changes to
    // its fields show at once, even through an environment made earlier.
    TScrCommandLineEnv Env()
    {
        TScrCommandLineEnv env;
        env.IsWindow = [this](HWND w) { return windows.count(w) > 0; };
        env.ForegroundWindow = [this] { return foreground; };
        env.ModuleName = [this](HWND w) {
            // Counted before the lookup, so a question about a null window counts too.
            ++moduleLookups;
            auto it = modules.find(w);
            return it == modules.end() ? std::string() : it->second;
        };
        env.FindPreviewUtility = [this] { return utilityChild; };
        env.PreviewUtilityNotFound = [this] { ++utilityMessages; };
        return env;
    }
};

struct Row {
    const char* commandLine;
    TScrMode mode;
    intptr_t window;
};

// Modes are compared by name, so a failed check prints words instead of enum numbers.
void CheckRows(FakeSystem& system, std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        CAPTURE(row.commandLine);
        const TScrCommandLine parsed = ParseScrCommandLine(row.commandLine, system.Env());
        CHECK(ScrModeName(parsed.Mode) == ScrModeName(row.mode));
        CHECK(parsed.Window == W(row.window));
    }
}

} // namespace

TEST_CASE("every row of the command-line table")
{
    FakeSystem system;
    // The first letter decides: "/scr" runs full screen like "/s". A number that is no window ends
    // "/p 999" in smNone, while "/c 999" falls back to the foreground window 555. The last row's
    // quote is never closed, so its "/s" is not seen as an argument and the result is smNone.
    CheckRows(system,
        {
            {"Kelvarin.scr", smCRegular, 0},
            {"Kelvarin.scr    ", smCRegular, 0},
            {"Kelvarin.scr /s", smSFull, 0},
            {"Kelvarin.scr -s", smSFull, 0},
            {"Kelvarin.scr s", smSFull, 0},
            {"Kelvarin.scr -/s", smSFull, 0},
            {"Kelvarin.scr /S 1234", smSFull, 0},
            {"Kelvarin.scr /scr", smSFull, 0},
            {"Kelvarin.scr /p 1234", smSPMain, 1234},
            {"Kelvarin.scr /p:1234", smSPMain, 1234},
            {"Kelvarin.scr /P1234", smSPMain, 1234},
            {"Kelvarin.scr /l 1234", smSPMain, 1234},
            {"Kelvarin.scr /p :: : 1234", smSPMain, 1234},
            {"Kelvarin.scr /p 1234 and more", smSPMain, 1234},
            {"Kelvarin.scr /p 0x1A2B", smSPMain, 0x1A2B},
            {"Kelvarin.scr /p 0123", smSPMain, 83},
            {"Kelvarin.scr /p 999", smNone, 0},
            {"Kelvarin.scr /p window", smNone, 0},
            {"Kelvarin.scr /p", smNone, 0},
            {"Kelvarin.scr /p   ", smNone, 0},
            {"Kelvarin.scr /p : :", smNone, 0},
            {"Kelvarin.scr /c 1234", smCRegular, 1234},
            {"Kelvarin.scr /c:1234", smCRegular, 1234},
            {"Kelvarin.scr /c", smCRegular, 555},
            {"Kelvarin.scr /c 999", smCRegular, 555},
            {"Kelvarin.scr /a 1234", smPasswordChange, 1234},
            {"Kelvarin.scr /a", smPasswordChange, 555},
            {"Kelvarin.scr /x", smNone, 0},
            {"Kelvarin.scr /-s", smNone, 0},
            {"Kelvarin.scr /", smNone, 0},
            {"\"C:\\Program Files\\Kelvarin.scr /s", smNone, 0},
        });
}

TEST_CASE("program names: quotes end the name, only spaces separate the argument")
{
    FakeSystem system;
    // After a closing quote the rest is the argument, and a tab there is not skipped, so it gives
    // smNone. Without quotes the tab belongs to the program name, which leaves no argument and
    // gives smCRegular.
    CheckRows(system,
        {
            {"\"C:\\Program Files\\Kelvarin.scr\"/s", smSFull, 0},
            {"\"C:\\Program Files\\Kelvarin.scr\"   /p 1234", smSPMain, 1234},
            {"\"C:\\Program Files\\Kelvarin.scr\"", smCRegular, 0},
            {"\"C:\\Program Files\\Kelvarin.scr\"\t/s", smNone, 0},
            {"Kelvarin.scr\t/s", smCRegular, 0},
            {"", smCRegular, 0},
        });
}

TEST_CASE("the parent of /c and /a: a named window wins, the development environment gives none")
{
    FakeSystem system;
    // Window 777 belongs to the development environment's module, so it is not taken as the
    // parent; window 1234, named outright, still is.
    system.foreground = W(777);
    CheckRows(system,
        {
            {"Kelvarin.scr /c", smCRegular, 0},
            {"Kelvarin.scr /c 1234", smCRegular, 1234},
            {"Kelvarin.scr /a", smPasswordChange, 0},
        });

    system.foreground = nullptr;
    system.moduleLookups = 0;
    CheckRows(system, {{"Kelvarin.scr /a", smPasswordChange, 0}});
    CHECK(system.moduleLookups == 0); // /a asks only about a real foreground window
    // With no foreground window, "/c" still asks for the module name once, where "/a" does not ask
    // at all. The empty answer leaves the parent null.
    CheckRows(system, {{"Kelvarin.scr /c", smCRegular, 0}});
    CHECK(system.moduleLookups == 1);
}

TEST_CASE("the preview utility named instead of a window")
{
    FakeSystem system;
    // The name is accepted as written here, all in lower case or all in upper case. Mixed case
    // such as "GlImMeT" and a longer name such as "Glimmet2" are not, and they raise no message
    // either.
    CheckRows(system,
        {
            {"Kelvarin.scr /p Glimmet", smSPMain, 4242},
            {"Kelvarin.scr /p glimmet", smSPMain, 4242},
            {"Kelvarin.scr /p:GLIMMET", smSPMain, 4242},
            {"Kelvarin.scr /p GlImMeT", smNone, 0},
            {"Kelvarin.scr /p Glimmet2", smNone, 0},
        });
    CHECK(system.utilityMessages == 0);

    // The message comes only when the name was recognised but the utility's window is not there.
    system.utilityChild = nullptr;
    CheckRows(system, {{"Kelvarin.scr /p Glimmet", smNone, 0}});
    CHECK(system.utilityMessages == 1);
}

TEST_CASE("a real window's number, decimal and hexadecimal")
{
    // A message-only window is real to IsWindow but never appears on the screen.
    HWND window
        = CreateWindowExW(0, L"STATIC", L"host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    REQUIRE(window);
    FakeSystem system;
    TScrCommandLineEnv env = system.Env();
    // Only this question goes to the real system; the others still go to the fake one.
    env.IsWindow = [](HWND w) { return ::IsWindow(w) != FALSE; };
    const auto number = reinterpret_cast<intptr_t>(window);
    char hex[32];
    // Window handles have 32 significant bits even in 64-bit programs, so the cast to unsigned
    // loses nothing.
    wsprintfA(hex, "0x%x", static_cast<unsigned>(number));
    for (const std::string& text : {std::to_string(number), std::string(hex)}) {
        const TScrCommandLine parsed = ParseScrCommandLine("Kelvarin.scr /p " + text, env);
        CHECK(parsed.Mode == smSPMain);
        CHECK(parsed.Window == window);
    }
    DestroyWindow(window);
    // The same number is refused once the window is gone, which shows that the parser asks
    // IsWindow and does not merely read digits.
    CHECK(ParseScrCommandLine("Kelvarin.scr /p " + std::to_string(number), env).Mode == smNone);
}
