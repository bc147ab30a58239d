// The message-name table behind MessageName: window messages under their SDK names,
// the framework's component messages and its reflected control notifications.
#include <algorithm>
#include <iterator>
#include <windows.h>

#include "saverlib/core/MessageName.h"

namespace {

// One table row. Plain data, so the table can be constexpr and be checked while compiling; name
// points at a string literal and stays valid for the whole run.
struct NamedMessage {
    unsigned number;
    const char* name;
};

// Component messages take consecutive offsets from here, 0 to 55, thus 0xB000 to 0xB037. That is
// above the last window message in the table, WM_PENWINLAST at 0x038F, and below the first
// reflected one.
constexpr unsigned kCmBase = 0xB000;
// A reflected notification is the window message's number plus this base. The lowest listed comes
// from WM_DRAWITEM, 0x002B, at 0xBC2B and the highest from WM_PARENTNOTIFY, 0x0210, at 0xBE10, so
// the three groups do not overlap.
constexpr unsigned kCnBase = 0xBC00;

// Where the SDK has two names for a number, the one listed here is the one shown.
#define KV_WM(m)                                                                                             \
    {                                                                                                        \
        m, #m                                                                                                \
    }
// The offset is written by hand and the name is only turned into text, so no header has to define
// it: KV_CM(10, CM_HITTEST) becomes 0xB00A with "CM_HITTEST". A wrong offset that still keeps the
// order compiles, so check the number when adding a row.
#define KV_CM(n, m)                                                                                          \
    {                                                                                                        \
        kCmBase + (n), #m                                                                                    \
    }
// Pastes WM_ before the argument for the number and CN_ for the text: KV_CN(COMMAND) takes
// WM_COMMAND, 0x0111, and gives 0xBD11 with "CN_COMMAND". The argument is therefore the bare name,
// without a prefix.
#define KV_CN(m)                                                                                             \
    {                                                                                                        \
        kCnBase + WM_##m, "CN_" #m                                                                           \
    }

// Older message numbers some SDK headers no longer carry.
constexpr unsigned kWmQueueSync = 0x0023, kWmCommNotify = 0x0044, kWmPower = 0x0048;

// Rows stand in ascending number, not by topic or name, because MessageName does a binary search.
// A new row goes where its number belongs, and a second name for a number is refused:
// WM_WININICHANGE, for one, equals WM_SETTINGCHANGE. The ranges kept for handheld, AFX and pen
// messages have just their first and last numbers here, so 0x0370, inside the AFX range, stays
// unnamed.
constexpr NamedMessage kMessages[] = {
    KV_WM(WM_NULL),
    KV_WM(WM_CREATE),
    KV_WM(WM_DESTROY),
    KV_WM(WM_MOVE),
    KV_WM(WM_SIZE),
    KV_WM(WM_ACTIVATE),
    KV_WM(WM_SETFOCUS),
    KV_WM(WM_KILLFOCUS),
    KV_WM(WM_ENABLE),
    KV_WM(WM_SETREDRAW),
    KV_WM(WM_SETTEXT),
    KV_WM(WM_GETTEXT),
    KV_WM(WM_GETTEXTLENGTH),
    KV_WM(WM_PAINT),
    KV_WM(WM_CLOSE),
    KV_WM(WM_QUERYENDSESSION),
    KV_WM(WM_QUIT),
    KV_WM(WM_QUERYOPEN),
    KV_WM(WM_ERASEBKGND),
    KV_WM(WM_SYSCOLORCHANGE),
    KV_WM(WM_ENDSESSION),
    KV_WM(WM_SHOWWINDOW),
    KV_WM(WM_SETTINGCHANGE),
    KV_WM(WM_DEVMODECHANGE),
    KV_WM(WM_ACTIVATEAPP),
    KV_WM(WM_FONTCHANGE),
    KV_WM(WM_TIMECHANGE),
    KV_WM(WM_CANCELMODE),
    KV_WM(WM_SETCURSOR),
    KV_WM(WM_MOUSEACTIVATE),
    KV_WM(WM_CHILDACTIVATE),
    {kWmQueueSync, "WM_QUEUESYNC"},
    KV_WM(WM_GETMINMAXINFO),
    KV_WM(WM_PAINTICON),
    KV_WM(WM_ICONERASEBKGND),
    KV_WM(WM_NEXTDLGCTL),
    KV_WM(WM_SPOOLERSTATUS),
    KV_WM(WM_DRAWITEM),
    KV_WM(WM_MEASUREITEM),
    KV_WM(WM_DELETEITEM),
    KV_WM(WM_VKEYTOITEM),
    KV_WM(WM_CHARTOITEM),
    KV_WM(WM_SETFONT),
    KV_WM(WM_GETFONT),
    KV_WM(WM_SETHOTKEY),
    KV_WM(WM_GETHOTKEY),
    KV_WM(WM_QUERYDRAGICON),
    KV_WM(WM_COMPAREITEM),
    KV_WM(WM_COMPACTING),
    {kWmCommNotify, "WM_COMMNOTIFY"},
    KV_WM(WM_WINDOWPOSCHANGING),
    KV_WM(WM_WINDOWPOSCHANGED),
    {kWmPower, "WM_POWER"},
    KV_WM(WM_COPYDATA),
    KV_WM(WM_CANCELJOURNAL),
    KV_WM(WM_NOTIFY),
    KV_WM(WM_INPUTLANGCHANGEREQUEST),
    KV_WM(WM_INPUTLANGCHANGE),
    KV_WM(WM_TCARD),
    KV_WM(WM_HELP),
    KV_WM(WM_USERCHANGED),
    KV_WM(WM_NOTIFYFORMAT),
    KV_WM(WM_CONTEXTMENU),
    KV_WM(WM_STYLECHANGING),
    KV_WM(WM_STYLECHANGED),
    KV_WM(WM_DISPLAYCHANGE),
    KV_WM(WM_GETICON),
    KV_WM(WM_SETICON),
    KV_WM(WM_NCCREATE),
    KV_WM(WM_NCDESTROY),
    KV_WM(WM_NCCALCSIZE),
    KV_WM(WM_NCHITTEST),
    KV_WM(WM_NCPAINT),
    KV_WM(WM_NCACTIVATE),
    KV_WM(WM_GETDLGCODE),
    KV_WM(WM_NCMOUSEMOVE),
    KV_WM(WM_NCLBUTTONDOWN),
    KV_WM(WM_NCLBUTTONUP),
    KV_WM(WM_NCLBUTTONDBLCLK),
    KV_WM(WM_NCRBUTTONDOWN),
    KV_WM(WM_NCRBUTTONUP),
    KV_WM(WM_NCRBUTTONDBLCLK),
    KV_WM(WM_NCMBUTTONDOWN),
    KV_WM(WM_NCMBUTTONUP),
    KV_WM(WM_NCMBUTTONDBLCLK),
    KV_WM(WM_KEYDOWN),
    KV_WM(WM_KEYUP),
    KV_WM(WM_CHAR),
    KV_WM(WM_DEADCHAR),
    KV_WM(WM_SYSKEYDOWN),
    KV_WM(WM_SYSKEYUP),
    KV_WM(WM_SYSCHAR),
    KV_WM(WM_SYSDEADCHAR),
    KV_WM(WM_IME_STARTCOMPOSITION),
    KV_WM(WM_IME_ENDCOMPOSITION),
    KV_WM(WM_IME_COMPOSITION),
    KV_WM(WM_INITDIALOG),
    KV_WM(WM_COMMAND),
    KV_WM(WM_SYSCOMMAND),
    KV_WM(WM_TIMER),
    KV_WM(WM_HSCROLL),
    KV_WM(WM_VSCROLL),
    KV_WM(WM_INITMENU),
    KV_WM(WM_INITMENUPOPUP),
    KV_WM(WM_MENUSELECT),
    KV_WM(WM_MENUCHAR),
    KV_WM(WM_ENTERIDLE),
    KV_WM(WM_CTLCOLORMSGBOX),
    KV_WM(WM_CTLCOLOREDIT),
    KV_WM(WM_CTLCOLORLISTBOX),
    KV_WM(WM_CTLCOLORBTN),
    KV_WM(WM_CTLCOLORDLG),
    KV_WM(WM_CTLCOLORSCROLLBAR),
    KV_WM(WM_CTLCOLORSTATIC),
    KV_WM(WM_MOUSEMOVE),
    KV_WM(WM_LBUTTONDOWN),
    KV_WM(WM_LBUTTONUP),
    KV_WM(WM_LBUTTONDBLCLK),
    KV_WM(WM_RBUTTONDOWN),
    KV_WM(WM_RBUTTONUP),
    KV_WM(WM_RBUTTONDBLCLK),
    KV_WM(WM_MBUTTONDOWN),
    KV_WM(WM_MBUTTONUP),
    KV_WM(WM_MBUTTONDBLCLK),
    KV_WM(WM_MOUSEWHEEL),
    KV_WM(WM_PARENTNOTIFY),
    KV_WM(WM_ENTERMENULOOP),
    KV_WM(WM_EXITMENULOOP),
    KV_WM(WM_NEXTMENU),
    KV_WM(WM_SIZING),
    KV_WM(WM_CAPTURECHANGED),
    KV_WM(WM_MOVING),
    KV_WM(WM_POWERBROADCAST),
    KV_WM(WM_DEVICECHANGE),
    KV_WM(WM_MDICREATE),
    KV_WM(WM_MDIDESTROY),
    KV_WM(WM_MDIACTIVATE),
    KV_WM(WM_MDIRESTORE),
    KV_WM(WM_MDINEXT),
    KV_WM(WM_MDIMAXIMIZE),
    KV_WM(WM_MDITILE),
    KV_WM(WM_MDICASCADE),
    KV_WM(WM_MDIICONARRANGE),
    KV_WM(WM_MDIGETACTIVE),
    KV_WM(WM_MDISETMENU),
    KV_WM(WM_ENTERSIZEMOVE),
    KV_WM(WM_EXITSIZEMOVE),
    KV_WM(WM_DROPFILES),
    KV_WM(WM_MDIREFRESHMENU),
    KV_WM(WM_IME_SETCONTEXT),
    KV_WM(WM_IME_NOTIFY),
    KV_WM(WM_IME_CONTROL),
    KV_WM(WM_IME_COMPOSITIONFULL),
    KV_WM(WM_IME_SELECT),
    KV_WM(WM_IME_CHAR),
    KV_WM(WM_IME_KEYDOWN),
    KV_WM(WM_IME_KEYUP),
    KV_WM(WM_MOUSEHOVER),
    KV_WM(WM_MOUSELEAVE),
    KV_WM(WM_CUT),
    KV_WM(WM_COPY),
    KV_WM(WM_PASTE),
    KV_WM(WM_CLEAR),
    KV_WM(WM_UNDO),
    KV_WM(WM_RENDERFORMAT),
    KV_WM(WM_RENDERALLFORMATS),
    KV_WM(WM_DESTROYCLIPBOARD),
    KV_WM(WM_DRAWCLIPBOARD),
    KV_WM(WM_PAINTCLIPBOARD),
    KV_WM(WM_VSCROLLCLIPBOARD),
    KV_WM(WM_SIZECLIPBOARD),
    KV_WM(WM_ASKCBFORMATNAME),
    KV_WM(WM_CHANGECBCHAIN),
    KV_WM(WM_HSCROLLCLIPBOARD),
    KV_WM(WM_QUERYNEWPALETTE),
    KV_WM(WM_PALETTEISCHANGING),
    KV_WM(WM_PALETTECHANGED),
    KV_WM(WM_HOTKEY),
    KV_WM(WM_PRINT),
    KV_WM(WM_PRINTCLIENT),
    KV_WM(WM_HANDHELDFIRST),
    KV_WM(WM_HANDHELDLAST),
    KV_WM(WM_AFXFIRST),
    KV_WM(WM_AFXLAST),
    KV_WM(WM_PENWINFIRST),
    KV_WM(WM_PENWINLAST),

    KV_CM(0, CM_ACTIVATE),
    KV_CM(1, CM_DEACTIVATE),
    KV_CM(2, CM_GOTFOCUS),
    KV_CM(3, CM_LOSTFOCUS),
    KV_CM(4, CM_CANCELMODE),
    KV_CM(5, CM_DIALOGKEY),
    KV_CM(6, CM_DIALOGCHAR),
    KV_CM(7, CM_FOCUSCHANGED),
    KV_CM(8, CM_PARENTFONTCHANGED),
    KV_CM(9, CM_PARENTCOLORCHANGED),
    KV_CM(10, CM_HITTEST),
    KV_CM(11, CM_VISIBLECHANGED),
    KV_CM(12, CM_ENABLEDCHANGED),
    KV_CM(13, CM_COLORCHANGED),
    KV_CM(14, CM_FONTCHANGED),
    KV_CM(15, CM_CURSORCHANGED),
    KV_CM(16, CM_CTL3DCHANGED),
    KV_CM(17, CM_PARENTCTL3DCHANGED),
    KV_CM(18, CM_TEXTCHANGED),
    KV_CM(19, CM_MOUSEENTER),
    KV_CM(20, CM_MOUSELEAVE),
    KV_CM(21, CM_MENUCHANGED),
    KV_CM(22, CM_APPKEYDOWN),
    KV_CM(23, CM_APPSYSCOMMAND),
    KV_CM(24, CM_BUTTONPRESSED),
    KV_CM(25, CM_SHOWINGCHANGED),
    KV_CM(26, CM_ENTER),
    KV_CM(27, CM_EXIT),
    KV_CM(28, CM_DESIGNHITTEST),
    KV_CM(29, CM_ICONCHANGED),
    KV_CM(30, CM_WANTSPECIALKEY),
    KV_CM(31, CM_INVOKEHELP),
    KV_CM(32, CM_WINDOWHOOK),
    KV_CM(33, CM_RELEASE),
    KV_CM(34, CM_SHOWHINTCHANGED),
    KV_CM(35, CM_PARENTSHOWHINTCHANGED),
    KV_CM(36, CM_SYSCOLORCHANGE),
    KV_CM(37, CM_WININICHANGE),
    KV_CM(38, CM_FONTCHANGE),
    KV_CM(39, CM_TIMECHANGE),
    KV_CM(40, CM_TABSTOPCHANGED),
    KV_CM(41, CM_UIACTIVATE),
    KV_CM(42, CM_UIDEACTIVATE),
    KV_CM(43, CM_DOCWINDOWACTIVATE),
    KV_CM(44, CM_CONTROLLISTCHANGE),
    KV_CM(45, CM_GETDATALINK),
    KV_CM(46, CM_CHILDKEY),
    KV_CM(47, CM_DRAG),
    KV_CM(48, CM_HINTSHOW),
    KV_CM(49, CM_DIALOGHANDLE),
    KV_CM(50, CM_ISTOOLCONTROL),
    KV_CM(51, CM_RECREATEWND),
    KV_CM(52, CM_INVALIDATE),
    KV_CM(53, CM_SYSFONTCHANGED),
    KV_CM(54, CM_CONTROLCHANGE),
    KV_CM(55, CM_CHANGED),

    KV_CN(DRAWITEM),
    KV_CN(MEASUREITEM),
    KV_CN(DELETEITEM),
    KV_CN(VKEYTOITEM),
    KV_CN(CHARTOITEM),
    KV_CN(COMPAREITEM),
    KV_CN(NOTIFY),
    KV_CN(KEYDOWN),
    KV_CN(KEYUP),
    KV_CN(CHAR),
    KV_CN(SYSKEYDOWN),
    KV_CN(SYSCHAR),
    KV_CN(COMMAND),
    KV_CN(HSCROLL),
    KV_CN(VSCROLL),
    KV_CN(CTLCOLORMSGBOX),
    KV_CN(CTLCOLOREDIT),
    KV_CN(CTLCOLORLISTBOX),
    KV_CN(CTLCOLORBTN),
    KV_CN(CTLCOLORDLG),
    KV_CN(CTLCOLORSCROLLBAR),
    KV_CN(CTLCOLORSTATIC),
    KV_CN(PARENTNOTIFY),
};

#undef KV_WM
#undef KV_CM
#undef KV_CN

// Compares neighbours with >=, so an equal pair fails as well as a falling one. Being constexpr,
// it runs in the static_assert in MessageName and costs nothing at run time.
constexpr bool SortedAndUnique()
{
    // Starts at 1 because the test looks back at row i - 1.
    for (std::size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].number >= kMessages[i].number)
            return false;
    return true;
}

} // namespace

