// Pop-up menus: a tree of items shown with the system's TrackPopupMenu.
#pragma once

#include "framework/Component.h"

#include <windows.h>

#include <vector>

class TMenuItem : public TComponent {
    KV_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    String Caption; // "-" makes a separator
    bool Enabled = true;
    bool Checked = false;
    String Hint; // free text for the program, e.g. a code the click handler reads
    TNotifyEvent OnClick;
    virtual void Click();

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // Takes ownership of the item's place in the tree (not of its lifetime:
    // the item's owner deletes it); a deleted item leaves the tree.
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);
    TMenuItem* Parent() const { return FParent; }
    // In a form resource, items nested in a pop-up menu or an item join it.
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* Value) override;

private:
    friend class TPopupMenu;
    HMENU BuildMenu(std::vector<TMenuItem*>& byId) const;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
};

class TPopupMenu : public TComponent {
    KV_CLASS(TPopupMenu, TComponent)
public:
    explicit TPopupMenu(TComponent* AOwner);
    // The invisible root; its items are the menu's top level.
    TMenuItem* Items() const { return FItems; }
    // Shows the menu at a screen point, waits for the choice and calls the
    // chosen item's Click. The menu belongs to the application window unless
    // Owner is given.
    void Popup(int X, int Y, HWND OwnerWindow = nullptr);
    // The item Popup last chose (null when the menu was dismissed).
    TMenuItem* Chosen() const { return FChosen; }
    TNotifyEvent OnPopup;

private:
    TMenuItem* FItems;
    TMenuItem* FChosen = nullptr;
};
