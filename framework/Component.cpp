/*
 * Keeps a tree of components in which an owner holds pointers to its children and deletes them
 * when it is destroyed. InsertComponent and RemoveComponent change the tree and announce it
 * through Notification, which passes the news down the owned components. FreeNotification pairs
 * two components without ownership, so that the survivor hears of the other's end. Form fields
 * bind by name to an owned component and are reset to null when it is renamed or removed.
 */
#include "framework/Component.h"

#include "framework/SysUtils.h"

#include <algorithm>

KV_CLASS_IMPL(TPersistent)
{
    return {};
}

// A derived Assign handles the classes it knows and passes the rest here, where
// Source->AssignTo(this) gives the source its turn. If that is not overridden, the base AssignTo
// raises the error.
void TPersistent::Assign(TPersistent* Source)
{
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError(L"Cannot assign nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    throw EConvertError(L"Cannot assign a " + ClassName() + L" to a " + Dest->ClassName());
}

KV_CLASS_IMPL(TComponent)
{
    return {StrProp<TComponent>(L"Name", &TComponent::SetName),
        IntProp<TComponent>(L"Tag", [](TComponent& c, int v) { c.Tag = v; })};
}

// A new component has no name yet, so the duplicate check in InsertComponent cannot fail here. The
// owner and siblings get opInsert before derived constructors have run, so their handlers must
// treat the newcomer as a bare TComponent.
TComponent::TComponent(TComponent* AOwner) : FNewClass(kv_detail::TakeNewComponentClass())
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Free notification both ways: partners forget us and we forget them.
    while (!FFreeNotifies.empty()) {
        // The pair is undone on both sides before the partner is told. Taking the last entry
        // afresh each round lets handlers change the list.
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& theirs = c->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    auto& v = FOwner->FComponents;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const
{
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName))
            return c;
    return nullptr;
}

// ASCII only: Edit1 passes, 1Edit fails at i = 0 because a digit is accepted only after the first
// character.
static bool IsIdent(const String& s)
{
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t ch = s[i];
        bool alpha = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'_';
        bool digit = ch >= L'0' && ch <= L'9';
        if (!(alpha || (i > 0 && digit)))
            return false;
    }
    return true;
}

// The first comparison is case-sensitive but FindComponent is not. Renaming edit1 to Edit1
// therefore gets past the early return and finds this very component, which the test other != this
// lets through.
void TComponent::SetName(const String& NewName)
{
    if (FName == NewName)
        return;
    if (!NewName.empty() && !IsIdent(NewName))
        throw EComponentError(L"'" + NewName + L"' is not a valid component name");
    if (FOwner && !NewName.empty()) {
        TComponent* other = FOwner->FindComponent(NewName);
        if (other && other != this)
            throw EComponentError(L"A component named " + NewName + L" already exists");
    }
    FName = NewName;
    for (TFormFieldBase* f : FOwner ? FOwner->FFields : std::vector<TFormFieldBase*>{})
        if (f->FComponent == this)
            f->FComponent = nullptr;
}

void TComponent::Insert(TComponent* c)
{
    FComponents.push_back(c);
    c->FOwner = this;
}

void TComponent::Remove(TComponent* c)
{
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), c), FComponents.end());
    c->FOwner = nullptr;
    for (TFormFieldBase* f : FFields)
        if (f->FComponent == c)
            f->FComponent = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    // Leaving the old owner first also covers an insert into the same owner, where the name check
    // below would otherwise find the component itself.
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw EComponentError(L"A component named " + AComponent->FName + L" already exists");
    Insert(AComponent);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (AComponent->FOwner != this)
        return;
    // Sent while the component is still listed, so it hears of its own removal along with its
    // siblings.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        // Remove sets the child's FOwner to null, so its destructor skips RemoveComponent. The
        // owner sends no opRemove on this path; free notification partners are still told.
        Remove(c);
        delete c;
    }
}

void TComponent::Destroying()
{
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState << csDestroying;
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::Free()
{
    Destroying();
    delete this;
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    FFreeNotifies.erase(
        std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& theirs = AComponent->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove)
        FFreeNotifies.erase(
            std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    // Every owned component hears of the change too (copy: handlers may delete).
    std::vector<TComponent*> owned = FComponents;
    // Newest first. An entry that a handler has meanwhile taken out of FComponents is skipped,
    // since its pointer may no longer be valid.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (std::find(FComponents.begin(), FComponents.end(), *it) != FComponents.end())
            (*it)->Notification(AComponent, Operation);
}

void TComponent::GetChildren(TGetChildProc, TComponent*)
{
}

TComponent* TComponent::GetChildOwner()
{
    return nullptr;
}

void TComponent::SetParentComponent(TComponent*)
{
}

void TComponent::Loaded()
{
    FComponentState >> csLoading;
}

// Ending the read clears only csReading; csLoading stays set until Loaded runs.
void TComponent::SetLoadingState(bool loading)
{
    if (loading)
        FComponentState << csLoading << csReading;
    else
        FComponentState >> csReading;
}

void TComponent::SetDesigning(bool value)
{
    if (value)
        FComponentState << csDesigning;
    else
        FComponentState >> csDesigning;
    for (TComponent* c : FComponents)
        c->SetDesigning(value);
}

// The field registers itself only after both checks, because a constructor that throws runs no
// destructor to take it off the list again. The class check is what the static_cast in
// TFormField::get relies on.
TFormFieldBase::TFormFieldBase(TComponent* AOwner, const wchar_t* AName, TClass cls) : FOwner(AOwner)
{
    TComponent* c = AOwner->FindComponent(AName);
    if (!c)
        throw EComponentError(AOwner->ClassName() + L" has no component named " + AName);
    if (!c->InheritsFrom(cls))
        throw EComponentError(
            AOwner->ClassName() + L"." + AName + L" is a " + c->ClassName() + L", not a " + cls->Name);
    FComponent = c;
    AOwner->FFields.push_back(this);
}

// Needs a living owner. A field that is a member of the owner's derived class meets this, since
// such members are destroyed before the TComponent base.
TFormFieldBase::~TFormFieldBase()
{
    auto& v = FOwner->FFields;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
