/*
 * List operations such as adding, copying, searching and text conversion are built here on a few
 * virtual methods, so a derived list supplies little more than storage. TStringList is that
 * storage: a vector of string and object pairs. Its edits to the strings run between Changing and
 * Changed, which stay silent while the update count is above zero. Bulk operations bracket their
 * work with BeginUpdate and EndUpdate, and SetUpdateState turns the whole bracket into one
 * notification.
 */
#include "framework/Strings.h"

#include "framework/SysUtils.h"

KV_CLASS_IMPL(TStrings)
{
    return {};
}

// Replaces by deleting and inserting, for lists with no cheaper way. Insert takes no object, so
// the old one is fetched before Delete and attached again afterwards.
void TStrings::Put(int Index, const String& S)
{
    TObject* obj = GetObject(Index);
    Delete(Index);
    Insert(Index, S);
    PutObject(Index, obj);
}

TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::PutObject(int, TObject*)
{
}

int TStrings::Add(const String& S)
{
    int i = Count();
    Insert(i, S);
    return i;
}

int TStrings::AddObject(const String& S, TObject* AObject)
{
    int i = Add(S);
    PutObject(i, AObject);
    return i;
}

// Linear search from the start, so among duplicates the lowest index wins.
int TStrings::IndexOf(const String& S) const
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(Get(i), S))
            return i;
    return -1;
}

void TStrings::AddStrings(const TStrings& Other)
{
    BeginUpdate();
    // The count is taken once, before anything is added, so a list added to itself doubles instead
    // of growing without end.
    for (int i = 0, n = Other.Count(); i < n; ++i)
        AddObject(Other.Get(i), Other.GetObject(i));
    EndUpdate();
}

void TStrings::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TStrings*>(Source)) {
        // This outer bracket joins Clear and the nested bracket in AddStrings into a single
        // change.
        BeginUpdate();
        Clear();
        AddStrings(*s);
        EndUpdate();
        return;
    }
    TPersistent::Assign(Source);
}

String TStrings::Text() const
{
    String r;
    for (int i = 0, n = Count(); i < n; ++i)
        r += Get(i) + L"\r\n";
    return r;
}

// CR LF, a lone CR and a lone LF each end a line. For "a\r\n\r\nb" the items are "a", an empty one
// and "b". A final line break adds no empty item, so the output of Text reads back with the same
// count.
void TStrings::SetText(const String& Value)
{
    BeginUpdate();
    Clear();
    size_t i = 0;
    while (i < Value.size()) {
        size_t j = i;
        while (j < Value.size() && Value[j] != L'\r' && Value[j] != L'\n')
            ++j;
        Add(Value.substr(i, j - i));
        if (j < Value.size() && Value[j] == L'\r')
            ++j;
        if (j < Value.size() && Value[j] == L'\n')
            ++j;
        i = j;
    }
    EndUpdate();
}

String TStrings::CommaText() const
{
    String r;
    for (int i = 0, n = Count(); i < n; ++i) {
        String s = Get(i);
        // A single empty item is written as a pair of quotes; otherwise it would look the same as
        // an empty list. Among several items the commas already show it.
        bool quote = s.empty() && n == 1;
        for (wchar_t c : s)
            if (c <= L' ' || c == L',' || c == L'"')
                quote = true;
        if (i)
            r += L',';
        if (quote) {
            r += L'"';
            for (wchar_t c : s) {
                if (c == L'"')
                    r += L'"';
                r += c;
            }
            r += L'"';
        } else
            r += s;
    }
    return r;
}

void TStrings::SetCommaText(const String& Value)
{
    BeginUpdate();
    Clear();
    size_t i = 0, n = Value.size();
    auto skipBlanks = [&] {
        while (i < n && Value[i] > 0 && Value[i] <= L' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        String item;
        if (Value[i] == L'"') {
            ++i;
            while (i < n) {
                if (Value[i] == L'"') {
                    // A doubled quote stands for one quote character; a single one closes the
                    // item.
                    if (i + 1 < n && Value[i + 1] == L'"') {
                        item += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Value[i++];
            }
            // Text right after a closing quote belongs to the same item.
            while (i < n && Value[i] > L' ' && Value[i] != L',')
                item += Value[i++];
        } else {
            while (i < n && Value[i] > L' ' && Value[i] != L',')
                item += Value[i++];
        }
        Add(item);
        // Blanks alone also separate items: "a b, c" gives three. A comma is consumed here at most
        // once per item, so "a,,b" keeps an empty item in the middle.
        skipBlanks();
        if (i < n && Value[i] == L',') {
            ++i;
            skipBlanks();
            if (i >= n)
                Add(String()); // a trailing comma ends with an empty item
        }
    }
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    // The count drops before the call, so Changed already sees zero and can notify. A surplus
    // EndUpdate is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

KV_CLASS_IMPL(TStringList)
{
    return {};
}

// With allowEnd the index may equal Count, which Insert needs for appending: with three items, 3
// is valid there but not for Get or Delete.
void TStringList::CheckIndex(int Index, bool allowEnd) const
{
    if (Index < 0 || Index > Count() || (!allowEnd && Index == Count()))
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
}

String TStringList::Get(int Index) const
{
    CheckIndex(Index, false);
    return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::Put(int Index, const String& S)
{
    CheckIndex(Index, false);
    Changing();
    FItems[static_cast<size_t>(Index)].S = S;
    Changed();
}

void TStringList::Insert(int Index, const String& S)
{
    CheckIndex(Index, true);
    Changing();
    FItems.insert(FItems.begin() + Index, Item{S, nullptr});
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index, false);
    Changing();
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list changes nothing, so no event fires.
    if (FItems.empty())
        return;
    Changing();
    FItems.clear();
    Changed();
}

TObject* TStringList::GetObject(int Index) const
{
    CheckIndex(Index, false);
    return FItems[static_cast<size_t>(Index)].Obj;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index, false);
    FItems[static_cast<size_t>(Index)].Obj = AObject;
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0) {
        if (OnChange)
            OnChange(this);
    } else
        FChangedWhileUpdating = true;
}

void TStringList::SetUpdateState(bool Updating)
{
    if (Updating) {
        FChangedWhileUpdating = false;
        // Called directly because the update count is already 1 here and Changing would stay
        // silent.
        if (OnChanging)
            OnChanging(this);
    } else if (FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        Changed();
    }
}
