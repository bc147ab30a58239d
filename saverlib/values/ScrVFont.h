// Font values: stored as the comma text of six items (character set, colour,
// size in points, face name, pitch, and "style " followed by the style words).
#pragma once

#include "framework/Graphics.h"
#include "saverlib/values/ScrValue.h"

#include <memory>

// A font that reports every change to its owner.
class TScrShieldedFont : public TFont {
    KV_CLASS(TScrShieldedFont, TFont)
public:
    explicit TScrShieldedFont(TNotifyEvent AOnOwnerChange);

protected:
    void Changed() override;

private:
    TNotifyEvent FOnOwnerChange;
};

class TScrVFont : public TScrValue {
    KV_CLASS(TScrVFont, TScrValue)
public:
    explicit TScrVFont(TComponent* AOwner);

    TFont* GetValue();
    // Copies the font into the value's own.
    void SetValue(TFont* Value);
    TFont* Def() const { return FDef.get(); }
    void SetDef(TFont* Value);

    // The font's text form, and the font made from one (false, and Font
    // untouched except for the items before the failing one, when an item is
    // missing or does not convert).
    static String FontToString(TFont* Font);
    static bool ApplyFontString(TFont* Font, const String& Text);

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    void FontChange(TObject* Sender);
    std::unique_ptr<TScrShieldedFont> FValue;
    std::unique_ptr<TFont> FDef;
};
