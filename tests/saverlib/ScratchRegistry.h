// Gives a test a private HKEY_CURRENT_USER: a scratch key of the prefix's real registry
// that this process sees as HKCU, deleted afterwards, so tests never disturb each other
// or the settings other programs in the prefix read.
#pragma once

#include <string>
#include <windows.h>

class ScratchRegistry {
public:
    ScratchRegistry()
    {
        FPath = L"Software\\KelvarinTest\\Scratch" + std::to_wstring(GetCurrentProcessId()) + L"_"
            + std::to_wstring(++Counter());
        RegCreateKeyExW(
            HKEY_CURRENT_USER, FPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FKey, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, FKey);
    }
    ~ScratchRegistry()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(FKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, FPath.c_str());
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    bool Active() const { return FKey != nullptr; }

private:
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }
    std::wstring FPath;
    HKEY FKey = nullptr;
};

// Small registry helpers over the (possibly overridden) HKEY_CURRENT_USER.
inline void SetDword(const char* key, const char* name, DWORD value)
{
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

inline void SetRaw(const char* key, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}

inline void SetString(const char* key, const char* name, const std::string& text)
{
    SetRaw(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// The stored bytes and type of a value; false when it is missing.
inline bool ReadValue(const char* key, const char* name, std::string& bytes, DWORD& type)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG status = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        bytes.assign(size, '\0');
        status = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    }
    RegCloseKey(k);
    return status == ERROR_SUCCESS;
}

inline bool ReadDword(const char* key, const char* name, DWORD& value)
{
    std::string bytes;
    DWORD type = 0;
    if (!ReadValue(key, name, bytes, type) || type != REG_DWORD || bytes.size() != 4)
        return false;
    value = *reinterpret_cast<const DWORD*>(bytes.data());
    return true;
}

inline bool ReadString(const char* key, const char* name, std::string& text)
{
    DWORD type = 0;
    if (!ReadValue(key, name, text, type) || type != REG_SZ)
        return false;
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return true;
}
