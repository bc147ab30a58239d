// A picture of a computer monitor whose screen area is a panel that holds the
// monitor's child controls and keeps its proportions when the monitor is resized.
#pragma once

#include "framework/Bitmap.h"
#include "framework/StdControls.h"
#include "saverlib/controls/ScrPictures.h"

#include <memory>

class TScrMonitor : public TCustomControl {
    KV_CLASS(TScrMonitor, TCustomControl)
public:
    explicit TScrMonitor(TComponent* AOwner);
    ~TScrMonitor() override;

    // Places the screen area from the margins, scaled from the picture's natural
    // size to the control's size.
    void FitInsides();
    // The picture's natural size, keeping Left and Top.
    void RestoreSize();
    // Takes the picture (null: the built-in one) with its natural size and margins.
    void RestoreMonitor(TPicture* Value);
    // The size the margins are measured in: half the picture's width by its height.
    SIZE NaturalSize() const;

    int InsideLeft() const { return FInsideLeft; }
    int InsideTop() const { return FInsideTop; }
    int InsideRight() const { return FInsideRight; }
    int InsideBottom() const { return FInsideBottom; }
    void SetInsideLeft(int Value);
    void SetInsideTop(int Value);
    void SetInsideRight(int Value);
    void SetInsideBottom(int Value);
    TColor InsideColor() const;
    void SetInsideColor(TColor Value);
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value);
    // The screen area.
    TPanel* Inside() const { return FInside; }

    // Inserts into the screen area (the framework's own insertion, as while
    // loading, puts a control on the monitor; Loaded moves it inside).
    void InsertControl(TControl* AControl);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ScaleBy(int M, int D) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;
    void PictureChanged(TObject* Sender);

private:
    // The bitmap to draw: the picture's, else the built-in one; null when neither has content.
    TBitmap* Source();

    TPanel* FInside = nullptr;
    std::unique_ptr<TPicture> FPicture;
    TBuiltInPictures FBuiltIn{L"SCRMONITOR"};
    int FInsideLeft = 16, FInsideTop = 17, FInsideRight = 15, FInsideBottom = 40;
};
