// Every bound control and every controller a form resource may name, registered
// for creation by class name ("Controller1" children included).
#include "saverlib/controls/ScrButtons.h"
#include "saverlib/controls/ScrCorners.h"
#include "saverlib/controls/ScrEdit.h"
#include "saverlib/controls/ScrLists.h"
#include "saverlib/controls/ScrTextControllers.h"
#include "saverlib/controls/ScrTrackBar.h"

namespace {
// The lambda runs once, while the namespace-scope objects of this unit are initialised, which is
// normally before main; the bool exists to give the calls an initialiser to run in. C++ sets no
// order between units here, so nothing in the lambda may rely on another unit's objects being
// ready.
const bool gRegistered = [] {
    // These are the visible controls. TScrEdit, TScrUpDown and TScrCorners are also registered by
    // the units that implement them, so their registration is repeated in an unspecified order.
    RegisterClasses({TScrEdit::StaticClass(), TScrUpDown::StaticClass(), TScrListBox::StaticClass(),
        TScrComboBox::StaticClass(), TScrTrackBar::StaticClass(), TScrCheckBox::StaticClass(),
        TScrRadioButton::StaticClass(), TScrCorners::StaticClass()});
    // Controllers that tie one kind of control to one kind of value. The bases TScrEditController
    // and TScrCornersController are left out because they have pure virtual methods and cannot be
    // created. A new concrete controller needs an entry in one of these lists or in its own unit
    // before a resource can name it.
    RegisterClasses(
        {TScrTrackBarIntegerController::StaticClass(), TScrTrackBarDoubleController::StaticClass(),
            TScrTrackBarIndexController::StaticClass(), TScrTrackBarScreenModeController::StaticClass(),
            TScrTrackBarColorController::StaticClass(), TScrListBoxIntegerController::StaticClass(),
            TScrListBoxDoubleController::StaticClass(), TScrListBoxBooleanController::StaticClass(),
            TScrListBoxStringsController::StaticClass(), TScrListBoxIndexController::StaticClass(),
            TScrListBoxScreenModeController::StaticClass(), TScrListBoxRGBColorController::StaticClass(),
            TScrEditStringController::StaticClass(), TScrEditIntegerController::StaticClass(),
            TScrEditColorController::StaticClass(), TScrEditDoubleController::StaticClass(),
            TScrCheckBoxBooleanController::StaticClass(), TScrRadioButtonBooleanController::StaticClass(),
            TScrRadioButtonIndexController::StaticClass(), TScrCornersStringController::StaticClass()});
    // Placed as top-level components of a form: the units and magnitude pair, the
    // texts, and the plain colour list.
    RegisterClasses({TScrEditIntegerMagnitudeController::StaticClass(),
        TScrListBoxTwoUnitsController::StaticClass(), TScrListBoxColorController::StaticClass(),
        TScrTextStringController::StaticClass(), TScrTextIntegerController::StaticClass(),
        TScrTextIntegerRangeController::StaticClass(), TScrTextDoubleController::StaticClass(),
        TScrTextDoubleRangeController::StaticClass(), TScrTextIndexController::StaticClass(),
        TScrTextScreenModeController::StaticClass(), TScrTextHotServicesController::StaticClass()});
    return true;
}();
} // namespace
