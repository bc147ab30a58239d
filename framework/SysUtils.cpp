/*
 * Converts between strings, numbers, UTF-8 and system error codes, and builds the exceptions that
 * report failures. The integer functions share ParseInt64, and the real ones share TryStrToFloat.
 * The Try forms return false on bad text, while the StrTo forms without a default turn that into
 * EConvertError. RaiseLastOSError combines SysErrorMessage with EInOutError.
 */
#include "framework/SysUtils.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <limits>

std::string ToUtf8(const String& S)
{
    if (S.empty())
        return {};
    // The first call only measures, the second fills. Passing the length explicitly keeps a
    // terminator out of the count and lets embedded null characters through; a length of zero
    // would make the call fail, hence the early return.
    int n
        = WideCharToMultiByte(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), r.data(), n, nullptr, nullptr);
    return r;
}

String FromUtf8(const std::string& S)
{
    if (S.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), nullptr, 0);
    String r(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), r.data(), n);
    return r;
}

// FNarrow is converted from FMessage, not from Msg, which has been moved from by then. This relies
// on FMessage being declared first.
Exception::Exception(String Msg) : FMessage(std::move(Msg)), FNarrow(ToUtf8(FMessage))
{
}

// Both forms change together so that what() and Message() agree. A pointer obtained from what()
// earlier is no longer valid afterwards.
void Exception::SetMessage(const String& Msg)
{
    FMessage = Msg;
    FNarrow = ToUtf8(Msg);
}

// Builds text such as "Form(12): Caption: detail"; with an empty Prop it is "Form(12): detail".
EReadError::EReadError(const String& Res, int Ln, const String& Prop, const String& Detail)
    : Exception(Res + L"(" + IntToStr(Ln) + L"): " + (Prop.empty() ? String() : Prop + L": ") + Detail),
      Resource(Res),
      Line(Ln),
      Property(Prop)
{
}

// Strips control characters such as tabs and line breaks as well as spaces. Text made only of
// these gives an empty string.
String Trim(const String& S)
{
    size_t b = 0, e = S.size();
    while (b < e && S[b] <= L' ')
        ++b;
    while (e > b && S[e - 1] <= L' ')
        --e;
    return S.substr(b, e - b);
}

String UpperCase(const String& S)
{
    String r = S;
    for (auto& c : r)
        c = static_cast<wchar_t>(std::towupper(c));
    return r;
}

String LowerCase(const String& S)
{
    String r = S;
    for (auto& c : r)
        c = static_cast<wchar_t>(std::towlower(c));
    return r;
}

// Folds one character at a time, so texts of different length are never equal.
bool SameText(const String& A, const String& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (std::towupper(A[i]) != std::towupper(B[i]))
            return false;
    return true;
}

// The sign comes before the base prefix: "-$10" gives -16. A sign or prefix without digits fails,
// and out is written only on success.
static bool ParseInt64(const String& S, long long& out)
{
    String t = Trim(S);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
        neg = t[i++] == L'-';
    unsigned base = 10;
    if (i < t.size() && t[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign.
    const unsigned long long limit = neg ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    for (; i < t.size(); ++i) {
        wchar_t c = t[i];
        unsigned d;
        if (c >= L'0' && c <= L'9')
            d = static_cast<unsigned>(c - L'0');
        else if (base == 16 && c >= L'a' && c <= L'f')
            d = static_cast<unsigned>(c - L'a' + 10);
        else if (base == 16 && c >= L'A' && c <= L'F')
            d = static_cast<unsigned>(c - L'A' + 10);
        else
            return false;
        // Tests before multiplying, so v cannot wrap. Near the positive decimal limit, with v at
        // 922337203685477580, a next digit 7 passes and 8 is refused.
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

long long StrToInt64(const String& S)
{
    long long v;
    if (!ParseInt64(S, v))
        throw EConvertError(L"'" + S + L"' is not a valid integer value");
    return v;
}

// Text that fits 64 bits but not an int also fails; Value is then left as it was.
bool TryStrToInt(const String& S, int& Value)
{
    long long v;
    if (!ParseInt64(S, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(v);
    return true;
}

int StrToInt(const String& S)
{
    int v;
    if (!TryStrToInt(S, v))
        throw EConvertError(L"'" + S + L"' is not a valid integer value");
    return v;
}

int StrToIntDef(const String& S, int Default)
{
    int v;
    return TryStrToInt(S, v) ? v : Default;
}

String IntToStr(long long Value)
{
    return std::to_wstring(Value);
}

// Digits is a minimum: 255 with 4 digits gives "00FF", and longer values are not cut.
String IntToHex(unsigned long long Value, int Digits)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%0*llX", Digits, Value);
    return buf;
}

wchar_t DecimalSeparator()
{
    wchar_t buf[8] = {};
    // The returned length includes the terminator, so only more than 1 means there is a separator.
    // Its first character is used.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1 && buf[0])
        return buf[0];
    return L'.';
}

// With a comma as separator, "1,5" is read as 1.5 and "1.5" is refused. Letters other than e and E
// are refused too, so the "INF" and "NAN" that FloatToStr writes do not read back.
bool TryStrToFloat(const String& S, double& Value)
{
    String t = Trim(S);
    if (t.empty())
        return false;
    const wchar_t sep = DecimalSeparator();
    // Only digits, one sign, the user's separator and an exponent are accepted;
    // the separator is turned into '.' for the C parser.
    String c;
    bool seenSep = false;
    for (wchar_t ch : t) {
        if (ch == sep && !seenSep) {
            c += L'.';
            seenSep = true;
        } else if ((ch >= L'0' && ch <= L'9') || ch == L'+' || ch == L'-' || ch == L'e' || ch == L'E')
            c += ch;
        else
            return false;
    }
    std::string narrow(c.begin(), c.end());
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value must go
    // first.
    errno = 0;
    double v = std::strtod(narrow.c_str(), &end);
    // The whole text must be consumed: for "1e" the parser stops before the "e", which counts as
    // failure.
    if (end != narrow.c_str() + narrow.size() || narrow.empty() || errno == ERANGE)
        return false;
    Value = v;
    return true;
}

double StrToFloat(const String& S)
{
    double v;
    if (!TryStrToFloat(S, v))
        throw EConvertError(L"'" + S + L"' is not a valid floating point value");
    return v;
}

String FloatToStr(double Value)
{
    if (std::isnan(Value))
        return L"NAN";
    if (std::isinf(Value))
        return Value > 0 ? L"INF" : L"-INF";
    char buf[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3. From 1E+15 upwards
    // the exponent form appears.
    std::snprintf(buf, sizeof buf, "%.15G", Value);
    String r;
    const wchar_t sep = DecimalSeparator();
    for (const char* p = buf; *p; ++p)
        r += *p == '.' ? sep : static_cast<wchar_t>(*p);
    return r;
}

String SysErrorMessage(unsigned long ErrorCode)
{
    wchar_t* buf = nullptr;
    // The system allocates the buffer, which is why LocalFree follows. Inserts are ignored because
    // no arguments are passed to fill them.
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        ErrorCode, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    String r = n && buf ? String(buf, n) : String();
    if (buf)
        LocalFree(buf);
    while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r' || r.back() == L' '))
        r.pop_back();
    if (r.empty())
        r = L"System error " + IntToStr(static_cast<long long>(ErrorCode));
    return r;
}

void RaiseLastOSError(const String& Call)
{
    // Read before anything else here, since building the message makes system calls that can
    // replace the last error.
    DWORD code = GetLastError();
    EInOutError e(Call + L": " + SysErrorMessage(code));
    e.ErrorCode = static_cast<int>(code);
    throw e;
}
