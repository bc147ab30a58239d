/*
 * Picks the title a controller goes by and reads strict decimal integers, checking the characters
 * first and leaving the range to the conversion.
 */
#include "saverlib/controls/ScrViewerController.h"

#include "framework/Form.h"
#include "framework/SysUtils.h"

KV_CLASS_IMPL(TScrValueViewerControllerAncestor)
{
    return {};
}

TScrValueViewerControllerAncestor::TScrValueViewerControllerAncestor(TComponent* AOwner)
    : TScrValueController(AOwner)
{
}

String TScrValueViewerControllerAncestor::GetTitle()
{
    TComponent* owner = Owner();
    if (owner
        && (owner->InheritsFrom(TCustomForm::StaticClass())
            || owner->InheritsFrom(TDataModule::StaticClass())))
        return Name();
    return TScrValueController::GetTitle();
}

bool ScrParseDecimal(const String& Text, int& Value)
{
    const String t = Trim(Text);
    size_t i = (!t.empty() && (t[0] == L'+' || t[0] == L'-')) ? 1 : 0;
    // Empty text, blanks alone and a lone sign end here: for "-" both i and the size are 1.
    if (i >= t.size())
        return false;
    for (size_t j = i; j < t.size(); ++j)
        if (t[j] < L'0' || t[j] > L'9')
            return false;
    return TryStrToInt(t, Value);
}
