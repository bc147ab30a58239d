// A list box and a combo box that report a change of their items once per update
// (after the change, or after a whole BeginUpdate/EndUpdate bracket) and every
// change of the selection the user makes.
#pragma once

#include "framework/ListControls.h"

// The bookkeeping both list controls share: the items' dirty flag and redrawing.
class TNotifyListState {
public:
    // Before the control handles Msg: whether the items change with it.
    bool IsContentsMessage(UINT Msg) const;
    void MarkDirty() { FDirty = true; }
    bool Dirty() const { return FDirty; }
    void Clean() { FDirty = false; }
    bool RedrawOff() const { return FRedrawOff; }
    void SetRedrawOff(bool Value) { FRedrawOff = Value; }

    UINT SelChange = 0;
    const UINT* ContentsMessages = nullptr;
    int ContentsMessageCount = 0;

private:
    bool FDirty = false;
    bool FRedrawOff = false;
};

class TNotifyListBox : public TCustomListBox {
    KV_CLASS(TNotifyListBox, TCustomListBox)
public:
    explicit TNotifyListBox(TComponent* AOwner);
    virtual void ContentsChanged();
    virtual void SelectionChanged();
    TNotifyEvent OnContentsChange;
    TNotifyEvent OnSelectionChange;
    void WndProc(TMessage& Message) override;

private:
    TNotifyListState FState;
};

class TNotifyComboBox : public TCustomComboBox {
    KV_CLASS(TNotifyComboBox, TCustomComboBox)
public:
    explicit TNotifyComboBox(TComponent* AOwner);
    virtual void ContentsChanged();
    virtual void SelectionChanged();
    TNotifyEvent OnContentsChange;
    TNotifyEvent OnSelectionChange;
    void WndProc(TMessage& Message) override;

private:
    TNotifyListState FState;
};
