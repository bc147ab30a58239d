/*
 * Keeps a font as an owned object that callers may edit in place. TScrShieldedFont passes each
 * change on to FontChange, which raises vnChange once the value is loaded, so SetValue needs no
 * notice of its own. FontToString and ApplyFontString convert between a font and its registry text
 * and must agree on the order of the items.
 */
#include "saverlib/values/ScrVFont.h"

#include "framework/Strings.h"
#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrValueText.h"

KV_CLASS_IMPL(TScrShieldedFont)
{
    return {};
}

TScrShieldedFont::TScrShieldedFont(TNotifyEvent AOnOwnerChange) : FOnOwnerChange(std::move(AOnOwnerChange))
{
}

void TScrShieldedFont::Changed()
{
    TFont::Changed();
    // The base class handles the change first, so the owner is told afterwards; an event that was
    // never set is skipped.
    if (FOnOwnerChange)
        FOnOwnerChange(this);
}

KV_CLASS_IMPL(TScrVFont)
{
    // Def is published through its getter, so a reader of the property works on the FDef object
    // itself and does not pass through SetDef.
    return {
        ObjectProp<TScrVFont>(L"Def", &TScrVFont::Def),
        StrProp<TScrVFont>(L"RegistryPath", &TScrVFont::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVFont::StaticClass()});
    return true;
}();

// The style words in their stored order.
const struct {
    TFontStyle Style;
    const wchar_t* Word;
} kStyleWords[] = {
    {fsBold, L"Bold"},
    {fsItalic, L"Italic"},
    {fsUnderline, L"Underline"},
    {fsStrikeOut, L"StrikeOut"},
};
} // namespace

TScrVFont::TScrVFont(TComponent* AOwner)
    : TScrValue(AOwner),
      FValue(std::make_unique<TScrShieldedFont>(TNotifyEvent(this, &TScrVFont::FontChange))),
      FDef(std::make_unique<TFont>())
{
}

// The font stays owned by this value. Edits made through the pointer reach FontChange just as
// SetValue does.
TFont* TScrVFont::GetValue()
{
    ValueNeeded();
    return FValue.get();
}

void TScrVFont::SetValue(TFont* Value)
{
    FValue->Assign(Value);
}

void TScrVFont::SetDef(TFont* Value)
{
    FDef->Assign(Value);
    if (ComponentState().Contains(csDesigning))
        FValue->Assign(Value);
}

void TScrVFont::FontChange(TObject*)
{
    // Changes made by the first load are not changes anyone saw.
    if (IsLoaded())
        Changed(vnChange);
}

String TScrVFont::FontToString(TFont* Font)
{
    TStringList items;
    items.Add(IntToStr(Font->Charset()));
    items.Add(IntToStr(Font->Color()));
    items.Add(IntToStr(Font->Size()));
    items.Add(Font->Name());
    items.Add(IntToStr(static_cast<int>(Font->Pitch())));
    // The style words share one item, so a bold italic font gives "style Bold Italic " and a plain
    // one "style ". The item is therefore present even without styles, as ApplyFontString
    // requires.
    String style = L"style ";
    for (const auto& w : kStyleWords)
        if (Font->Style().Contains(w.Style))
            style += String(w.Word) + L" ";
    items.Add(style);
    return items.CommaText();
}

bool TScrVFont::ApplyFontString(TFont* Font, const String& Text)
{
    TStringList items;
    items.SetCommaText(Text);
    // The count is tested before the item is touched, so a text that is too short fails like one
    // that does not convert.
    auto number = [&](int i, int& out) { return i < items.Count() && ScrTryDecimal(items[i], out); };
    int value = 0;
    if (!number(0, value))
        return false;
    Font->SetCharset(value);
    if (!number(1, value))
        return false;
    Font->SetColor(static_cast<TColor>(value));
    if (!number(2, value))
        return false;
    Font->SetSize(value);
    if (items.Count() <= 3)
        return false;
    Font->SetName(items[3]);
    // The range is checked before the cast, so no number outside the enumeration becomes a pitch.
    if (!number(4, value) || value < fpDefault || value > fpFixed)
        return false;
    Font->SetPitch(static_cast<TFontPitch>(value));
    if (items.Count() <= 5)
        return false;
    const String style = items[5];
    TFontStyles styles;
    // Each word is searched for anywhere in the item: order does not matter, case does, and
    // unknown words are ignored. SetStyle then replaces the whole set, so styles that are not
    // named are cleared.
    for (const auto& w : kStyleWords)
        if (style.find(w.Word) != String::npos)
            styles << w.Style;
    Font->SetStyle(styles);
    return true;
}

void TScrVFont::LoadFromRegistry()
{
    LoadWith([this] {
        String text;
        // A failed conversion can leave the font half changed: with "1,255,abc" the character set
        // and colour are already set when the size fails. Assigning the whole default removes such
        // remains.
        if (!ReadRegString(GetRegistryPath(), text) || !ApplyFontString(FValue.get(), text))
            FValue->Assign(FDef.get());
    });
}

void TScrVFont::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(GetRegistryPath(), FontToString(FValue.get()));
}
