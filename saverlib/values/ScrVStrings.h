// Text-list values: a list of texts, and a list of files found by masks. Both
// are stored as comma text.
#pragma once

#include "framework/Strings.h"
#include "saverlib/values/ScrValue.h"

#include <memory>

// A string list that reports to its owner once per change, or once per
// BeginUpdate ... EndUpdate bracket.
class TScrShieldedStringList : public TStringList {
    KV_CLASS(TScrShieldedStringList, TStringList)
public:
    explicit TScrShieldedStringList(TNotifyEvent AOnOwnerChange);

protected:
    void Changed() override;
    void SetUpdateState(bool Updating) override;

private:
    TNotifyEvent FOnOwnerChange;
    bool FPending = false;
};

class TScrVStrings : public TScrValue {
    KV_CLASS(TScrVStrings, TScrValue)
public:
    TScrVStrings(TComponent* AOwner, std::unique_ptr<TStringList> AItems);

    virtual TStrings* GetItems();
    // Does nothing here; the string list copies the texts.
    virtual void SetItems(TStrings* Value);

protected:
    TStringList* Items() const { return FItems.get(); }

private:
    std::unique_ptr<TStringList> FItems;
};

class TScrVStringList : public TScrVStrings {
    KV_CLASS(TScrVStringList, TScrVStrings)
public:
    explicit TScrVStringList(TComponent* AOwner);

    void SetItems(TStrings* Value) override;
    TStringList* Def() const { return FDef.get(); }

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    void ItemsChange(TObject* Sender);
    std::unique_ptr<TStringList> FDef;
};

// The files matching a list of masks ("C:\Figures\*.stk"): each found name is
// given with its mask's folder. Only the masks are stored; the files are looked
// for when first asked for after the masks changed.
class TScrVFileList : public TScrVStrings {
    KV_CLASS(TScrVFileList, TScrVStrings)
public:
    explicit TScrVFileList(TComponent* AOwner);

    TStrings* GetItems() override;
    TStrings* GetMasks();
    void SetMasks(TStrings* Value);
    TStringList* DefMasks() const { return FDefMasks.get(); }
    bool ItemsValid() const { return FItemsValid; }

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

protected:
    // Fills the list from the masks when it is not valid. A long search shows
    // the hourglass while it runs.
    void ItemsNeeded();
    // Where the cursor is changed while the list fills.
    virtual void SetFillCursor(HCURSOR Cursor);

private:
    void MasksChanged(TObject* Sender);
    std::unique_ptr<TScrShieldedStringList> FMasks;
    std::unique_ptr<TStringList> FDefMasks;
    bool FItemsValid = false;
};
