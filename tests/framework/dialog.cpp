/*
 * Supplies the class bodies behind the probe controls and the two test forms, each returning an
 * empty value, and registers all six in one call to RegisterClasses.
 */
#include "tests/framework/dialog.h"

KV_CLASS_IMPL(TProbeEdit)
{
    return {};
}

KV_CLASS_IMPL(TProbeListBox)
{
    return {};
}

KV_CLASS_IMPL(TProbeComboBox)
{
    return {};
}

KV_CLASS_IMPL(TProbeTrackBar)
{
    return {};
}

KV_CLASS_IMPL(TDialogForm)
{
    return {};
}

KV_CLASS_IMPL(TFitForm)
{
    return {};
}

void RegisterDialogClasses()
{
    RegisterClasses({TProbeEdit::StaticClass(), TProbeListBox::StaticClass(), TProbeComboBox::StaticClass(),
        TProbeTrackBar::StaticClass(), TDialogForm::StaticClass(), TFitForm::StaticClass()});
}
