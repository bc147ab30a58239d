// Text controllers: a one-way display of a value in any control's "Caption" (or,
// without one, "Text"), rewritten whenever the value changes.
#pragma once

#include "framework/Control.h"
#include "saverlib/controls/ScrViewerController.h"

class TScrVCustomString;
class TScrVCustomInteger;
class TScrVCustomDouble;
class TScrVCustomIndex;
class TScrVScreenMode;

class TScrTextController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrTextController, TScrValueViewerControllerAncestor)
public:
    explicit TScrTextController(TComponent* AOwner);
    // A component with a published text property "Caption" or "Text".
    bool CanControlViewer(TComponent* AViewer) override;
    // Null or a control with such a property (others are ignored); shows the text at once.
    virtual void SetViewer(TControl* Value);
    virtual String GetText() = 0;
    TControl* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TControl* FViewer = nullptr;
};

class TScrTextStringController : public TScrTextController {
    KV_CLASS(TScrTextStringController, TScrTextController)
public:
    explicit TScrTextStringController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;
};

class TScrTextIntegerController : public TScrTextController {
    KV_CLASS(TScrTextIntegerController, TScrTextController)
public:
    explicit TScrTextIntegerController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;

protected:
    TScrVCustomInteger* IntegerValue() const;
};

// The caption of the range holding the number.
class TScrTextIntegerRangeController : public TScrTextIntegerController {
    KV_CLASS(TScrTextIntegerRangeController, TScrTextIntegerController)
public:
    explicit TScrTextIntegerRangeController(TComponent* AOwner);
    String GetText() override;
};

class TScrTextDoubleController : public TScrTextController {
    KV_CLASS(TScrTextDoubleController, TScrTextController)
public:
    explicit TScrTextDoubleController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;

protected:
    TScrVCustomDouble* DoubleValue() const;
};

class TScrTextDoubleRangeController : public TScrTextDoubleController {
    KV_CLASS(TScrTextDoubleRangeController, TScrTextDoubleController)
public:
    explicit TScrTextDoubleRangeController(TComponent* AOwner);
    String GetText() override;
};

// The caption of the chosen range.
class TScrTextIndexController : public TScrTextController {
    KV_CLASS(TScrTextIndexController, TScrTextController)
public:
    explicit TScrTextIndexController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;
};

// The caption of the chosen screen mode ("normal", or width x height).
class TScrTextScreenModeController : public TScrTextController {
    KV_CLASS(TScrTextScreenModeController, TScrTextController)
public:
    explicit TScrTextScreenModeController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;
};
