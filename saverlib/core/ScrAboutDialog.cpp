// The built-in about dialog, made from an in-memory template so that it needs no
// dialog resource, with a small icon of its own.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "saverlib/core/ScrAboutDialog.h"

namespace {

// A dancing stick figure on a blue disk; '.' is transparent, other characters are
// indices into the standard 16-colour palette.
constexpr const char* kIconArt[32] = {
    "................................",
    "...........cccccccccc...........",
    "........ccc4444444444ccc........",
    ".......cc44444444444444cc.......",
    "......ccb44444bbbbb44444cc......",
    ".....c44b44444b444bb444444c.....",
    "....c4444b444b44444b444444bc....",
    "...cc4444b444b44444b44444b4cc...",
    "..cc444444bb4b44444b4444b444cc..",
    "..c44444444bb4b444b444bb44444c..",
    "..c4444444444bbbbbb4bbb444444c..",
    ".c444444444444bbbbbb4444444444c.",
    ".c44444444444444bb444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c44444444444444b4444444444444c.",
    ".c4444444444444b4bb44444444444c.",
    "..c44444444444b444bb444444444c..",
    "..c4444444444b44444bb44444444c..",
    "..cc44444444b44444444bb44444cc..",
    "...cc444444b4444444444bbb44cc...",
    "....c44444bb444444444444bb4c....",
    ".....c4444b444444444444444c.....",
    "......cc4bb4444444444444cc......",
    ".......ccb4444444444444cc.......",
    "........ccc4444444444ccc........",
    "...........cccccccccc...........",
    "................................",
};

// Red, green, blue per row, indexed by the characters of kIconArt: '4' is the dark blue disk, 'b'
// (11) the yellow figure and 'c' (12) the bright blue rim.
constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
};

// Lays out an icon image as a resource holds it: a 40-byte header, 64 bytes of palette, 512 of
// colour and 128 of mask, 744 in all, which kScrAboutIconBytes has to cover.
std::array<std::uint8_t, kScrAboutIconBytes> BuildIconImage()
{
    // Must start zeroed: the pixel loop only ORs bits in, and the unused fourth byte of a palette
    // entry stays 0.
    std::array<std::uint8_t, kScrAboutIconBytes> image = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = 32;
    header.biHeight = 64; // colour image and mask, one above the other
    header.biPlanes = 1;
    header.biBitCount = 4;
    // A row of 32 pixels takes 16 bytes at four bits each and 4 bytes in the mask; both are
    // multiples of four, so rows need no padding.
    header.biSizeImage = 32 * 16 + 32 * 4;
    std::memcpy(image.data(), &header, sizeof header);

    std::uint8_t* palette = image.data() + sizeof header;
    for (int i = 0; i < 16; ++i) {
        // Palette entries in a bitmap run blue, green, red, hence the swapped indices.
        palette[i * 4 + 0] = kPalette[i][2];
        palette[i * 4 + 1] = kPalette[i][1];
        palette[i * 4 + 2] = kPalette[i][0];
    }
    std::uint8_t* colours = palette + 16 * 4;
    std::uint8_t* mask = colours + 32 * 16;
    for (int row = 0; row < 32; ++row) {
        const char* art = kIconArt[31 - row]; // bitmaps run bottom-up
        for (int x = 0; x < 32; ++x) {
            const char c = art[x];
            if (c == '.') {
                // A set mask bit means transparent, with the leftmost pixel in the highest bit: x
                // = 10 sets 0x20 in byte 1. The colour stays 0, which such a pixel needs to let
                // the background through.
                mask[row * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                continue;
            }
            // The art must keep to 0-9 and lower-case a-f, or the index leaves the range 0 to 15.
            const int index = c <= '9' ? c - '0' : c - 'a' + 10;
            // Two pixels share a byte, the even one in the high half: '4' at x = 6 and 'b' at x =
            // 7 make 0x4B in byte 3.
            colours[row * 16 + x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
    }
    return image;
}

// The first line names the saver and its version (see ScrAboutTitle).
const char* const kAboutLines[8] = {
    "",
    "Built with the Veltrix screen",
    "saver development library,",
    "which runs its command line,",
    "previews, passwords and",
    "settings.",
    "Find Veltrix on the web at",
    "www.veltrix.example",
};

// The fixed part of a version resource, found by its signature so that no version
// library has to be loaded for it.
bool FindFixedVersion(HMODULE module, VS_FIXEDFILEINFO& info)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)); // RT_VERSION
    if (!found)
        return false;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return false;
    // The structure sits on a four-byte boundary in the resource, so steps of four find it. The
    // bound leaves room for the whole of it, and info is written only on a match.
    for (DWORD at = 0; at + sizeof info <= size; at += 4) {
        DWORD signature;
        std::memcpy(&signature, data + at, sizeof signature);
        if (signature == 0xFEEF04BD) {
            std::memcpy(&info, data + at, sizeof info);
            return true;
        }
    }
    return false;
}

// Dialog templates: words, wide texts, items aligned to four bytes.
class TemplateWriter {
public:
    void Word(WORD w) { Bytes(&w, sizeof w); }
    void Dword(DWORD d) { Bytes(&d, sizeof d); }
    void Text(const wchar_t* text)
    {
        // The loop body runs before the test, so the closing zero is written too: an empty text
        // takes one word, L"OK" three.
        do
            Word(static_cast<WORD>(*text));
        while (*text++);
    }
    void Align()
    {
        while (FData.size() % 4)
            FData.push_back(0);
    }
    void Item(
        DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const wchar_t* title)
    {
        // An item header has to begin on a four-byte boundary, and the text before it may end
        // between two.
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(id);
        // 0xFFFF announces that the next word is a class atom and not the start of a class name.
        Word(0xFFFF);
        Word(classAtom);
        Text(title);
        Word(0); // no creation data
    }
    // Points into FData, so take it once the writing is done: a further write may move the buffer.
    // The writer has to outlive the use.
    const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(FData.data()); }