// Finds the first row whose number is not below message, in about nine comparisons for 265 rows,
// and then has to test for equality, as the search also stops beside a gap. The result is a string
// of its own, so the caller may keep it.
std::string MessageName(unsigned message)
{
    // Must be changed together with the table: a row added or lost by accident stops the build
    // here.
    static_assert(std::size(kMessages) == 265, "one entry per known message");
    // std::lower_bound gives meaningless results on rows out of order, so a misplaced row must not
    // compile.
    static_assert(SortedAndUnique(), "the table is searched by number");
    // One past the last row, which is also the search result for numbers above 0xBE10, such as
    // registered messages from 0xC000 up.
    const auto* end = std::end(kMessages);
    // The lambda takes the row first and the plain number second, the order in which lower_bound
    // calls it, so no dummy row has to be built for the search.
    const auto* it = std::lower_bound(
        std::begin(kMessages), end, message, [](const NamedMessage& m, unsigned n) { return m.number < n; });
    // The end test comes first since end must not be dereferenced. Message 0x0004 lands on
    // WM_SIZE, 0x0005, and fails the second test; 0x0005 itself passes.
    if (it != end && it->number == message)
        return it->name;
    // WM_USER, 0x0400, ends here too: the search lands on CM_ACTIVATE at 0xB000, a different
    // number.
    return "WM_????";
}

std::size_t MessageNameCount()
{
    return std::size(kMessages);
}
