// The application object: its hidden window, the message loop and the forms.
#pragma once

#include "framework/Form.h"
#include "framework/MessageWindow.h"
#include "framework/SysUtils.h"

using TWindowHook = TClosure<bool(TMessage& Message)>;
using TExceptionEvent = TClosure<void(TObject* Sender, const Exception& E)>;
// Takes a message box's place: gets its text, caption and flags, returns its result.
using TMessageBoxEvent = TClosure<int(const String& Text, const String& Caption, UINT Flags)>;

class TApplication : public TComponent {
    KV_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize();
    // Creates a form or data module of class cls owned by the application and
    // stores it in Reference. The first form created becomes the main form; a
    // data module never does.
    void CreateForm(TClass cls, void* Reference);
    template <class T> void CreateForm(TClass cls, T*& Reference)
    {
        Reference = nullptr;
        TComponent* c = CreateFormInstance(cls);
        Reference = dynamic_cast<T*>(c);
    }
    TCustomForm* MainForm() const { return FMainForm; }

    // Shows the main form (when ShowMainForm) and handles messages until
    // Terminate; one waiting message is handled even if Terminate came first.
    void Run();
    // Waits for and handles one message (idle waiting when there is none).
    void HandleMessage();
    // Handles every message waiting, without waiting.
    void ProcessMessages();
    // Asks the loop to end: sets the terminated flag and posts WM_QUIT.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Hooks see every message to the application window first; a hook that
    // returns true ends its handling.
    void HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(TWindowHook Hook);

    // MessageBox owned by the active form (or the application window), caption
    // Title when Caption is empty. With OnMessageBox assigned, no box opens: the event
    // gets what the box would have shown and says what it returns.
    int MessageBox(const String& Text, const String& Caption, UINT Flags = MB_OK);
    void ShowException(const Exception& E);
    // OnException when assigned, else ShowException. Used by the message loop
    // and the window procedure for exceptions that escape a handler.
    void HandleException(const std::exception& E);
    // Inside a catch block: hands whatever was thrown to HandleException, and
    // swallows what that raises in turn. For every window procedure and loop.
    void HandleCurrentException() noexcept;

    bool ShowMainForm = true;
    TExceptionEvent OnException;
    // For runs where no window of ours may open (a full-screen saver): see MessageBox.
    TMessageBoxEvent OnMessageBox;
    // The program file name up to its first dot, the first character kept and the rest lower case.
    String Title() const { return FTitle; }
    static String TitleFromFileName(const String& Path);
    void SetTitle(const String& Value);
    String ExeName() const;
    // The program's icon (resource MAINICON), or the system's application icon.
    HICON Icon();
    HINSTANCE Instance() const;

    // The application's own hidden window.
    HWND Handle();

    // For tests that run several loops in one process: clears the terminated
    // flag and removes a pending WM_QUIT.
    void ResetTerminated();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomForm;
    TComponent* CreateFormInstance(TClass cls);
    bool ProcessMessage(MSG& Msg);
    bool IsDialogKey(MSG& Msg);
    bool IsDialogChar(MSG& Msg);
    void WndProc(TMessage& Message);
    std::unique_ptr<TMessageWindow> FWindow;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::vector<TWindowHook> FHooks;
    String FTitle;
    HICON FIcon = nullptr;
};

extern TApplication* Application;

// A hidden window whose messages go to Method (for components that need a
// window of their own: timers, recorders). Unhandled messages: set Result
// with DefWindowProc yourself when needed; the result defaults to 0.
HWND AllocateHWnd(TWndMethod Method);
// Destroys a window of AllocateHWnd; Method sees none of its last messages.
void DeallocateHWnd(HWND Wnd);
