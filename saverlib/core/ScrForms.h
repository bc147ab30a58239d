// The bases of the saver library's forms: TScrBase applies the control component's
// creation suggestions; TScrForm is the base of saver windows, TScrDialog of dialogs.
#pragma once

#include <string>

#include "framework/Form.h"
#include "saverlib/core/ScrMode.h"

class TScrBase : public TForm {
    KV_CLASS(TScrBase, TForm)
public:
    // From the form's resource.
    explicit TScrBase(TComponent* AOwner);
    // Without a resource.
    TScrBase(TComponent* AOwner, int Dummy);

    TScrMode Mode() const { return FMode; }
    const std::string& Nesting() const { return FNesting; }

    // Applies the suggestions of the mode operation creating this form, if any.
    void UseScrControlSuggestions();
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

    TScrMode FMode = smNone;
    DWORD FStyleAnd = 0xFFFFFFFF, FStyleOr = 0, FExStyleAnd = 0xFFFFFFFF, FExStyleOr = 0;
    std::string FNesting;

private:
    void CommonConstruction();
};

class TScrForm : public TScrBase {
    KV_CLASS(TScrForm, TScrBase)
public:
    explicit TScrForm(TComponent* AOwner);
    TScrForm(TComponent* AOwner, int Dummy);
    // Ends the run when a full-screen or command-line preview form goes.
    ~TScrForm() override;

protected:
    bool FDialogShowing = false;
    bool FInWndProc = false;
    bool FReleased = false;
    int FGuzzleCount = 1;
    UINT FScrMessage = 0;

private:
    void CommonConstruction();
};

class TScrDialog : public TScrBase {
    KV_CLASS(TScrDialog, TScrBase)
public:
    explicit TScrDialog(TComponent* AOwner);
    TScrDialog(TComponent* AOwner, int Dummy);

    // Shows the dialog modally over its owner window; OK saves the setting values,
    // a cancelled active configuration reloads them.
    virtual int ShowModalEx();
    bool InShowModalEx() const { return FInShowModalEx; }

protected:
    HICON FOldBigIcon = nullptr, FOldSmallIcon = nullptr;
    bool FInShowModalEx = false;
};
