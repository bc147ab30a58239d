/*
 * Builds the list of figures to choose from and loads the one chosen. A recursive folder scan
 * collects files, which are then sorted and stripped of repeated titles; if none turn up, the
 * titles in the program's string resources supply the list. An entry's source string carries the
 * choice through to loading, where a leading '*' leads to a resource and anything else to the file
 * loader. The left-out filter works on a finished list and matches names through the same
 * upper-casing as the sort.
 */
#include "figures/Catalogue.h"

#include "figures/Package.h"
#include "figures/WinText.h"
#include "framework/Handles.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>

namespace body {

namespace {

// A folder's identity on its volume, so that a link leading back into the tree
// is recognised as a folder already scanned.
bool FolderId(const std::wstring& path, std::pair<unsigned long long, unsigned long long>* id)
{
    // Backup semantics are what lets CreateFileW open a folder. Access 0 is enough to query its
    // identity, and the handle refers to a link's target, not to the link itself.
    const TKernelHandle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h || !GetFileInformationByHandle(h.Get(), &info))
        return false;
    id->first = info.dwVolumeSerialNumber;
    id->second = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

using TVisited = std::set<std::pair<unsigned long long, unsigned long long>>;

// A null stop means the scan can't be cancelled. Relaxed order is enough, as no other data is
// passed along with the flag.
bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Adds a folder's own files first, then goes down into its subfolders. base and a non-empty sub
// must end in a separator, since the paths are made by plain joining: base "C:\figs\" and sub
// "dancers\" with dancer.stk give the title "dancers\dancer".
void Scan(std::vector<TPre>& pres, const std::string& base, const std::string& sub, TVisited& visited,
    const std::atomic<bool>* stop)
{
    const std::wstring folder = WidenUtf8(base + sub);
    // Some file systems (network shares) give every folder the index 0 or refuse to
    // open folders; such folders are scanned without the check, and the length limit
    // of the paths the search accepts still ends any loop through links.
    std::pair<unsigned long long, unsigned long long> id;
    if (FolderId(folder.empty() ? L"." : folder, &id) && id.second != 0 && !visited.insert(id).second)
        return;

    WIN32_FIND_DATAW fd;
    {
        TFindHandle find(FindFirstFileW((folder + L"*.stk").c_str(), &fd));
        if (find) {
            do {
                if (Stopped(stop))
                    return;
                // A folder may itself be named like a figure file; the second search below deals
                // with folders.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                const std::string name = NarrowUtf8(fd.cFileName);
                std::string stem = name;
                const std::size_t dot = name.find_last_of('.');
                const std::size_t sep = name.find_last_of("\\/:");
                if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
                    stem.resize(dot);
                pres.push_back(TPre{base + sub + name, sub + stem});
            } while (FindNextFileW(find.Get(), &fd));
        }
    }
    TFindHandle find(FindFirstFileW((folder + L"*").c_str(), &fd));
    if (!find)
        return;
    do {
        if (Stopped(stop))
            return;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // These two entries lead back to this folder and its parent.
        if (std::wcscmp(fd.cFileName, L".") == 0 || std::wcscmp(fd.cFileName, L"..") == 0)
            continue;
        // This call's search stays open while the subfolder is scanned; the nested call has its
        // own fd, so the two don't disturb each other.
        Scan(pres, base, sub + NarrowUtf8(fd.cFileName) + "\\", visited, stop);
    } while (FindNextFileW(find.Get(), &fd));
}

// Titles compare as bytes after upper-casing with the system's mapping, so '\'
// and '_' sort after every letter and digits before them.
std::string SortKey(const std::string& title)
{
    std::wstring w = WidenUtf8(title);
    if (!w.empty())
        CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return NarrowUtf8(w);
}

} // namespace

// Entries already in pres are kept and take part in the sort. A stopped scan returns early,
// leaving the entries in the order found and repeated titles in place.
void ScanFigureFolder(
    std::vector<TPre>& pres, const std::string& base, const std::string& sub, const std::atomic<bool>* stop)
{
    TVisited visited;
    Scan(pres, base, sub, visited, stop);
    if (!sub.empty() || Stopped(stop))
        return;

    // The keys are worked out once per entry, not anew for each comparison of the sort.
    std::vector<std::pair<std::string, TPre>> keyed;
    keyed.reserve(pres.size());
    for (TPre& p : pres)
        keyed.emplace_back(SortKey(p.title), std::move(p));
    // Bytes are compared unsigned so that UTF-8 bytes from 0x80 up come after the ASCII letters.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    // unique drops only neighbours, so it relies on the sort just done. Which of several entries
    // with equal keys stays is not fixed, because std::sort doesn't keep their order.
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                    [](const auto& a, const auto& b) { return a.first == b.first; }),
        keyed.end());
    pres.clear();
    for (auto& k : keyed)
        pres.push_back(std::move(k.second));
}

void ListFigures(std::vector<TPre>& pres, const std::string& folder, const std::atomic<bool>* stop)
{
    pres.clear();
    ScanFigureFolder(pres, folder + "\\", "", stop);
    // A stopped scan that found nothing doesn't prove the folder empty, so it doesn't bring in the
    // built-in figures.
    if (!pres.empty() || Stopped(stop))
        return;
    for (int n = 1;; ++n) {
        const std::string title = BuiltinFigureTitle(n);
        if (title.empty())
            break;
        std::string source(1, '*');
        source += std::to_string(n);
        pres.push_back(TPre{std::move(source), title});
    }
}

