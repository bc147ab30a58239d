// The application object, its message loop and forms, under Wine with a display.
#include "tests/framework/dialog.h"
#include "tests/framework/probe.h"

#include <doctest.h>

#include <memory>
#include <stdexcept>

namespace {
// doctest builds the fixture anew for each test case and each pass through a subcase, so the
// registrations run many times in one program. Application is shared by all tests; without the
// reset, a Terminate in one test would still be in force in the next.
struct TFresh {
    TFresh()
    {
        RegisterProbeClasses();
        RegisterDialogClasses();
        Application->Initialize();
        Application->ResetTerminated();
    }
};

// Runs the loop until done() or a second has passed.
template <class F> bool PumpUntil(F done)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. The condition is tested before the clock, so one that already holds returns true
    // without handling a message.
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 1000)
            return false;
        Application->ProcessMessages();
        Sleep(1);
    }
    return true;
}
} // namespace

TEST_CASE_FIXTURE(TFresh, "a modal form returns mrOk or mrCancel from its buttons, keys and Close")
{
    enum Action { ClickOk, ClickCancel, KeyEnter, KeyEscape, CloseIt, WmClose };
    struct Case {
        const char* what;
        Action action;
        int expected;
    } cases[] = {
        {"OK button", ClickOk, mrOk},
        {"Cancel button", ClickCancel, mrCancel},
        {"Enter key", KeyEnter, mrOk},
        {"Escape key", KeyEscape, mrCancel},
        {"Close()", CloseIt, mrCancel},
        {"WM_CLOSE", WmClose, mrCancel},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        // A new form for each case, so no modal result or visibility carries over from the case
        // before.
        std::unique_ptr<TDialogForm> f(new TDialogForm(Application));
        TDialogForm* form = f.get();
        // OnShow runs inside ShowModal, which blocks the test, so this is where the input has to
        // be supplied. The posted messages wait in the queue until the modal loop fetches them.
        form->OnShow = [form, &c](TObject*) {
            HWND focus = form->Edit1->Handle();
            switch (c.action) {
                case ClickOk:
                    PostMessageW(form->btnOk->Handle(), BM_CLICK, 0, 0);
                    break;
                case ClickCancel:
                    PostMessageW(form->btnCancel->Handle(), BM_CLICK, 0, 0);
                    break;
                case KeyEnter:
                    // The key goes to the edit control and not to the form, so the loop must carry
                    // it from the control to the button that answers it. The last argument holds a
                    // repeat count of 1 in its low word and the scan code above that.
                    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x1C0001);
                    break;
                case KeyEscape:
                    PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x10001);
                    break;
                case CloseIt:
                    // Unlike the posted cases this acts at once, while OnShow is still running, so
                    // ShowModal must honour a close made before its loop has fetched a message.
                    form->Close();
                    break;
                case WmClose:
                    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
                    break;
            }
        };
        CHECK(form->ShowModal() == c.expected);
        // The form object outlives ShowModal, which hides it and does not delete it. The
        // framework's own flag and the real window state are checked separately, as they could
        // disagree.
        CHECK_FALSE(form->Visible());
        CHECK_FALSE(IsWindowVisible(form->Handle()));
    }
}

TEST_CASE_FIXTURE(TFresh, "the close query can keep a modal form open")
{
    std::unique_ptr<TDialogForm> form(new TDialogForm(Application));
    int queries = 0;
    // The first query makes queries 1, and 1 > 1 refuses the close; the second makes it 2 and
    // allows it.
    form->OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    TDialogForm* f = form.get();
    form->OnShow = [f](TObject*) {
        // Both clicks are queued before the loop starts. The refused first one must leave the loop
        // running, or the second would never be handled and the count would stay at 1.
        PostMessageW(f->btnOk->Handle(), BM_CLICK, 0, 0);
        PostMessageW(f->btnOk->Handle(), BM_CLICK, 0, 0);
    };
    CHECK(form->ShowModal() == mrOk);
    CHECK(queries == 2);
}

