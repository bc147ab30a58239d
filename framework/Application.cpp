/*
 * Runs the program's message loop and owns its forms through one global application object, built
 * during static initialisation and deleted at process exit. Run goes through HandleMessage to
 * ProcessMessage, which offers a message to IsDialogKey first and dispatches it only when no
 * control or form used it as a dialog key. The hidden window is made by the first call of Handle
 * and sends its messages to WndProc, where hooks come before the default handling. FTerminated,
 * set by Terminate or by a WM_QUIT taken from the queue, ends the loop.
 */
#include "framework/Application.h"

#include "framework/StandardClasses.h"
#include "framework/ListControls.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

namespace {
TApplication* CreateApplication()
{
    return new TApplication(nullptr);
}

// The application lives until the process ends; its forms go with it.
struct TApplicationHolder {
    ~TApplicationHolder()
    {
        // The pointer is cleared after the delete, so destructors of the forms still find
        // Application set.
        delete Application;
        Application = nullptr;
    }
};

const wchar_t kAppClass[] = L"KvApplication";

TWinControl* ControlForKey(HWND wnd)
{
    // A system control may have child windows without a control object, so the search climbs
    // through the parents to the nearest window that has one.
    for (HWND w = wnd; w; w = GetParent(w))
        if (TWinControl* c = FindControl(w))
            return c;
    return nullptr;
}
} // namespace

TApplication* Application = CreateApplication();
// A raw pointer runs no destructor; the end of this static object is what deletes the application.
static TApplicationHolder gApplicationHolder;

KV_CLASS_IMPL(TApplication)
{
    return {};
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    FTitle = TitleFromFileName(ExeName());
}

// Cuts at the first dot, not the last: "C:\Kv\MySaver.v2.exe" gives "MySaver.v2.exe", then
// "MySaver", then "Mysaver".
String TApplication::TitleFromFileName(const String& Path)
{
    String name = Path;
    size_t slash = name.find_last_of(L"\\/");
    if (slash != String::npos)
        name = name.substr(slash + 1);
    size_t dot = name.find(L'.');
    if (dot != String::npos)
        name = name.substr(0, dot);
    // First character as it is, the rest lower case.
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<wchar_t>(towlower(name[i]));
    return name;
}

TApplication::~TApplication()
{
    // The owned forms go while FWindow, FHooks and FMainForm still exist; by the time the base
    // destructor runs, those members are gone.
    Destroying();
    DestroyComponents();
    FWindow.reset();
}

void TApplication::Initialize()
{
    // Once per process, however many loops a test runs. The common controls load with
    // the first control that needs them (EnsureCommonControls): the saver shows none.
    static bool done = false;
    if (!done) {
        RegisterStandardClasses();
        done = true;
    }
}

HINSTANCE TApplication::Instance() const
{
    return GetModuleHandleW(nullptr);
}

String TApplication::ExeName() const
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

HICON TApplication::Icon()
{
    // The first icon found is kept. LoadIconW returns shared icons, so none has to be destroyed.
    if (!FIcon)
        FIcon = LoadIconW(Instance(), L"MAINICON");
    if (!FIcon)
        FIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    return FIcon;
}

void TApplication::SetTitle(const String& Value)
{
    FTitle = Value;
    // Before the window exists the title is only stored; Handle passes it on as the caption.
    if (FWindow)
        SetWindowTextW(FWindow->Handle(), Value.c_str());
}

HWND TApplication::Handle()
{
    if (!FWindow) {
        TMessageWindowParams p;
        p.ClassName = kAppClass;
        p.Caption = FTitle;
        // Without WS_VISIBLE the window stays hidden, yet it can own message boxes.
        p.Style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
        p.ExStyle = 0;
        p.Icon = Icon();
        FWindow = std::make_unique<TMessageWindow>(TWndMethod(this, &TApplication::WndProc), p);
    }
    return FWindow->Handle();
}

