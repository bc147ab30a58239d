/*
 * Shows a tree of items as a system pop-up menu and runs the chosen item's handler. The system
 * menu lives for one Popup call and is built after OnPopup, so changes made there are seen.
 * Building it also lists the clickable items, and their places in that list lead back from the
 * system's answer to the item.
 */
#include "framework/Menus.h"

#include "framework/Application.h"

#include <algorithm>

KV_CLASS_IMPL(TMenuItem)
{
    return {StrProp<TMenuItem>(L"Caption", &TMenuItem::Caption),
        BoolProp<TMenuItem>(L"Enabled", &TMenuItem::Enabled),
        BoolProp<TMenuItem>(L"Checked", &TMenuItem::Checked), StrProp<TMenuItem>(L"Hint", &TMenuItem::Hint),
        EventProp<TMenuItem>(L"OnClick", &TMenuItem::OnClick)};
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
}

TMenuItem::~TMenuItem()
{
    // The children outlive this item if their owner keeps them, and must not call Remove on it
    // later.
    for (TMenuItem* i : FItems)
        i->FParent = nullptr;
    if (FParent)
        FParent->Remove(this);
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMenuItem::Add(TMenuItem* Item)
{
    // An item stands in one list at most; adding it again to the same parent moves it to the end.
    if (Item->FParent)
        Item->FParent->Remove(Item);
    FItems.push_back(Item);
    Item->FParent = this;
}

void TMenuItem::SetParentComponent(TComponent* Value)
{
    if (auto* menu = dynamic_cast<TPopupMenu*>(Value))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(Value))
        item->Add(this);
}

void TMenuItem::Remove(TMenuItem* Item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FParent = nullptr;
}

HMENU TMenuItem::BuildMenu(std::vector<TMenuItem*>& byId) const
{
    HMENU m = CreatePopupMenu();
    for (TMenuItem* i : FItems) {
        if (i->Caption == L"-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags
            = MF_STRING | (i->Enabled ? MF_ENABLED : MF_GRAYED) | (i->Checked ? MF_CHECKED : MF_UNCHECKED);
        if (i->Count() > 0) {
            AppendMenuW(
                m, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(i->BuildMenu(byId)), i->Caption.c_str());
        } else {
            // The item is stored before it is numbered, so numbers start at 1 and 0 stays free for
            // a dismissed menu.
            byId.push_back(i);
            AppendMenuW(m, flags, byId.size(), i->Caption.c_str());
        }
    }
    return m;
}

KV_CLASS_IMPL(TPopupMenu)
{
    return {EventProp<TPopupMenu>(L"OnPopup", &TPopupMenu::OnPopup)};
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this))
{
}

void TPopupMenu::Popup(int X, int Y, HWND OwnerWindow)
{
    if (OnPopup)
        OnPopup(this);
    std::vector<TMenuItem*> byId;
    HMENU m = FItems->BuildMenu(byId);
    HWND owner = OwnerWindow ? OwnerWindow : Application->Handle();
    // The owner must be in front for the menu to close when clicking elsewhere.
    SetForegroundWindow(owner);
    UINT id = static_cast<UINT>(
        TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, X, Y, 0, owner, nullptr));
    DestroyMenu(m); // destroys the submenus too
    // After a pop-up menu, this empty message makes the owner switch tasks, without which the next
    // menu could close at once.
    PostMessageW(owner, WM_NULL, 0, 0);
    // With 3 clickable items, an id of 2 picks byId[1] and 0 gives null.
    FChosen = id >= 1 && id <= byId.size() ? byId[id - 1] : nullptr;
    if (FChosen)
        FChosen->Click();
}
