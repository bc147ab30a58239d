// What every controller that drives a dialog control shares, and the binding
// between a bound control and its controller: each side keeps a pointer to the
// other, the two setters call each other until both agree, and free notification
// clears a pointer whose partner goes away.
#pragma once

#include "saverlib/values/ScrValue.h"

// Sets Flag for the life of the guard, then restores what it was: the reentrancy
// flags of both sides of a binding, set while either direction of it runs.
class TScrBusyGuard {
public:
    explicit TScrBusyGuard(bool& Flag) : FFlag(Flag), FPrevious(Flag) { Flag = true; }
    ~TScrBusyGuard() { FFlag = FPrevious; }
    TScrBusyGuard(const TScrBusyGuard&) = delete;
    TScrBusyGuard& operator=(const TScrBusyGuard&) = delete;

private:
    bool& FFlag;
    bool FPrevious;
};

class TScrValueViewerControllerAncestor : public TScrValueController {
    KV_CLASS(TScrValueViewerControllerAncestor, TScrValueController)
public:
    explicit TScrValueViewerControllerAncestor(TComponent* AOwner);

    // Whether AViewer is a control of this controller's kind (for design tools).
    virtual bool CanControlViewer(TComponent* AViewer) = 0;
    // A controller placed on a form or data module goes by its own name.
    String GetTitle() override;
    // True while the controller moves from one control to another: the control it
    // leaves must not destroy it, even when it owns it.
    bool ChangingViewer() const { return FChangingViewer; }

protected:
    // Stores NewViewer in Field, telling the control left behind and the new one.
    template <class TViewer, class TSelf> void ChangeViewer(TSelf* Self, TViewer*& Field, TViewer* NewViewer)
    {
        if (NewViewer == Field)
            return;
        TScrBusyGuard changing(FChangingViewer);
        if (TViewer* old = Field) {
            Field = nullptr;
            RemoveFreeNotification(old);
            old->SetController(nullptr);
        }
        Field = NewViewer;
        if (NewViewer) {
            NewViewer->FreeNotification(this);
            NewViewer->SetController(Self);
            // The control took an owned copy instead: this one drives nothing.
            if (Field == NewViewer && NewViewer->Controller() != Self) {
                Field = nullptr;
                RemoveFreeNotification(NewViewer);
            }
        }
    }

private:
    bool FChangingViewer = false;
};

// The control side of SetController, the same for every bound control: Field is
// the control's controller pointer, Initial what the control pulls once linked.
// Returns whether the control has a new controller whose content it must pull.
template <class TControlT, class TControllerT>
bool ScrAttachController(TControlT* Control, TControllerT*& Field, TControllerT* NewController)
{
    if (NewController == Field)
        return false;
    if (TControllerT* old = Field) {
        Field = nullptr;
        Control->RemoveFreeNotification(old);
        // A controller on its way to another control keeps running.
        if (!old->ChangingViewer()) {
            if (old->Owner() == Control)
                old->Free();
            else
                old->SetViewer(static_cast<TControlT*>(nullptr));
        }
    }
    if (!NewController)
        return false;
    if (!NewController->Owner()) {
        NewController = static_cast<TControllerT*>(NewController->CreateCopy(Control));
        NewController->SetName(L"Controller1");
    }
    Field = NewController;
    NewController->FreeNotification(Control);
    NewController->SetViewer(Control);
    return Field == NewController;
}

// After the form has streamed: the control's own "Controller1" of its family.
template <class TControllerT> TControllerT* ScrOwnedController1(TComponent* Control)
{
    return dynamic_cast<TControllerT*>(Control->FindComponent(L"Controller1"));
}

// "A decimal integer": an optional sign and digits, nothing else but blanks around.
bool ScrParseDecimal(const String& Text, int& Value);
