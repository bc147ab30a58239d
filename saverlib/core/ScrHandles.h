// Small owners for the registry keys and libraries the saver library opens, so that
// every early return releases them.
#pragma once

#include <windows.h>

// Sole owner of an open registry key, closed by the destructor; copying is deleted because two
// owners would close the same key twice.
class TScrRegKey {
public:
    TScrRegKey() = default;
    explicit TScrRegKey(HKEY key) : FKey(key) { }
    ~TScrRegKey() { Reset(); }
    TScrRegKey(const TScrRegKey&) = delete;
    TScrRegKey& operator=(const TScrRegKey&) = delete;

    HKEY Get() const { return FKey; }
    // For calls such as RegOpenKeyEx that write the key through a pointer: a key already held is
    // closed first, since the call would overwrite it and leak it.
    HKEY* Receive()
    {
        Reset();
        return &FKey;
    }
    explicit operator bool() const { return FKey != nullptr; }
    void Reset()
    {
        if (FKey)
            RegCloseKey(FKey);
        FKey = nullptr;
    }

private:
    HKEY FKey = nullptr;
};

class TScrLibrary {
public:
    TScrLibrary() = default;
    explicit TScrLibrary(HMODULE module) : FModule(module) { }
    ~TScrLibrary() { Reset(); }
    // The source is nulled so that only one of the two objects frees the module.
    TScrLibrary(TScrLibrary&& other) noexcept : FModule(other.FModule) { other.FModule = nullptr; }
    TScrLibrary& operator=(TScrLibrary&& other) noexcept
    {
        // Without this test a self-move would free the module and then lose the handle.
        if (this != &other) {
            Reset();
            FModule = other.FModule;
            other.FModule = nullptr;
        }
        return *this;
    }
    TScrLibrary(const TScrLibrary&) = delete;
    TScrLibrary& operator=(const TScrLibrary&) = delete;

    HMODULE Get() const { return FModule; }
    explicit operator bool() const { return FModule != nullptr; }
    // Null without a module, so ProcAs on an empty owner yields null too; a returned address is
    // usable only while the module stays loaded.
    FARPROC Proc(const char* name) const { return FModule ? GetProcAddress(FModule, name) : nullptr; }
    // An exported function as its real type; null when missing.
    template <class F> F ProcAs(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(Proc(name)));
    }
    void Reset()
    {
        if (FModule)
            FreeLibrary(FModule);
        FModule = nullptr;
    }

private:
    HMODULE FModule = nullptr;
};
