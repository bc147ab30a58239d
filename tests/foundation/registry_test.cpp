// Writes a value into the test prefix's registry; a script reads it back with
// Wine's own reg tool, so both sides of the registry are seen to agree.
#include <doctest.h>
#include <windows.h>

TEST_CASE("a registry value written here is read back")
{
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KelvarinTest", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                nullptr, &key, nullptr)
        == ERROR_SUCCESS);
    const DWORD written = 0x4B454C56;
    CHECK(RegSetValueExW(key, L"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written)
        == ERROR_SUCCESS);
    DWORD read = 0, size = sizeof read, type = 0;
    CHECK(RegQueryValueExW(key, L"Probe", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size)
        == ERROR_SUCCESS);
    RegCloseKey(key);
    CHECK(type == REG_DWORD);
    CHECK(read == written);
}
