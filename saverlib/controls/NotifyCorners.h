// Four buttons in the corners of a control, one per screen corner, each showing
// what moving the mouse pointer into that corner does; a click opens a menu of the
// three actions. The state is the corners string: one character per corner,
// top-left, top-right, bottom-right, bottom-left; "Y" now, "N" never, "-" default.
#pragma once

#include "framework/Bitmap.h"
#include "framework/Menus.h"
#include "framework/StdControls.h"
#include "saverlib/controls/ScrPictures.h"

#include <memory>

enum TCornerAction { caDefault = 0, caNever = 1, caNow = 2 };

class TNotifyCorners : public TCustomControl {
    KV_CLASS(TNotifyCorners, TCustomControl)
public:
    explicit TNotifyCorners(TComponent* AOwner);
    ~TNotifyCorners() override;

    virtual void RestorePicture(TPicture* Value);
    virtual TCornerAction GetCorner(int Corner);
    virtual void SetCorner(int Corner, TCornerAction Action);
    virtual TCornerAction CornerActionFromChar(wchar_t C);
    virtual wchar_t CharFromCornerAction(TCornerAction Action);
    // One change for the whole string; "" or a short string leaves "-" for the rest.
    virtual void SetCornersFromString(const String& S);
    virtual String GetStringFromCorners();
    virtual bool AreHotServicesRunning() { return true; }
    // Fires OnCornerChange.
    virtual void Changed();
    // Holds Changed back while updating; one Changed at the end for everything.
    virtual void SetUpdating(bool Updating);
    virtual void CornerClick(TObject* Sender);
    void SetColor(TColor Value) override;
    TCornerAction TopLeft() { return GetCorner(0); }
    void SetTopLeft(TCornerAction Value) { SetCorner(0, Value); }
    TCornerAction TopRight() { return GetCorner(1); }
    void SetTopRight(TCornerAction Value) { SetCorner(1, Value); }
    TCornerAction BotRight() { return GetCorner(2); }
    void SetBotRight(TCornerAction Value) { SetCorner(2, Value); }
    TCornerAction BotLeft() { return GetCorner(3); }
    void SetBotLeft(TCornerAction Value) { SetCorner(3, Value); }
    TPicture* Picture() const { return FPicture.get(); }
    virtual void SetPicture(TPicture* Value);
    virtual void PictureChanged(TObject* Sender);
    // The button of a corner: the cells' size, at the control's left or right edge
    // and top or bottom edge.
    virtual RECT GetCornerRect(int Corner);
    // The corner under a point (later corners win where cells overlap); -1 for none.
    int CornerAt(POINT P);

    TPopupMenu* PopupMenu() const { return FPopup; }
    TNotifyEvent OnCornerChange;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;

private:
    // The bitmap of cells: the picture's, else the built-in one; null when neither has content.
    TBitmap* Source();
    void ShowMenuAt(POINT P);

    TPopupMenu* FPopup = nullptr;
    TMenuItem* FItems[3] = {};
    std::unique_ptr<TPicture> FPicture;
    TBuiltInPictures FBuiltIn{L"SCRCORNERS"};
    int FUpdateCount = 0;
    bool FPending = false;
    int FClickedCorner = -1;
    String FCorners = L"----";
};
