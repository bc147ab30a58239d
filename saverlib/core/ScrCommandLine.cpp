#include "saverlib/core/ScrCommandLine.h"

#include <cstdlib>
#include <cstring>

namespace {

// A number in C notation: optional sign, decimal, 0x hexadecimal or 0 octal; trailing
// text is ignored. False when no number starts the text.
bool ReadInteger(const char* text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 0);
    return end != text;
}

HWND AsWindow(long long number)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(number));
}

bool IsPreviewUtilityName(const char* text)
{
    return std::strcmp(text, "Glimmet") == 0 || std::strcmp(text, "glimmet") == 0
        || std::strcmp(text, "GLIMMET") == 0;
}

const char* SkipSpacesAndColons(const char* p)
{
    while (*p == ' ' || *p == ':')
        ++p;
    return p;
}

// The parent of /c and /a: the named window if it exists, else the foreground window,
// unless that belongs to the development environment.
HWND ParentWindow(const char* rest, const TScrCommandLineEnv& env, bool testNullForeground)
{
    long long number = 0;
    if (*rest && ReadInteger(rest, number) && env.IsWindow(AsWindow(number)))
        return AsWindow(number);
    HWND foreground = env.ForegroundWindow();
    if (foreground || testNullForeground) {
        if (env.ModuleName(foreground) == kScrDevEnvModuleName)
            return nullptr;
    }
    return foreground;
}

} // namespace

TScrCommandLine ParseScrCommandLine(const std::string& text, const TScrCommandLineEnv& env)
{
    TScrCommandLine result;
    const char* p = text.c_str();

    // The program name: quoted up to the closing quote, or up to the first space.
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        if (!close)
            return result;
        p = close + 1;
    } else {
        while (*p && *p != ' ')
            ++p;
    }
    while (*p == ' ')
        ++p;

    if (!*p) {
        result.Mode = smCRegular;
        return result;
    }
    if (*p == '-')
        ++p;
    if (*p == '/')
        ++p;

    switch (*p) {
        case 's':
        case 'S':
            result.Mode = smSFull;
            return result;
        case 'p':
        case 'P':
        case 'l':
        case 'L': {
            const char* rest = SkipSpacesAndColons(p + 1);
            if (!*rest)
                return result;
            if (IsPreviewUtilityName(rest)) {
                HWND child = env.FindPreviewUtility();
                if (!child) {
                    env.PreviewUtilityNotFound();
                    return result;
                }
                result.Mode = smSPMain;
                result.Window = child;
                return result;
            }
            long long number = 0;
            if (!ReadInteger(rest, number) || !env.IsWindow(AsWindow(number)))
                return result;
            result.Mode = smSPMain;
            result.Window = AsWindow(number);
            return result;
        }
        case 'c':
        case 'C':
            result.Mode = smCRegular;
            result.Window = ParentWindow(SkipSpacesAndColons(p + 1), env, true);
            return result;
        case 'a':
        case 'A':
            result.Mode = smPasswordChange;
            result.Window = ParentWindow(SkipSpacesAndColons(p + 1), env, false);
            return result;
        default:
            return result;
    }
}
