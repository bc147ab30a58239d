#include "saverlib/values/ScrRegistry.h"

#include "framework/Handles.h"

#include <vector>

String RegKeyOfPath(const String& Path)
{
    const size_t slash = Path.rfind(L'\\');
    return slash == String::npos ? Path : Path.substr(0, slash);
}

String RegValueNameOfPath(const String& Path)
{
    const size_t slash = Path.rfind(L'\\');
    return slash == String::npos ? Path : Path.substr(slash + 1);
}

namespace {

// Values may be written as well as read through the key, so it is opened with
// full access either way.
bool OpenKey(const String& Path, TRegKeyHandle& Key)
{
    return RegOpenKeyExW(HKEY_CURRENT_USER, RegKeyOfPath(Path).c_str(), 0, KEY_ALL_ACCESS, Key.Receive())
        == ERROR_SUCCESS;
}

bool CreateKey(const String& Path, TRegKeyHandle& Key)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, RegKeyOfPath(Path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
               KEY_ALL_ACCESS, nullptr, Key.Receive(), nullptr)
        == ERROR_SUCCESS;
}

} // namespace

bool ReadRegDword(const String& Path, int* Result)
{
    TRegKeyHandle key;
    if (!OpenKey(Path, key))
        return false;
    // Zeroed first: a shorter stored value leaves the upper bytes as they were.
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key.Get(), RegValueNameOfPath(Path).c_str(), nullptr, nullptr,
            reinterpret_cast<BYTE*>(&value), &size)
        != ERROR_SUCCESS)
        return false;
    if (Result)
        *Result = static_cast<int>(value);
    return true;
}

void WriteRegDword(const String& Path, int Value)
{
    TRegKeyHandle key;
    if (!CreateKey(Path, key))
        return;
    const DWORD value = static_cast<DWORD>(Value);
    RegSetValueExW(key.Get(), RegValueNameOfPath(Path).c_str(), 0, REG_DWORD,
        reinterpret_cast<const BYTE*>(&value), sizeof value);
}

namespace {

// The characters of a text value whose type is Want (REG_SZ also takes REG_EXPAND_SZ),
// with two zeroed characters more than stored, so that a value stored without its
// terminators still ends. Text is never made from the bytes of a number or a binary
// value. Got is the count of bytes read.
bool ReadRegChars(const String& Path, DWORD Want, std::vector<wchar_t>& Buffer, DWORD& Got)
{
    TRegKeyHandle key;
    if (!OpenKey(Path, key))
        return false;
    const String name = RegValueNameOfPath(Path);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if (type != Want && !(Want == REG_SZ && type == REG_EXPAND_SZ))
        return false;
    Buffer.assign(size / sizeof(wchar_t) + 2, L'\0');
    Got = size;
    return RegQueryValueExW(
               key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(Buffer.data()), &Got)
        == ERROR_SUCCESS;
}

} // namespace

bool ReadRegString(const String& Path, String& Result)
{
    std::vector<wchar_t> buffer;
    DWORD got = 0;
    if (!ReadRegChars(Path, REG_SZ, buffer, got))
        return false;
    Result.assign(buffer.data());
    return true;
}

void WriteRegString(const String& Path, const String& Value)
{
    TRegKeyHandle key;
    if (!CreateKey(Path, key))
        return;
    RegSetValueExW(key.Get(), RegValueNameOfPath(Path).c_str(), 0, REG_SZ,
        reinterpret_cast<const BYTE*>(Value.c_str()),
        static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
}

bool ReadRegMultiString(const String& Path, std::vector<String>& Result)
{
    std::vector<wchar_t> buffer;
    DWORD got = 0;
    if (!ReadRegChars(Path, REG_MULTI_SZ, buffer, got))
        return false;
    std::vector<String> texts;
    const size_t end = got / sizeof(wchar_t);
    for (size_t at = 0; at < end && buffer[at];) {
        String text(buffer.data() + at);
        at += text.size() + 1;
        texts.push_back(std::move(text));
    }
    Result = std::move(texts);
    return true;
}

void WriteRegMultiString(const String& Path, const std::vector<String>& Value)
{
    TRegKeyHandle key;
    if (!CreateKey(Path, key))
        return;
    std::wstring data;
    for (const String& text : Value) {
        data += text;
        data += L'\0';
    }
    // An empty list is one empty text's terminator and the list's.
    if (data.empty())
        data += L'\0';
    data += L'\0';
    RegSetValueExW(key.Get(), RegValueNameOfPath(Path).c_str(), 0, REG_MULTI_SZ,
        reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}
