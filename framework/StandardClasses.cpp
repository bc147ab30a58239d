/*
 * Passes the static class objects of the framework's components to RegisterClasses in one call.
 * The intermediate bases TButtonControl, TCustomCheckBox and TCustomEdit are left out, so of those
 * families only the descendants in the list are registered here.
 */
#include "framework/StandardClasses.h"

#include "framework/ComControls.h"
#include "framework/Form.h"
#include "framework/Menus.h"
#include "framework/ListControls.h"
#include "framework/StdControls.h"
#include "framework/Timer.h"

void RegisterStandardClasses()
{
    RegisterClasses(
        {TComponent::StaticClass(), TTimer::StaticClass(), TForm::StaticClass(), TDataModule::StaticClass(),
            TLabel::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(), TGroupBox::StaticClass(),
            TPanel::StaticClass(), TEdit::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(),
            TTrackBar::StaticClass(), TUpDown::StaticClass(), TPageControl::StaticClass(),
            TTabSheet::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
}
