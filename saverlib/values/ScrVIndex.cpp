/*
 * Keeps a choice as an index into a list of ranges and translates between that index and the
 * numbers the ranges stand for. SetIndex reports vnChange and the range list reports through
 * RangesChange as vnRange. TScrVIndex persists the choice as its number instead of its index, so
 * the stored text still finds its range after others are inserted before it.
 */
#include "saverlib/values/ScrVIndex.h"

#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrValueText.h"

// ---- TScrVCustomIndex -----------------------------------------------------------

KV_CLASS_IMPL(TScrVCustomIndex)
{
    return {};
}

TScrVCustomIndex::TScrVCustomIndex(TComponent* AOwner)
    : TScrValue(AOwner),
      FRanges(std::make_unique<TScrVIndexRanges>(this, TNotifyEvent(this, &TScrVCustomIndex::RangesChange)))
{
}

int TScrVCustomIndex::GetIndex()
{
    ValueNeeded();
    return FIndex;
}

void TScrVCustomIndex::SetIndex(int Value)
{
    if (Value == FIndex)
        return;
    FIndex = Value;
    Changed(vnChange);
}

TScrVIndexRanges* TScrVCustomIndex::GetRanges()
{
    return FRanges.get();
}

// Ignores the given ranges; TScrVIndex overrides this to copy them.
void TScrVCustomIndex::SetRanges(TScrVIndexRanges*)
{
}

void TScrVCustomIndex::RangesChange(TObject*)
{
    Changed(vnRange);
}

int TScrVCustomIndex::IndexFromInteger(int Value)
{
    return FRanges->IndexFromInteger(Value);
}

int TScrVCustomIndex::IntegerFromIndex(int Index)
{
    return FRanges->IntegerFromIndex(Index);
}

int TScrVCustomIndex::IntegerFromCurrentIndex()
{
    // Both steps are virtual calls, so a subclass that overrides GetIndex or IntegerFromIndex
    // changes this result too.
    return IntegerFromIndex(GetIndex());
}

int TScrVCustomIndex::GetMin()
{
    return FRanges->GetMin();
}

int TScrVCustomIndex::GetMax()
{
    return FRanges->GetMax();
}

// ---- TScrVIndex -------------------------------------------------------------------

KV_CLASS_IMPL(TScrVIndex)
{
    return {
        IntProp<TScrVIndex>(L"Def", &TScrVIndex::SetDef),
        ObjectProp<TScrVIndex>(L"Ranges", &TScrVIndex::GetRanges),
        StrProp<TScrVIndex>(L"RegistryPath", &TScrVIndex::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVIndex::StaticClass()});
    return true;
}();
} // namespace

TScrVIndex::TScrVIndex(TComponent* AOwner) : TScrVCustomIndex(AOwner)
{
}

void TScrVIndex::SetDef(int Value)
{
    FDef = Value;
    // The default is a number, so it must be translated before it can serve as an index.
    if (ComponentState().Contains(csDesigning))
        SetIndex(IndexFromInteger(Value));
}

void TScrVIndex::SetRanges(TScrVIndexRanges* Value)
{
    GetRanges()->Assign(Value);
}

void TScrVIndex::LoadFromRegistry()
{
    LoadWith([this] {
        String text;
        if (ReadRegString(GetRegistryPath(), text)) {
            // "none" is a stored decision and must not fall through to the default, as a missing
            // entry does. The comparison is exact: "None" is not a decimal number either and so
            // gives the default.
            if (text == L"none") {
                FIndex = -1;
                return;
            }
            int number = 0;
            if (ScrTryDecimal(text, number)) {
                const int index = IndexFromInteger(number);
                // A number that no range holds any more is dropped here and the default applies.
                if (index >= 0) {
                    FIndex = index;
                    return;
                }
            }
        }
        // FDef goes through the same lookup, so a default outside all ranges leaves no choice
        // selected.
        FIndex = IndexFromInteger(FDef);
    });
}

void TScrVIndex::SaveToRegistry()
{
    ValueNeeded();
    // The index -1 has no range and hence no number, which is why it gets a word of its own.
    WriteRegString(GetRegistryPath(), FIndex == -1 ? String(L"none") : IntToStr(IntegerFromIndex(FIndex)));
}