TEST_CASE_FIXTURE(TFresh, "other windows are disabled while a form is modal, and enabled after")
{
    std::unique_ptr<TDialogForm> other(new TDialogForm(Application));
    other->Show();
    // Without this, a window that was disabled from the start would pass the check inside OnShow.
    REQUIRE(IsWindowEnabled(other->Handle()));
    std::unique_ptr<TDialogForm> modal(new TDialogForm(Application));
    bool disabledMeanwhile = false;
    TDialogForm* m = modal.get();
    HWND otherWnd = other->Handle();
    // The state has to be sampled while the modal form is up, as it is restored by the time
    // ShowModal returns. Setting the modal result here then ends the loop without any input.
    modal->OnShow = [&, m, otherWnd](TObject*) {
        disabledMeanwhile = !IsWindowEnabled(otherWnd);
        m->SetModalResult(mrOk);
    };
    CHECK(modal->ShowModal() == mrOk);
    CHECK(disabledMeanwhile);
    CHECK(IsWindowEnabled(other->Handle()));
    CHECK_THROWS_AS(other->ShowModal(), EComponentError); // already visible
}

TEST_CASE_FIXTURE(TFresh, "Terminate ends Run, and a timer fires through the loop")
{
    TComponent owner(nullptr);
    // The owner on the stack deletes the timer at the end of the test, so there is no delete here.
    auto* timer = new TTimer(&owner);
    int ticks = 0;
    timer->SetInterval(10);
    timer->OnTimer = [&](TObject* sender) {
        CHECK(sender == timer);
        // Terminate is called from inside the third tick. The later check for exactly 3 therefore
        // also shows that no further tick is delivered before Run returns.
        if (++ticks == 3)
            Application->Terminate();
    };
    Application->ShowMainForm = false;
    DWORD start = GetTickCount();
    Application->Run();
    CHECK(ticks == 3);
    CHECK(Application->Terminated());
    // Three ticks of 10 ms need about 30 ms, so this bound leaves ample room for a slow machine.
    CHECK(GetTickCount() - start < 2000);
    // A message posted before an early Terminate is still handled by Run, once.
    Application->ResetTerminated();
    int starts = 0;
    HWND w = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_APP)
            ++starts;
    });
    // The terminated flag is already set when the message is queued and when Run is entered. A
    // count of 1 shows that Run handles what is waiting before it returns, and does not handle it
    // twice.
    Application->Terminate();
    PostMessageW(w, WM_APP, 0, 0);
    Application->Run();
    CHECK(starts == 1);
    DeallocateHWnd(w);
    // A disabled timer stays quiet.
    Application->ResetTerminated();
    timer->SetEnabled(false);
    ticks = 0;
    // The condition never holds, so this pumps for the full second and its result of false is
    // ignored. An enabled timer at 10 ms would have ticked many times by then.
    PumpUntil([] { return false; });
    CHECK(ticks == 0);
}

TEST_CASE_FIXTURE(TFresh, "a modal loop ends when the application terminates")
{
    std::unique_ptr<TDialogForm> form(new TDialogForm(Application));
    // The flag is set before the modal loop has fetched a message and no modal result is given, so
    // mrCancel must come from ShowModal itself.
    form->OnShow = [](TObject*) { Application->Terminate(); };
    CHECK(form->ShowModal() == mrCancel);
    Application->ResetTerminated();
}

TEST_CASE_FIXTURE(TFresh, "Release deletes the form from the loop through CM_RELEASE")
{
    // A plain pointer, because Release leads to the form's deletion; a smart pointer would delete
    // it a second time.
    auto* form = new TDialogForm(Application);
    gLog.clear();
    // The probe is owned by the form and dies with it. Its log entry is the evidence of the
    // deletion, since the form pointer must not be touched afterwards.
    auto* probe = new TProbe(form);
    probe->SetName(L"Witness");
    // Drops whatever creating and naming the probe may have logged, so that the exact comparison
    // below sees the destruction alone.
    gLog.clear();
    form->Release();
    CHECK(gLog.empty()); // not before the message is handled
    CHECK(PumpUntil([] { return !gLog.empty(); }));
    CHECK(gLog == std::vector<std::wstring>{L"destroy Witness"});
}

