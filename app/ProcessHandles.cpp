/*
 * Gathers the process's handle count, processor time and start marks for the traces. The handle
 * count asks the system first and walks the system-wide list only when that gives nothing. Start
 * marks are kept in one array indexed by stage, filled by MarkStart and turned into text by
 * StartStagesText.
 */
#include "app/ProcessHandles.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>

namespace {

// The legacy system handle list (information class 16): entries with 16-bit process ids,
// which is the only form Wine fills in for every process. Process ids above 65535 are cut,
// so the caller compares the low 16 bits.
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

struct THandleEntry {
    USHORT UniqueProcessId;
    USHORT CreatorBackTraceIndex;
    UCHAR ObjectTypeIndex;
    UCHAR HandleAttributes;
    USHORT HandleValue;
    PVOID Object;
    ULONG GrantedAccess;
};

// The list runs on past the single declared element, for NumberOfHandles entries.
struct THandleList {
    ULONG NumberOfHandles;
    THandleEntry Handles[1];
};

using TQuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

long CountInSystemList()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<TQuerySystemInformation>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                             : nullptr;
    if (!query)
        return -1;
    // A few hundred handles on an idle system; grow when the list does not fit.
    for (ULONG size = 64 * 1024; size <= 64u * 1024 * 1024; size *= 2) {
        // Each round frees its buffer before doubling, from 64 KiB to 64 MiB in at most 11 tries.
        // A failed allocation gives null and so -1, not an exception.
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
        if (!buffer)
            return -1;
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.get(), size, &needed);
        if (status == kInfoLengthMismatch)
            continue;
        if (status < 0)
            return -1;
        const auto* list = reinterpret_cast<const THandleList*>(buffer.get());
        // Keeps the loop inside the buffer whatever count is reported: with 24-byte entries after
        // an 8-byte head, 64 KiB holds 2730.
        const ULONG fits = (size - offsetof(THandleList, Handles)) / sizeof(THandleEntry);
        const ULONG entries = list->NumberOfHandles < fits ? list->NumberOfHandles : fits;
        // Cut the same way as the list's ids: process 70000 is looked for as 4464.
        const auto self = static_cast<USHORT>(GetCurrentProcessId());
        long count = 0;
        for (ULONG i = 0; i < entries; ++i)
            if (list->Handles[i].UniqueProcessId == self)
                ++count;
        return count;
    }
    return -1;
}

} // namespace

long ProcessHandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return static_cast<long>(count);
    return CountInSystemList();
}

namespace {

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
unsigned long long FileTimeTicks(const FILETIME& t)
{
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

unsigned long ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    // Ticks are 100 ns, 10000 to a millisecond. Adding first keeps the fractions: 6000 and 6000
    // give 1 ms, not 0.
    return static_cast<unsigned long>((FileTimeTicks(kernel) + FileTimeTicks(user)) / 10000);
}

namespace {
// -1 means not marked, since 0 is a valid age. A further stage needs its own -1 here, or it would
// start as 0 and seem marked.
long gStartMarks[kStartStages] = {-1, -1, -1, -1};
const char* const kStartStageNames[kStartStages]
    = {"entered", "settings read", "saver form made", "first tick"};
} // namespace

void MarkStart(TStartStage Stage)
{
    if (Stage >= 0 && Stage < kStartStages && gStartMarks[Stage] < 0)
        gStartMarks[Stage] = static_cast<long>(ProcessAgeMs());
}

std::string StartStagesText()
{
    std::string text;
    for (int stage = 0; stage < kStartStages; ++stage) {
        if (gStartMarks[stage] < 0)
            continue;
        // The prefix goes before the first marked stage, whichever it is; with no marks the text
        // stays empty.
        text += text.empty() ? "Start: " : ", ";
        text += std::string(kStartStageNames[stage]) + " at " + std::to_string(gStartMarks[stage]) + " ms";
    }
    return text;
}