// Only a source that begins with the folder, in the same case, is shortened: with folder
// "C:\figs", "C:\figs\dancers\dancer.stk" becomes "dancers\dancer.stk". Others come back whole.
std::string LeftOutName(const TPre& pre, const std::string& folder)
{
    const std::string base = folder + "\\";
    if (!pre.source.empty() && pre.source[0] != '*' && pre.source.size() > base.size()
        && pre.source.compare(0, base.size(), base) == 0)
        return pre.source.substr(base.size());
    return pre.source;
}

// Both names are brought to one form first: "Dancers/dancer.stk" and "dancers\DANCER.stk" both
// become "DANCERS\DANCER.STK".
bool SameLeftOutName(const std::string& a, const std::string& b)
{
    auto key = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '\\');
        return SortKey(s);
    };
    return key(a) == key(b);
}

// Marks the entries first and moves them only once it is sure that some go and some stay, so a
// return of 0 leaves pres untouched. With five entries of which two are named, three are kept in
// their order and 2 is returned.
std::size_t LeaveOut(
    std::vector<TPre>& pres, const std::string& folder, const std::vector<std::string>& leftOut)
{
    std::vector<bool> out(pres.size(), false);
    std::size_t removed = 0;
    for (std::size_t i = 0; i < pres.size(); ++i) {
        const std::string name = LeftOutName(pres[i], folder);
        out[i] = std::any_of(
            leftOut.begin(), leftOut.end(), [&](const std::string& l) { return SameLeftOutName(l, name); });
        removed += out[i] ? 1 : 0;
    }
    if (removed == 0 || removed == pres.size())
        return 0;
    std::vector<TPre> kept;
    kept.reserve(pres.size() - removed);
    for (std::size_t i = 0; i < pres.size(); ++i)
        if (!out[i])
            kept.push_back(std::move(pres[i]));
    pres = std::move(kept);
    return removed;
}

std::string DefaultFigureFolder()
{
    // A 64-bit editor registers in the 64-bit view, a 32-bit one in the 32-bit view.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        TRegKeyHandle key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe", 0, KEY_READ | view,
                key.Receive())
            != ERROR_SUCCESS)
            continue;
        // The value gets 260 characters; one more keeps a terminator the value may lack.
        wchar_t buf[261] = {};
        // The size is in bytes. A value that doesn't fit makes the query fail, and the next view
        // is tried.
        DWORD size = 260 * sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key.Get(), L"Path", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size)
                == ERROR_SUCCESS
            && (type == REG_SZ || type == REG_EXPAND_SZ))
            return NarrowUtf8(buf) + "\\sticks";
    }
    return "\\sticks";
}

// Title n is string resource 1000 + n, so figure 3 has string 1003. A missing string gives length
// 0 and thus an empty title, which callers take as the end of the list.
std::string BuiltinFigureTitle(int n)
{
    wchar_t buf[260];
    const int len = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(1000 + n), buf, 260);
    return len > 0 ? NarrowUtf8(std::wstring(buf, static_cast<std::size_t>(len))) : std::string();
}

// Counts up to the first missing title, so titles must be numbered from 1 without a gap.
int BuiltinFigureCount()
{
    int n = 0;
    while (!BuiltinFigureTitle(n + 1).empty())
        ++n;
    return n;
}

bool LoadBuiltinFigure(TBody& fig, int n, char* err)
{
    HMODULE module = GetModuleHandleW(nullptr);
    // Number 0 would turn into a null resource name, so only positive numbers are looked up;
    // others end in the error below.
    HRSRC res
        = n > 0 ? FindResourceW(module, MAKEINTRESOURCEW(n), MAKEINTRESOURCEW(10) /* RT_RCDATA */) : nullptr;
    HGLOBAL mem = res ? LoadResource(module, res) : nullptr;
    const void* bytes = mem ? LockResource(mem) : nullptr;
    if (!bytes) {
        SetErr(err, "Unable to find built-in figure %d", n);
        return false;
    }
    // The resource's length comes from here because its bytes need not end in a NUL. The memory
    // belongs to the module and isn't freed.
    const DWORD size = SizeofResource(module, res);
    std::string text(static_cast<const char*>(bytes), size); // std::string adds the NUL
    return fig.LoadFromText(text.c_str(), err);
}

// An empty source fails with err empty, which LoadFailure turns into its general message. For "*3"
// the digits after the star give figure 3; text that is no number gives 0 and fails in
// LoadBuiltinFigure. An existing fig is read into in place.
bool LoadFigureSource(std::unique_ptr<TBody>& fig, const std::string& source, char* err)
{
    err[0] = 0;
    if (source.empty())
        return false;
    if (source[0] == '*') {
        if (!fig)
            fig = std::make_unique<TBody>();
        return LoadBuiltinFigure(*fig, std::atoi(source.c_str() + 1), err);
    }
    return LoadFigureFile(fig, source, err);
}

} // namespace body
