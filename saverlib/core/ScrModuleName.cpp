// Finding the program file behind a window: by the process snapshot, or on the NT
// family by the system's performance data.
#include <windows.h>

#include <cstring>
#include <string>
#include <tlhelp32.h>
#include <vector>
#include <winperf.h>

#include "framework/Handles.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrModuleName.h"

namespace {

// Decides which lookup ModuleNameFromHWnd uses; a failed version query counts as not NT and so
// leads to the snapshot.
bool IsNtFamily()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info))
        return false;
#pragma GCC diagnostic pop
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The "Counters" list of English performance-counter names.
std::vector<char> ReadCounterNames()
{
    TRegKeyHandle key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009", 0,
            KEY_READ, key.Receive())
        != ERROR_SUCCESS)
        return {};
    // The first query, without a buffer, only asks for the size; the second fills a buffer of that
    // size.
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), "Counters", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS
        || size == 0)
        return {};
    std::vector<char> names(size);
    if (RegQueryValueExA(
            key.Get(), "Counters", nullptr, nullptr, reinterpret_cast<BYTE*>(names.data()), &size)
        != ERROR_SUCCESS)
        return {};
    // The second call stores the number of bytes it really wrote, so a shorter result leaves no
    // stale tail in the list.
    names.resize(size);
    return names;
}

// Owns a zero-filled block from the process heap.
class HeapBlock {
public:
    explicit HeapBlock(std::size_t size) : FData(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size)) { }
    ~HeapBlock()
    {
        if (FData)
            HeapFree(GetProcessHeap(), 0, FData);
    }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    std::uint8_t* Data() const { return static_cast<std::uint8_t*>(FData); }

private:
    void* FData;
};

// Bounds-checked view of a T at a byte offset, null when it does not fit whole. The offset is
// compared first so that the subtraction cannot wrap: with size 100 and offset 98, 2 bytes remain
// and a DWORD is refused. The pointer refers into the caller's data and lives no longer than it.
template <class T> const T* At(const std::uint8_t* data, std::size_t size, std::size_t offset)
{
    if (offset > size || size - offset < sizeof(T))
        return nullptr;
    return reinterpret_cast<const T*>(data + offset);
}

} // namespace

