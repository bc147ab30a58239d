// The corner picker bound to a corners string, its controllers, and the text that
// says whether the system's hot-corner service is there to carry the corners out.
#pragma once

#include "saverlib/controls/NotifyCorners.h"
#include "saverlib/controls/ScrTextControllers.h"
#include "saverlib/controls/ScrViewerController.h"

class TScrCornersController;
class TScrVCustomString;

class TScrCorners : public TNotifyCorners {
    KV_CLASS(TScrCorners, TNotifyCorners)
public:
    explicit TScrCorners(TComponent* AOwner);
    TScrCornersController* Controller() const { return FController; }
    void SetController(TScrCornersController* Value);
    // vnChange shows the value's corners.
    virtual void ValueChanged(TValueNotifications ns);
    // The controller's answer; true without a controller.
    bool AreHotServicesRunning() override;
    // Passes the new corners string on to the value.
    void Changed() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrCornersController* FController = nullptr;
    bool FBusy = false;
};

class TScrCornersController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrCornersController, TScrValueViewerControllerAncestor)
public:
    explicit TScrCornersController(TComponent* AOwner);
    bool CanControlViewer(TComponent* AViewer) override;
    virtual String GetCornersString() = 0;
    virtual void SetCornersString(const String& Corners) = 0;
    // Asks the system once, then keeps the answer until Recheck.
    virtual bool AreHotServicesRunning();
    virtual void SetViewer(TScrCorners* Value);
    // The next question asks the system again.
    void Recheck();
    TScrCorners* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    // Whether a hot-corner service runs now.
    virtual bool QueryHotServices();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrCorners* FViewer = nullptr;
    bool FHotServices = false;
    bool FHotServicesKnown = false;
};

// Edits a text value holding the corners string.
class TScrCornersStringController : public TScrCornersController {
    KV_CLASS(TScrCornersStringController, TScrCornersController)
public:
    explicit TScrCornersStringController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    // Four characters, each "Y", "N" or "-"; "----" without a value.
    String GetCornersString() override;
    void SetCornersString(const String& Corners) override;
    TScrVCustomString* StringValue() const;
};

// The explanation beside the picker; it has no value.
class TScrTextHotServicesController : public TScrTextController {
    KV_CLASS(TScrTextHotServicesController, TScrTextController)
public:
    explicit TScrTextHotServicesController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    String GetText() override;
    // Asks the system again; a different answer replaces the viewer's text.
    void Recheck();

protected:
    virtual bool QueryHotServices();

private:
    bool FHotServices = false;
    bool FHotServicesKnown = false;
};
