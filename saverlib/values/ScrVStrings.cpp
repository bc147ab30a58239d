/*
 * Keeps lists of texts whose edits reach the value's controllers through a callback from the list
 * itself. One kind stores its items; the other stores masks and treats its items as a search
 * result, thrown out when the masks change and rebuilt at the next GetItems. Both load with
 * Items() or FMasks directly and leave it to LoadWith to bracket the edits.
 */
#include "saverlib/values/ScrVStrings.h"

#include "framework/Handles.h"
#include "saverlib/values/ScrRegistry.h"

// ---- TScrShieldedStringList ---------------------------------------------------------

KV_CLASS_IMPL(TScrShieldedStringList)
{
    return {};
}

TScrShieldedStringList::TScrShieldedStringList(TNotifyEvent AOnOwnerChange)
    : FOnOwnerChange(std::move(AOnOwnerChange))
{
}

void TScrShieldedStringList::Changed()
{
    TStringList::Changed();
    // Stays set while a bracket is open, so that SetUpdateState can report the change at the end.
    // Outside a bracket it is cleared before the callback, which may edit the list again.
    FPending = true;
    if (UpdateCount() > 0)
        return;
    FPending = false;
    if (FOnOwnerChange)
        FOnOwnerChange(this);
}

void TScrShieldedStringList::SetUpdateState(bool Updating)
{
    TStringList::SetUpdateState(Updating);
    // If the base call has already come through Changed, the flag is down and the owner is not
    // told twice.
    if (!Updating && FPending) {
        FPending = false;
        if (FOnOwnerChange)
            FOnOwnerChange(this);
    }
}

// ---- TScrVStrings -------------------------------------------------------------------

KV_CLASS_IMPL(TScrVStrings)
{
    return {};
}

TScrVStrings::TScrVStrings(TComponent* AOwner, std::unique_ptr<TStringList> AItems)
    : TScrValue(AOwner), FItems(std::move(AItems))
{
}

TStrings* TScrVStrings::GetItems()
{
    ValueNeeded();
    return FItems.get();
}

void TScrVStrings::SetItems(TStrings*)
{
}

// ---- TScrVStringList ----------------------------------------------------------------

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVStringList::StaticClass(), TScrVFileList::StaticClass()});
    return true;
}();
} // namespace

KV_CLASS_IMPL(TScrVStringList)
{
    return {
        ObjectProp<TScrVStringList>(L"Def", &TScrVStringList::Def),
        StrProp<TScrVStringList>(L"RegistryPath", &TScrVStringList::SetRegistryPath),
    };
}

// The items' callback is bound once the value exists; the list is created first.
TScrVStringList::TScrVStringList(TComponent* AOwner)
    : TScrVStrings(AOwner, std::make_unique<TScrShieldedStringList>(TNotifyEvent([this](TObject* Sender) {
          ItemsChange(Sender);
      }))),
      FDef(std::make_unique<TStringList>())
{
}

void TScrVStringList::ItemsChange(TObject*)
{
    // The first load fills the list while the value still counts as not loaded, so it stays
    // silent. On a reload this vnChange and the one from LoadWith merge into a single delivery.
    if (IsLoaded())
        Changed(vnChange);
}

void TScrVStringList::SetItems(TStrings* Value)
{
    // Copies the texts into the existing list, whose callback then raises the change.
    Items()->Assign(Value);
}

void TScrVStringList::LoadFromRegistry()
{
    LoadWith([this] {
        String text;
        if (ReadRegString(GetRegistryPath(), text))
            Items()->SetCommaText(text);
        else
            Items()->Assign(FDef.get());
    });
}

void TScrVStringList::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(GetRegistryPath(), Items()->CommaText());
}

// ---- TScrVFileList ------------------------------------------------------------------

KV_CLASS_IMPL(TScrVFileList)
{
    return {
        ObjectProp<TScrVFileList>(L"DefMasks", &TScrVFileList::DefMasks),
        StrProp<TScrVFileList>(L"RegistryPath", &TScrVFileList::SetRegistryPath),
    };
}

// Only the masks get the reporting list. The items are a plain one, because filling them from a
// search is not a change of the value.
TScrVFileList::TScrVFileList(TComponent* AOwner)
    : TScrVStrings(AOwner, std::make_unique<TStringList>()),
      FMasks(std::make_unique<TScrShieldedStringList>(TNotifyEvent(this, &TScrVFileList::MasksChanged))),
      FDefMasks(std::make_unique<TStringList>())
{
    FDefMasks->Add(L"*.*");
}

void TScrVFileList::MasksChanged(TObject*)
{
    // Cleared before the controllers hear of it, so one that calls GetItems from its handler gets
    // a fresh search.
    FItemsValid = false;
    if (IsLoaded())
        Changed(vnChange);
}

TStrings* TScrVFileList::GetMasks()
{
    // Edits made through the returned list end up in MasksChanged, just as SetMasks does.
    ValueNeeded();
    return FMasks.get();
}

void TScrVFileList::SetMasks(TStrings* Value)
{
    FMasks->Assign(Value);
}

TStrings* TScrVFileList::GetItems()
{
    // Loading comes first because it supplies the masks that the search runs on.
    ValueNeeded();
    ItemsNeeded();
    return Items();
}

void TScrVFileList::SetFillCursor(HCURSOR Cursor)
{
    SetCursor(Cursor);
}

void TScrVFileList::ItemsNeeded()
{
    if (FItemsValid)
        return;
    constexpr int kLongList = 100;
    TStringList* items = Items();
    items->BeginUpdate();
    items->Clear();
    const HCURSOR remembered = GetCursor();
    for (int m = 0; m < FMasks->Count(); ++m) {
        const String mask = FMasks->Get(m);
        // "C:\Figures\*.stk" gives the folder "C:\Figures\", so a found "a.stk" is listed as
        // "C:\Figures\a.stk". A mask without a separator gives bare names.
        const size_t slash = mask.find_last_of(L"\\/:");
        const String folder = slash == String::npos ? String() : mask.substr(0, slash + 1);
        WIN32_FIND_DATAW found;
        const TFindHandle search(FindFirstFileW(mask.c_str(), &found));
        if (!search)
            continue;
        do {
            const String path = folder + found.cFileName;
            // The same text only once; the list's own IndexOf ignores case.
            bool present = false;
            for (int i = 0; i < items->Count() && !present; ++i)
                present = items->Get(i) == path;
            // In a do loop this jumps to the condition, so the search still moves on to the next
            // file.
            if (present)
                continue;
            items->Add(path);
            // The 101st file brings up the hourglass; the same test after the loop decides whether
            // the cursor has to be put back.
            if (items->Count() > kLongList)
                SetFillCursor(LoadCursorW(nullptr, IDC_WAIT));
        } while (FindNextFileW(search.Get(), &found));
    }
    if (items->Count() > kLongList)
        SetFillCursor(remembered);
    items->EndUpdate();
    FItemsValid = true;
}

void TScrVFileList::LoadFromRegistry()
{
    LoadWith([this] {
        String text;
        if (ReadRegString(GetRegistryPath(), text))
            FMasks->SetCommaText(text);
        else
            FMasks->Assign(FDefMasks.get());
    });
}

void TScrVFileList::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(GetRegistryPath(), FMasks->CommaText());
}