std::string ScrBareModuleName(const std::string& fileName)
{
    std::string name = fileName;
    // The directory goes before the extension, so a dot in a folder name cannot cut the path.
    // "C:\Tools.x\my.app.exe" becomes "my.app.exe", then "my.app" (only the last extension is
    // dropped), then "MY.APP".
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (!name.empty())
        CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// Walks the list in pairs of index and name. For the texts "2", "System", "230", "Process",
// looking for "Process" skips the first pair and returns 230. The comparison is exact, including
// case, and an empty list gives -1.
long FindPerfCounterIndex(const char* counters, std::size_t size, const char* name)
{
    std::size_t pos = 0;
    auto next = [&](std::string& text) {
        // An empty text marks the end of the list; the size check also ends the walk when that
        // mark is absent.
        if (pos >= size || counters[pos] == '\0')
            return false;
        // The search is limited to the bytes left, so a last text without its zero ends at the end
        // of the buffer.
        const void* zero = std::memchr(counters + pos, '\0', size - pos);
        const std::size_t end = zero ? static_cast<const char*>(zero) - counters : size;
        text.assign(counters + pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string index, text;
    while (next(index) && next(text)) {
        if (text == name)
            return std::strtol(index.c_str(), nullptr, 10);
    }
    return -1;
}

// Goes from the block header to the first object, finds the offset of the identifier counter among
// the object's definitions, then compares that counter in each instance. The structures vary in
// length, so each step uses the lengths stored in the data, and a structure that does not fit ends
// the search with an empty result.
std::wstring FindPerfProcessName(
    const std::uint8_t* data, std::size_t size, long idCounterIndex, DWORD processId)
{
    const auto* block = At<PERF_DATA_BLOCK>(data, size, 0);
    if (!block || block->NumObjectTypes == 0)
        return {};
    const std::size_t objectAt = block->HeaderLength;
    const auto* object = At<PERF_OBJECT_TYPE>(data, size, objectAt);
    if (!object)
        return {};

    // Where the process identifier sits in each instance's counter block.
    long idOffset = -1;
    std::size_t counterAt = objectAt + object->HeaderLength;
    for (DWORD i = 0; i < object->NumCounters; ++i) {
        const auto* counter = At<PERF_COUNTER_DEFINITION>(data, size, counterAt);
        // A zero length would keep the walk on the same definition, so it is treated as bad data.
        if (!counter || counter->ByteLength == 0)
            return {};
        if (static_cast<long>(counter->CounterNameTitleIndex) == idCounterIndex) {
            idOffset = static_cast<long>(counter->CounterOffset);
            break;
        }
        counterAt += counter->ByteLength;
    }
    // Still -1 when no definition carries the wanted title index; without the offset no instance
    // can be matched.
    if (idOffset < 0)
        return {};

    // DefinitionLength covers the object header and its counter definitions, so the first instance
    // starts right behind them.
    std::size_t instanceAt = objectAt + object->DefinitionLength;
    for (long i = 0; i < object->NumInstances; ++i) {
        const auto* instance = At<PERF_INSTANCE_DEFINITION>(data, size, instanceAt);
        if (!instance || instance->ByteLength == 0)
            return {};
        // Each instance definition, with its name, is followed by its own counter block; idOffset
        // counts from the start of that block.
        const std::size_t countersAt = instanceAt + instance->ByteLength;
        const auto* counters = At<PERF_COUNTER_BLOCK>(data, size, countersAt);
        const auto* id = At<DWORD>(data, size, countersAt + idOffset);
        if (!counters || !id || counters->ByteLength == 0)
            return {};
        if (*id == processId) {
            // NameOffset counts from the start of the instance definition, not of the whole block.
            const std::size_t nameAt = instanceAt + instance->NameOffset;
            if (instance->NameOffset == 0 || nameAt >= size)
                return {};
            const auto* name = reinterpret_cast<const wchar_t*>(data + nameAt);
            const std::size_t maxChars = (size - nameAt) / sizeof(wchar_t);
            std::size_t length = 0;
            // Stops at the terminating zero or at the end of the data, whichever comes first.
            while (length < maxChars && name[length])
                ++length;
            return std::wstring(name, length);
        }
        instanceAt = countersAt + counters->ByteLength;
    }
    return {};
}

// Looks up the title indexes of "Process" and "ID Process", queries the performance data for the
// first of them, and searches the result for the process. An index not found or a failed query
// gives an empty name.
std::string ModuleNameByPerformanceData(DWORD processId)
{
    const std::vector<char> names = ReadCounterNames();
    const long processIndex = FindPerfCounterIndex(names.data(), names.size(), "Process");
    const long idIndex = FindPerfCounterIndex(names.data(), names.size(), "ID Process");
    if (processIndex < 0 || idIndex < 0)
        return {};

    // The value name of a performance query is the object's index as decimal text, which limits
    // the collection to that object.
    const std::string valueName = std::to_string(processIndex);
    std::wstring wide;
    {
        DWORD capacity = 12000;
        constexpr DWORD kGiveUp = 64u << 20;
        // This query does not report the size it needs, so the buffer grows until the data fits:
        // 12000 bytes, then 13000, 14000 and so on. Growth stops once a buffer of at least 64 MB
        // (67108864 bytes) has been too small.
        for (;;) {
            HeapBlock buffer(capacity);
            if (!buffer.Data())
                break;
            // Reset on each pass, because the call overwrites it and its value is undefined after
            // ERROR_MORE_DATA.
            DWORD size = capacity;
            const LONG status = RegQueryValueExA(
                HKEY_PERFORMANCE_DATA, valueName.c_str(), nullptr, nullptr, buffer.Data(), &size);
            if (status == ERROR_SUCCESS) {
                wide = FindPerfProcessName(buffer.Data(), size, idIndex, processId);
                break;
            }
            if (status != ERROR_MORE_DATA || capacity >= kGiveUp)
                break;
            capacity += 1000;
        }
        // Querying the predefined key opens it implicitly; closing it lets the system release the
        // performance providers.
        RegCloseKey(HKEY_PERFORMANCE_DATA);
    }
    if (wide.empty())
        return {};
    // The first conversion measures and the second writes. With an explicit input length no
    // terminating zero is counted, so the string has exactly the converted size.
    const int bytes = WideCharToMultiByte(
        CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(
        CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), ansi.data(), bytes, nullptr, nullptr);
    return ScrBareModuleName(ansi);
}

std::string ModuleNameBySnapshot(DWORD processId)
{
    // The functions are looked up at run time, so a system without them yields an empty name and
    // the program still starts. The library handle stays in scope for as long as the pointers are
    // used.
    TLibraryHandle kernel = ScrLoadSystemLibrary(L"KERNEL32.DLL");
    using SnapshotProc = HANDLE(WINAPI*)(DWORD, DWORD);
    using WalkProc = BOOL(WINAPI*)(HANDLE, tagPROCESSENTRY32*);
    auto snapshot = kernel.ProcAs<SnapshotProc>("CreateToolhelp32Snapshot");
    auto first = kernel.ProcAs<WalkProc>("Process32First");
    auto next = kernel.ProcAs<WalkProc>("Process32Next");
    if (!snapshot || !first || !next)
        return {};

    const TKernelHandle processes(snapshot(TH32CS_SNAPPROCESS, 0));
    if (!processes)
        return {};
    std::string fileName;
    tagPROCESSENTRY32 entry = {};
    // Process32First fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = first(processes.Get(), &entry); more; more = next(processes.Get(), &entry)) {
        if (entry.th32ProcessID == processId) {
            fileName = entry.szExeFile;
            break;
        }
        entry.dwSize = sizeof entry;
    }
    return fileName.empty() ? std::string() : ScrBareModuleName(fileName);
}

std::string ModuleNameFromHWnd(HWND window)
{
    DWORD processId = 0;
    // A zero thread identifier means that the window does not exist, so processId is not used
    // then.
    if (!window || !GetWindowThreadProcessId(window, &processId))
        return {};
    return IsNtFamily() ? ModuleNameByPerformanceData(processId) : ModuleNameBySnapshot(processId);
}