TEST_CASE_FIXTURE(TFresh, "WndProc sees every message and sets its result")
{
    struct TAnswering : TForm {
        using TForm::TForm;
        void WndProc(TMessage& m) override
        {
            // Returns without calling the base class, so no default handling can replace the
            // result. SendMessageW gets 40 + 2 = 42 by way of the window, and Perform gets 1 + 2 =
            // 3 from the same method.
            if (m.Msg == WM_APP + 7) {
                m.Result = static_cast<LRESULT>(m.WParam + m.LParam);
                return;
            }
            TForm::WndProc(m);
        }
        void CreateParams(TCreateParams& p) override
        {
            // The base class fills in the parameters first; the extra bit is then added to its
            // values with |= and the other styles are kept.
            TForm::CreateParams(p);
            p.ExStyle |= WS_EX_TOOLWINDOW;
        }
    };
    TAnswering form(nullptr, 0);
    CHECK(SendMessageW(form.Handle(), WM_APP + 7, 40, 2) == 42);
    CHECK(form.Perform(WM_APP + 7, 1, 2) == 3);
    CHECK((GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0);
    // Default sizeable border; bsNone makes a popup without caption.
    CHECK((GetWindowLongPtrW(form.Handle(), GWL_STYLE) & WS_THICKFRAME) != 0);
    form.SetBorderStyle(bsNone);
    // The handle is asked for again after the border change, so the check holds even if the change
    // made a new window. WS_CAPTION consists of two bits, and comparing with 0 requires both to be
    // clear.
    LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    CHECK((style & WS_POPUP) != 0);
    CHECK((style & WS_CAPTION) == 0);
}

TEST_CASE_FIXTURE(TFresh, "a form with a ParentWindow is a child of that window")
{
    TForm host(nullptr, 0);
    host.SetBounds(0, 0, 300, 200);
    TForm child(nullptr, 0);
    child.SetBorderStyle(bsNone);
    child.SetParentWindow(host.Handle());
    child.SetBounds(10, 20, 100, 50);
    child.Show();
    // For a popup window GetParent returns the owner, so this check alone would not prove a child
    // window; the WS_CHILD check settles it.
    CHECK(GetParent(child.Handle()) == host.Handle());
    CHECK((GetWindowLongPtrW(child.Handle(), GWL_STYLE) & WS_CHILD) != 0);
    RECT r;
    // GetWindowRect reports screen coordinates. Converted to the host's client area they must give
    // back the 10 and 20 passed to SetBounds, whatever the host's place on the screen or the width
    // of its frame.
    GetWindowRect(child.Handle(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(host.Handle(), &p);
    CHECK(p.x == 10);
    CHECK(p.y == 20);
}

TEST_CASE_FIXTURE(TFresh, "a form from its resource has the designed client size, caption and border")
{
    std::unique_ptr<TDialogForm> form(new TDialogForm(Application));
    RECT r;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    GetClientRect(form->Handle(), &r);
    CHECK(r.right == 320);
    CHECK(r.bottom == 220);
    CHECK(form->ClientWidth() == 320);
    CHECK(form->Caption() == L"Dialog");
    CHECK((GetWindowLongPtrW(form->Handle(), GWL_STYLE) & DS_MODALFRAME) != 0);
    CHECK(form->Edit1->Parent() == form.get());
    // Parent and owner differ here: the group box contains the combo box on screen, while the form
    // owns it. The nesting is checked between the framework objects and again between the real
    // windows.
    CHECK(form->Combo->Parent() == form->Group.get());
    CHECK(form->Combo->Owner() == form.get());
    CHECK(GetParent(form->Combo->Handle()) == form->Group->Handle());
    CHECK(form->Edit1->Font()->Name() == L"Tahoma"); // from the form
}

TEST_CASE_FIXTURE(TFresh, "the application object: main form, hooks, title and message windows")
{
    SUBCASE("the first form created is the main form; a data module never is")
    {
        TModuleA* dm = nullptr;
        // The data module is created before any form, so it would take the place of main form if
        // the kind of component were not considered.
        Application->CreateForm(TModuleA::StaticClass(), dm);
        REQUIRE(dm);
        CHECK(Application->MainForm() == nullptr);
        TDialogForm* first = nullptr;
        TDialogForm* second = nullptr;
        Application->CreateForm(TDialogForm::StaticClass(), first);
        Application->CreateForm(TDialogForm::StaticClass(), second);
        CHECK(Application->MainForm() == first);
        CHECK(first->Owner() == Application);
        CHECK(second->Name() != first->Name()); // a second instance is renamed
        // MainForm must become null here and not keep a pointer to the deleted form. The second
        // form still exists at this point and does not move up into its place.
        delete first;
        CHECK(Application->MainForm() == nullptr);
        delete second;
        delete dm;
    }
    SUBCASE("hooks see the application window's messages first; unhooking by the same method")
    {
        struct THooker {
            int seen = 0;
            bool Hook(TMessage& m)
            {
                // Returning false lets the message go on to its usual handling; returning true
                // ends it there, and the sender receives the hook's Result.
                if (m.Msg != WM_APP + 3)
                    return false;
                ++seen;
                m.Result = 99;
                return true;
            }
        } h;
        Application->HookMainWindow(TWindowHook(&h, &THooker::Hook));
        CHECK(SendMessageW(Application->Handle(), WM_APP + 3, 0, 0) == 99);
        // This is a new TWindowHook object, so the hook is found by comparing object and method
        // and not by identity. Afterwards the result falls back to 0 and seen stays at 1.
        Application->UnhookMainWindow(TWindowHook(&h, &THooker::Hook));
        CHECK(SendMessageW(Application->Handle(), WM_APP + 3, 0, 0) == 0);
        CHECK(h.seen == 1);
    }
    SUBCASE("the title is the program's file name up to its first dot, the rest lower case")
    {
        CHECK(Application->Title() == L"framework_forms");
        // The folder is removed before the name is cut at its first dot: a.b in the fourth path
        // plays no part, and My.Saver.scr becomes My. The first letter keeps its case, so a name
        // starting in lower case stays so. A name without a dot is kept whole, and an empty path
        // gives an empty title.
        struct Case {
            const wchar_t* path;
            const wchar_t* title;
        } cases[] = {{L"C:\\Windows\\System32\\Kelvarin.scr", L"Kelvarin"},
            {L"C:\\x\\KELVARIN.SCR", L"Kelvarin"}, {L"kELVARIN.scr", L"kelvarin"},
            {L"C:\\a.b\\My.Saver.scr", L"My"}, {L"Plain", L"Plain"}, {L"", L""}};
        for (const auto& c : cases) {
            CAPTURE(ToUtf8(c.path));
            CHECK(ToUtf8(TApplication::TitleFromFileName(c.path)) == ToUtf8(c.title));
        }
    }
    SUBCASE("a hidden window sends its messages to a method")
    {
        std::vector<UINT> got;
        HWND w = AllocateHWnd([&](TMessage& m) {
            got.push_back(m.Msg);
            if (m.Msg == WM_APP)
                m.Result = 5;
        });
        REQUIRE(w);
        CHECK_FALSE(IsWindowVisible(w));
        // A message sent within the same thread goes straight to the window procedure and needs no
        // loop. The posted one below waits in the queue until PumpUntil fetches it.
        CHECK(SendMessageW(w, WM_APP, 0, 0) == 5);
        PostMessageW(w, WM_APP + 1, 0, 0);
        CHECK(PumpUntil([&] { return !got.empty() && got.back() == WM_APP + 1; }));
        DeallocateHWnd(w);
        CHECK_FALSE(IsWindow(w));
    }
}

TEST_CASE_FIXTURE(TFresh, "scaling a designed form multiplies positions, sizes and font heights")
{
    std::unique_ptr<TDialogForm> form(new TDialogForm(Application));
    // These starting values anchor the results: 144/96 is 1.5, so 8 becomes 12. The font height of
    // -11 becomes -16.5 and is rounded away from zero to -17, where truncation would give -16.
    REQUIRE(form->Edit1->Left() == 8);
    REQUIRE(form->Font()->Height() == -11);
    form->ScaleBy(144, 96);
    CHECK(form->Edit1->Left() == 12);
    CHECK(form->Edit1->Width() == 180);
    CHECK(form->Combo->Top() == 30); // inside the group box too
    CHECK(form->Font()->Height() == -17);
    CHECK(form->Edit1->Font()->Height() == -17); // follows its parent's font
}

TEST_CASE_FIXTURE(TFresh, "a form without controls gets Tab, arrows, Enter and Escape as key messages")
{
    struct TKeyForm : TForm {
        using TForm::TForm;
        std::vector<WPARAM> keys, dialogKeys;
        void WndProc(TMessage& m) override
        {
            if (m.Msg == WM_KEYDOWN)
                keys.push_back(m.WParam);
            if (m.Msg == CM_DIALOGKEY)
                dialogKeys.push_back(m.WParam);
            TForm::WndProc(m);
        }
    };
    TKeyForm form(nullptr, 0);
    form.Show();
    const std::vector<WPARAM> sent{VK_TAB, VK_LEFT, VK_RETURN, VK_ESCAPE, 'A'};
    for (WPARAM k : sent)
        PostMessageW(form.Handle(), WM_KEYDOWN, k, 1);
    // A single call must empty the queue of all five keys, as there is no second attempt before
    // the checks.
    Application->ProcessMessages();
    CHECK(form.keys == sent);
    // The first four keys are offered as CM_DIALOGKEY, and each still arrives as WM_KEYDOWN
    // because nothing takes it. The range ends one short because the letter A is not offered that
    // way.
    CHECK(form.dialogKeys == std::vector<WPARAM>(sent.begin(), sent.end() - 1)); // asked first, declined
}

TEST_CASE_FIXTURE(TFresh, "an exception in a message handler goes to OnException and the loop goes on")
{
    std::vector<String> caught;
    // The handler stores the message text and not the exception, which it receives by reference.
    Application->OnException = [&](TObject*, const Exception& E) { caught.push_back(E.Message()); };
    HWND w = AllocateHWnd([](TMessage& m) {
        if (m.Msg == WM_APP)
            throw EConvertError(L"from a message window");
    });
    struct TThrowing : TForm {
        using TForm::TForm;
        void WndProc(TMessage& m) override
        {
            if (m.Msg == WM_APP + 1)
                throw EInOutError(L"from a form");
            TForm::WndProc(m);
        }
    } form(nullptr, 0);
    PostMessageW(w, WM_APP, 0, 0);
    PostMessageW(form.Handle(), WM_APP + 1, 0, 0);
    CHECK(PumpUntil([&] { return caught.size() == 2; }));
    CHECK(caught == std::vector<String>{L"from a message window", L"from a form"});
    // Sent messages too: the sender gets a result of 0.
    CHECK(SendMessageW(form.Handle(), WM_APP + 1, 0, 0) == 0);
    CHECK(caught.size() == 3);
    DeallocateHWnd(w);

    // Anything else thrown, a standard exception or not, arrives the same way.
    HWND odd = AllocateHWnd([](TMessage& m) {
        if (m.Msg == WM_APP)
            throw std::runtime_error("standard");
        if (m.Msg == WM_APP + 1)
            throw 42;
    });
    CHECK(SendMessageW(odd, WM_APP, 0, 0) == 0);
    CHECK(SendMessageW(odd, WM_APP + 1, 0, 0) == 0);
    PostMessageW(odd, WM_APP + 1, 0, 0);
    // Three messages were caught before this window existed; two sent and one posted make six. The
    // comparison below therefore starts at index 3.
    CHECK(PumpUntil([&] { return caught.size() == 6; }));
    CHECK(std::vector<String>(caught.begin() + 3, caught.end())
        == std::vector<String>{L"standard", L"Unknown exception", L"Unknown exception"});
    // A handler that throws in its turn takes neither the window nor the loop down.
    int calls = 0;
    // The first call comes from the sent message and the second from the posted one. Reaching 2
    // shows that the window and the loop both survived the first throw.
    Application->OnException = [&](TObject*, const Exception&) {
        ++calls;
        throw 7;
    };
    CHECK(SendMessageW(odd, WM_APP + 1, 0, 0) == 0);
    PostMessageW(odd, WM_APP, 0, 0);
    CHECK(PumpUntil([&] { return calls == 2; }));
    DeallocateHWnd(odd);
    // The handler refers to local variables of this test, so it must be removed from the shared
    // Application before they go out of scope.
    Application->OnException = nullptr;
}

TEST_CASE_FIXTURE(TFresh, "with OnMessageBox assigned no box opens: the event gets it and answers for it")
{
    String text, caption;
    UINT flags = 0;
    // Each call overwrites the three variables, so the checks on them describe the second box, the
    // one from HandleException. The answer comes from the first box and must be the event's own
    // return value.
    Application->OnMessageBox = [&](const String& Text, const String& Caption, UINT Flags) {
        text = Text;
        caption = Caption;
        flags = Flags;
        return IDCANCEL;
    };
    // An exception escaping a handler is shown through the same box.
    const int answer = Application->MessageBox(L"Something went wrong", L"", MB_OKCANCEL);
    Application->HandleException(Exception(L"Broken"));
    Application->OnMessageBox = nullptr;
    CHECK(answer == IDCANCEL);
    // HandleException adds the full stop to the exception's text and supplies the title, the OK
    // button and the stop icon itself.
    CHECK(text == L"Broken.");
    CHECK(caption == Application->Title());
    CHECK(flags == (MB_OK | MB_ICONSTOP));
}