void TApplication::WndProc(TMessage& Message)
{
    // In the order installed; a copy, since a hook may unhook itself.
    std::vector<TWindowHook> hooks = FHooks;
    for (const TWindowHook& hook : hooks)
        if (hook(Message))
            return;
    switch (Message.Msg) {
        // Returns without DefWindowProcW, which would answer WM_CLOSE by destroying this window.
        case WM_CLOSE:
            if (FMainForm)
                FMainForm->Close();
            else
                Terminate();
            return;
        case WM_ENDSESSION:
            // WParam is zero when the end of the session was called off; the program then carries
            // on.
            if (Message.WParam)
                Terminate();
            break;
    }
    Message.Result = DefWindowProcW(FWindow->Handle(), Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::HookMainWindow(TWindowHook Hook)
{
    FHooks.push_back(std::move(Hook));
}

void TApplication::UnhookMainWindow(TWindowHook Hook)
{
    // Removes the first match only, so a hook installed twice stays installed once. An unknown
    // hook is ignored.
    auto it = std::find(FHooks.begin(), FHooks.end(), Hook);
    if (it != FHooks.end())
        FHooks.erase(it);
}

void TApplication::CreateForm(TClass cls, void* Reference)
{
    auto** ref = static_cast<TComponent**>(Reference);
    // Cleared first, so the caller's variable is null while the form is being built and stays null
    // if its constructor throws.
    if (ref)
        *ref = nullptr;
    TComponent* c = CreateFormInstance(cls);
    if (ref)
        *ref = c;
}

TComponent* TApplication::CreateFormInstance(TClass cls)
{
    if (!cls)
        throw EComponentError(L"CreateForm: no class given");
    Initialize();
    TComponent* c = cls->NewInstance(this);
    // The cast passes over data modules: with a data module created first and two forms after it,
    // the first of the two forms is taken.
    if (!FMainForm)
        if (auto* f = dynamic_cast<TCustomForm*>(c))
            FMainForm = f;
    return c;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Without this, Run and WM_CLOSE would use a deleted form. The next form created then takes
    // the role.
    if (Operation == opRemove && AComponent == FMainForm)
        FMainForm = nullptr;
}

void TApplication::Run()
{
    if (FMainForm && ShowMainForm)
        FMainForm->Show();
    // At least one message is handled, without waiting, even when termination
    // was asked for before the loop began: a start message posted before the
    // quit request still runs.
    do {
        // HandleMessage would block in WaitMessage on an empty queue; ProcessMessage only peeks.
        // This branch can run on the first pass only.
        if (FTerminated) {
            MSG msg;
            ProcessMessage(msg);
        } else
            HandleMessage();
    } while (!FTerminated);
}

bool TApplication::IsDialogChar(MSG& Msg)
{
    // Alt+letter always, a plain letter when the focused control takes no characters.
    if (Msg.message != WM_SYSCHAR && Msg.message != WM_CHAR)
        return false;
    TWinControl* target = ControlForKey(Msg.hwnd);
    if (!target)
        return false;
    if (Msg.message == WM_CHAR) {
        LRESULT code = SendMessageW(Msg.hwnd, WM_GETDLGCODE, Msg.wParam, reinterpret_cast<LPARAM>(&Msg));
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_HASSETSEL))
            return false;
    }
    TCustomForm* form = GetParentForm(target);
    return form && form->Perform(CM_DIALOGCHAR, Msg.wParam, Msg.lParam) != 0;
}

// True means the key was used up and must not be dispatched. The order of the tests matters: the
// control's own claim comes first, then page keys, then what WM_GETDLGCODE reports, and the form
// last.
bool TApplication::IsDialogKey(MSG& Msg)
{
    if (Msg.message == WM_SYSCHAR || Msg.message == WM_CHAR)
        return IsDialogChar(Msg);
    if (Msg.message != WM_KEYDOWN)
        return false;
    const bool pageKey = GetKeyState(VK_CONTROL) < 0
        && (Msg.wParam == VK_TAB || Msg.wParam == VK_NEXT || Msg.wParam == VK_PRIOR);
    switch (Msg.wParam) {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            break;
        default:
            // Ctrl+Page Down gets past here as a page key; a plain Page Down leaves and is
            // dispatched as usual.
            if (!pageKey)
                return false;
    }
    TWinControl* target = ControlForKey(Msg.hwnd);
    if (!target)
        return false;
    // The control may want the key itself.
    if (target->Perform(CN_KEYDOWN, Msg.wParam, Msg.lParam))
        return true;
    // The keys that turn a dialog's pages do so from whichever control has the
    // focus, even one that takes every other key (an open drop-down list aside).
    if (pageKey) {
        auto* combo = dynamic_cast<TCustomComboBox*>(target);
        TCustomForm* form = combo && combo->DroppedDown() ? nullptr : GetParentForm(target);
        return form && form->Perform(CM_DIALOGKEY, Msg.wParam, Msg.lParam) != 0;
    }
    LRESULT code = SendMessageW(Msg.hwnd, WM_GETDLGCODE, Msg.wParam, reinterpret_cast<LPARAM>(&Msg));
    if (code & DLGC_WANTALLKEYS)
        return false;
    if (Msg.wParam == VK_TAB && (code & DLGC_WANTTAB))
        return false;
    // Only the arrow keys are left for this test. Left in a control that answers DLGC_WANTARROWS
    // stays with it; otherwise the form gets it.
    if (Msg.wParam != VK_TAB && Msg.wParam != VK_RETURN && Msg.wParam != VK_ESCAPE
        && (code & DLGC_WANTARROWS))
        return false;
    // Enter and Escape close an open list, so the form must not take them as its own.
    if (auto* combo = dynamic_cast<TCustomComboBox*>(target);
        combo && combo->DroppedDown() && (Msg.wParam == VK_RETURN || Msg.wParam == VK_ESCAPE))
        return false;
    TCustomForm* form = GetParentForm(target);
    if (!form)
        return false;
    return form->Perform(CM_DIALOGKEY, Msg.wParam, Msg.lParam) != 0;
}

