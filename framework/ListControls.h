// List boxes and combo boxes wrapping the system's LISTBOX and COMBOBOX
// windows, with the items they share.
#pragma once

#include "framework/WinControl.h"
#include "framework/Strings.h"

#include <memory>

// The items of a list box or combo box: strings kept in the window when it
// exists (and in a plain list until then). BeginUpdate/EndUpdate switch the
// window's redrawing off and on with WM_SETREDRAW.
class TControlItems : public TStrings {
    KV_CLASS(TControlItems, TStrings)
public:
    struct Messages {
        UINT Add, Insert, Delete, Reset, GetCount, GetText, GetTextLen, GetData, SetData, FindExact;
    };
    TControlItems(TWinControl* Control, const Messages& Msgs);
    int Count() const override;
    String Get(int Index) const override;
    void Put(int Index, const String& S) override;
    void Insert(int Index, const String& S) override;
    void Delete(int Index) override;
    void Clear() override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    int IndexOf(const String& S) const override;
    // Moves the kept strings into the new window.
    void WindowCreated();
    // Keeps the window's strings before it goes.
    void WindowDestroying();

protected:
    void SetUpdateState(bool Updating) override;

private:
    bool Live() const;
    TWinControl* FControl;
    Messages FMsgs;
    TStringList FKept;
};

class TCustomListBox : public TWinControl {
    KV_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;
    TStrings* Items() const { return FItems.get(); }
    int ItemIndex();
    void SetItemIndex(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    void Clear() { FItems->Clear(); }
    TNotifyEvent OnSelect;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    void FontChanged() override;
    // ItemHeight is designed at 96 DPI: the window's item height is it at the form's
    // DPI, and never less than a line of the font.
    int WindowItemHeight() const;
    void DestroyWnd() override;
    bool UsesOwnColors() const override { return true; }

private:
    std::unique_ptr<TControlItems> FItems;
    int FItemIndex = -1;
    int FItemHeight = 13;
    bool FSorted = false;
};

class TListBox : public TCustomListBox {
    KV_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
extern const TEnumInfo ComboBoxStyleInfo;

class TCustomComboBox : public TWinControl {
    KV_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;
    TStrings* Items() const { return FItems.get(); }
    int ItemIndex();
    void SetItemIndex(int Value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    bool DroppedDown();
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    void WndProc(TMessage& Message) override;
    // Wide enough for the widest item beside the drop-down button.
    bool TextFitSize(SIZE& Size) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    void FontChanged() override;
    // As a list box's: ItemHeight at the form's DPI, at least a line of the font.
    int WindowItemHeight() const;
    void DestroyWnd() override;
    bool UsesOwnColors() const override { return true; }

private:
    std::unique_ptr<TControlItems> FItems;
    int FItemIndex = -1;
    int FItemHeight = 13;
    int FDropDownCount = 8;
    TComboBoxStyle FStyle = csDropDown;
};

class TComboBox : public TCustomComboBox {
    KV_CLASS(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};
