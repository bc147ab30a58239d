#include "saverlib/core/ScrForms.h"

#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrText.h"

KV_CLASS_IMPL(TScrBase)
{
    return {};
}

KV_CLASS_IMPL(TScrForm)
{
    return {};
}

KV_CLASS_IMPL(TScrDialog)
{
    return {};
}

namespace {

const bool gRegistered = [] {
    RegisterClasses({TScrBase::StaticClass(), TScrForm::StaticClass(), TScrDialog::StaticClass()});
    return true;
}();

} // namespace

TScrBase::TScrBase(TComponent* AOwner) : TForm(AOwner)
{
    CommonConstruction();
}

TScrBase::TScrBase(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy)
{
    CommonConstruction();
}

void TScrBase::CommonConstruction()
{
    FStyleAnd = FExStyleAnd = 0xFFFFFFFF;
    FStyleOr = FExStyleOr = 0;
    UseScrControlSuggestions();
    if (!gScrControl) {
        ScrDebugErr(ScrToAnsi(Name())
            + " form being created--but the ScrControl doesn't exist yet! You need a ScrControl on your "
              "single main form; no other form may be auto-created.");
        Application->Terminate();
    }
}

void TScrBase::UseScrControlSuggestions()
{
    if (!gScrControl)
        return;
    const TScrFormCreateSuggestions* s = gScrControl->GetFormCreateSuggestions();
    if (!s)
        return;
    if (s->Use.Contains(fcsParentWindow))
        SetParentWindow(s->ParentWindow);
    if (s->Use.Contains(fcsBorderStyle))
        SetBorderStyle(s->BorderStyle);
    if (s->Use.Contains(fcsPosition))
        SetPosition(s->Position);
    if (s->Use.Contains(fcsMode))
        FMode = s->Mode;
    if (s->Use.Contains(fcsSize)) {
        SetWidth(s->Width);
        SetHeight(s->Height);
    }
    if (s->Use.Contains(fcsLeftTop)) {
        int x = s->Left, y = s->Top;
        if (s->Use.Contains(fcsCentreOnPoint)) {
            x -= Width() / 2;
            y -= Height() / 2;
        }
        // Keep dialogs on the screen; the full-screen saver places itself.
        if (FMode != smSFull) {
            if (x < 0)
                x = 0;
            if (y < 0)
                y = 0;
            const int right = GetSystemMetrics(SM_CXFULLSCREEN) - 16;
            const int bottom = GetSystemMetrics(SM_CYFULLSCREEN) - 16;
            if (x + Width() > right)
                x = right - Width();
            if (y + Height() > bottom)
                y = bottom - Height();
        }
        SetLeft(x);
        SetTop(y);
    }
    if (s->Use.Contains(fcsStyleMasks)) {
        FStyleAnd = s->StyleAnd;
        FStyleOr = s->StyleOr;
    }
    if (s->Use.Contains(fcsExStyleMasks)) {
        FExStyleAnd = s->ExStyleAnd;
        FExStyleOr = s->ExStyleOr;
    }
}

void TScrBase::CreateParams(TCreateParams& Params)
{
    inherited::CreateParams(Params);
    const TScrFormCreateSuggestions* s = gScrControl ? gScrControl->GetFormCreateSuggestions() : nullptr;
    if (s) {
        if (s->Use.Contains(fcsStyleMasks))
            Params.Style = (Params.Style & s->StyleAnd) | s->StyleOr;
        if (s->Use.Contains(fcsExStyleMasks))
            Params.ExStyle = (Params.ExStyle & s->ExStyleAnd) | s->ExStyleOr;
    } else {
        // A window made again later keeps the styles it was created with.
        Params.Style = (Params.Style & FStyleAnd) | FStyleOr;
        Params.ExStyle = (Params.ExStyle & FExStyleAnd) | FExStyleOr;
    }
}

void TScrBase::WndProc(TMessage& Message)
{
    // One dot per nested handling, so message traces show the nesting.
    struct Nest {
        std::string& n;
        explicit Nest(std::string& s) : n(s) { n.push_back('.'); }
        ~Nest() { n.pop_back(); }
    } nest(FNesting);
    inherited::WndProc(Message);
}

TScrForm::TScrForm(TComponent* AOwner) : TScrBase(AOwner)
{
    CommonConstruction();
}

TScrForm::TScrForm(TComponent* AOwner, int Dummy) : TScrBase(AOwner, Dummy)
{
    CommonConstruction();
}

void TScrForm::CommonConstruction()
{
    FDialogShowing = FInWndProc = FReleased = false;
    FGuzzleCount = 1;
    FScrMessage = RegisterWindowMessageW(L"Veltrix_msg");
}

TScrForm::~TScrForm()
{
    ScrDebugMsg("~TScrForm destructor");
    if (FMode == smSPMain || FMode == smSFull) {
        ScrDebugMsg("~TScrForm destructor: telling app to terminate.");
        Application->Terminate();
    }
    if (gScrSaver == this)
        gScrSaver = nullptr;
}

TScrDialog::TScrDialog(TComponent* AOwner) : TScrBase(AOwner)
{
}

TScrDialog::TScrDialog(TComponent* AOwner, int Dummy) : TScrBase(AOwner, Dummy)
{
}

int TScrDialog::ShowModalEx()
{
    // The owner is the top-level window above the parent window, unless it is disabled.
    HWND owner = ParentWindow();
    while (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD))
        owner = GetParent(owner);
    if (owner && !IsWindowEnabled(owner))
        owner = nullptr;

    ShowWindow(Application->Handle(), SW_HIDE);
    if (owner)
        EnableWindow(owner, FALSE);
    FInShowModalEx = true;
    int result = mrNone;
    try {
        result = ShowModal();
    } catch (...) {
        FInShowModalEx = false;
        if (owner)
            EnableWindow(owner, TRUE);
        throw;
    }
    FInShowModalEx = false;
    if (owner) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (result == mrOk)
        gScrControl->SaveValuesToRegistry();
    else if (result == mrCancel && FMode == smCActive)
        gScrControl->ReloadValuesFromRegistry();
    return result;
}