// True when a message was taken from the queue, WM_QUIT included; false when the queue was empty.
bool TApplication::ProcessMessage(MSG& Msg)
{
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    try {
        // A key used here is not translated either, so no WM_CHAR follows it.
        if (!IsDialogKey(Msg)) {
            TranslateMessage(&Msg);
            DispatchMessageW(&Msg);
        }
    } catch (...) {
        // Caught for each message, so one failing handler does not end the loop.
        HandleCurrentException();
    }
    return true;
}

void TApplication::HandleMessage()
{
    MSG msg;
    // A call that had to wait returns without handling what arrived; the next call takes it.
    if (!ProcessMessage(msg)) {
        FreeDeviceContexts(); // idle: borrowed canvases give their contexts back
        WaitMessage();
    }
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (ProcessMessage(msg)) { }
}

void TApplication::Terminate()
{
    // The flag stops Run after the current message. The posted WM_QUIT wakes a waiting loop and
    // also ends the system's own modal loops.
    FTerminated = true;
    PostQuitMessage(0);
}

void TApplication::ResetTerminated()
{
    MSG msg;
    // A WM_QUIT left in the queue would set the flag again in the next loop.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) { }
    FTerminated = false;
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags)
{
    if (OnMessageBox)
        return OnMessageBox(Text, Caption.empty() ? FTitle : Caption, Flags);
    // Null when no window of this thread is active; the hidden window then becomes the owner and
    // is created if need be.
    HWND owner = GetActiveWindow();
    if (!owner)
        owner = Handle();
    return ::MessageBoxW(owner, Text.c_str(), (Caption.empty() ? FTitle : Caption).c_str(), Flags);
}

void TApplication::ShowException(const Exception& E)
{
    String msg = E.Message();
    // "Disk full" is shown as "Disk full."; a text that ends in a dot, or an empty one, stays as
    // it is.
    if (!msg.empty() && msg.back() != L'.')
        msg += L'.';
    MessageBox(msg, FTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(const std::exception& E)
{
    if (auto* e = dynamic_cast<const Exception*>(&E)) {
        if (OnException)
            OnException(this, *e);
        else
            ShowException(*e);
        return;
    }
    // Wrapped so that OnException deals with one exception type. The object lasts only for the
    // call, so a handler must not keep its address.
    Exception wrapped(FromUtf8(E.what()));
    if (OnException)
        OnException(this, wrapped);
    else
        ShowException(wrapped);
}

void TApplication::HandleCurrentException() noexcept
{
    try {
        try {
            // Throws the current exception again to learn its type. With none in flight this would
            // end the process, so call it only inside a catch block. What HandleException throws
            // lands in the outer catch.
            throw;
        } catch (const std::exception& e) {
            HandleException(e);
        } catch (...) {
            HandleException(Exception(L"Unknown exception"));
        }
    } catch (...) {
        // A failing handler must not take the loop or the window procedure down with it.
    }
}

// ---- hidden message windows -------------------------------------------------------

HWND AllocateHWnd(TWndMethod Method)
{
    TMessageWindowParams p = HiddenWindowParams();
    p.FreeWithWindow = true;
    // The caller holds only the window handle; DeallocateHWnd gets back from it to the object to
    // delete.
    return (new TMessageWindow(std::move(Method), p))->Handle();
}

void DeallocateHWnd(HWND Wnd)
{
    delete TMessageWindow::FromHandle(Wnd);
}