private:
    void Bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        FData.insert(FData.end(), b, b + n);
    }
    std::vector<std::uint8_t> FData;
};

constexpr WORD kButtonAtom = 0x0080, kStaticAtom = 0x0082;
constexpr int kIconControl = 3, kFirstLine = 10;

void BuildAboutTemplate(TemplateWriter& w)
{
    // DS_SETFONT obliges the template to carry a point size and a face name right after the title,
    // as written below.
    w.Dword(
        DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    w.Dword(0);
    // Must match the Item calls below: icon, OK button and nine lines. The dialog manager reads
    // this many items.
    w.Word(2 + 9); // items
    w.Word(0);
    w.Word(0);
    w.Word(138);
    w.Word(110);
    w.Word(0); // no menu
    w.Word(0); // standard dialog class
    w.Text(L"About Veltrix");
    w.Word(8);
    w.Text(L"MS Sans Serif");
    // An owner-drawn button without WS_TABSTOP: its painting goes to WM_DRAWITEM in AboutProc, and
    // the Tab key passes it by.
    w.Item(BS_OWNERDRAW, 4, 4, 20, 20, kIconControl, kButtonAtom, L"");
    w.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 32, 90, 41, 14, IDOK, kButtonAtom, L"OK");
    // Lines stand 9 units apart; the last starts at 4 + 72 = 76 and ends at 84, above the button
    // at 90. The texts are filled in by WM_INITDIALOG.
    for (int i = 0; i < 9; ++i)
        w.Item(SS_LEFTNOWORDWRAP, 32, static_cast<short>(4 + 9 * i), 102, 8,
            static_cast<WORD>(kFirstLine + i), kStaticAtom, L"");
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_INITDIALOG: {
            // Keeps the icon handle for WM_DRAWITEM, whose own parameters do not carry it.
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetDlgItemTextA(dialog, IDOK, "OK");
            SetDlgItemTextW(dialog, kFirstLine, ScrAboutTitle(GetModuleHandleW(nullptr)).c_str());
            for (int i = 1; i < 9; ++i)
                SetDlgItemTextA(dialog, kFirstLine + i, kAboutLines[i - 1]);
            if (HWND parent = GetParent(dialog)) {
                RECT p, d;
                GetWindowRect(parent, &p);
                GetWindowRect(dialog, &d);
                const int width = d.right - d.left, height = d.bottom - d.top;
                // Centres on the parent: for one spanning 100 to 500 and a dialog 200 wide, left
                // is 300 - 100 = 200. No repaint is asked for, since the box is not on screen yet.
                MoveWindow(dialog, (p.left + p.right) / 2 - width / 2, (p.top + p.bottom) / 2 - height / 2,
                    width, height, FALSE);
            }
            // TRUE leaves the first focus to the system, which gives it to the OK button, the one
            // tab stop.
            return TRUE;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlID != kIconControl)
                return FALSE;
            item->itemWidth = 32;
            item->itemHeight = 32;
            return TRUE;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID != kIconControl)
                return FALSE;
            const auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(dialog, DWLP_USER));
            const RECT& r = item->rcItem;
            // A null handle means the icon could not be created; the box then opens without a
            // picture. 16 is half the icon's 32 pixels.
            if (icon)
                DrawIcon(item->hDC, (r.left + r.right) / 2 - 16, (r.top + r.bottom) / 2 - 16, icon);
            return TRUE;
        }
        case WM_COMMAND:
            // There is no Cancel button, but Esc and the caption's close box arrive as IDCANCEL.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

} // namespace

// Built on the first call and kept for the rest of the run, so the pointer stays valid and must
// not be freed.
const std::uint8_t* ScrAboutIconImage()
{
    static const std::array<std::uint8_t, kScrAboutIconBytes> image = BuildIconImage();
    return image.data();
}

std::wstring ScrAboutTitle(HMODULE module)
{
    // Room for 63 characters and the closing zero; a longer name is cut.
    wchar_t name[64] = {};
    std::wstring title = LoadStringW(module, 1, name, 64) > 0 ? name : L"This screen saver";
    VS_FIXEDFILEINFO info;
    if (FindFixedVersion(module, info)) {
        title += L" " + std::to_wstring(HIWORD(info.dwProductVersionMS)) + L"."
            + std::to_wstring(LOWORD(info.dwProductVersionMS)) + L"."
            + std::to_wstring(HIWORD(info.dwProductVersionLS));
        // A build that is not a release carries its build number in the fourth field.
        if (LOWORD(info.dwProductVersionLS) != 0)
            title += L"." + std::to_wstring(LOWORD(info.dwProductVersionLS)) + L" snapshot";
    }
    return title;
}

void DefaultAboutDialog(HWND parent)
{
    // Held in this scope because the modal call below returns only after the box has closed, and
    // AboutProc draws with the handle until then. The function wants the bare image without an
    // icon-file directory, just as BuildIconImage lays it out, and 0x00030000 is the icon format
    // version it demands.
    const TIconHandle icon(CreateIconFromResourceEx(const_cast<BYTE*>(ScrAboutIconImage()),
        kScrAboutIconBytes, TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR));
    TemplateWriter writer;
    BuildAboutTemplate(writer);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), parent, AboutProc,
        reinterpret_cast<LPARAM>(icon.Get()));
}
