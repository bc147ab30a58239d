#pragma once
// Grouped bars of any bar producer (a transform or a normaliser): Bands bars, each the
// mean of its group of the source's bars as a fraction of the height.

#include "audio/BarAnalysis.h"
#include "audio/FrameSkip.h"
#include "framework/ControlCanvas.h"
#include "framework/Graphics.h"

class TSpectralView : public TGraphicControl {
    KV_CLASS(TSpectralView, TGraphicControl)
public:
    explicit TSpectralView(TComponent* AOwner);

    TBarAnalysis* Source() const { return FSource.Get(); }
    void SetSource(TBarAnalysis* Value);
    TColor Line() const { return FLine; }
    virtual void SetLine(TColor Value);
    int Bands() const { return FBands; }
    // At least 1.
    virtual void SetBands(int Value);
    int SkipFrames() const { return FSkipFrames; }
    void SetSkipFrames(int Value) { FSkipFrames = Value; }

    virtual void SourceEvent(TObject* Sender, TSourceNotify Kind);
    virtual void DrawBars(const TBarAnalysis* Source);

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSourceLink<TBarAnalysis> FSource{this, TSourceListener(this, &TSpectralView::SourceEvent)};
    TColor FLine = clGreen;
    int FBands = 6;
    int FSkipFrames = 0;
    TFrameSkip FSkip;
};

// The bars of Source in a W x H area of DC: band b covers columns b * w to b * w + w
// (w = W / Bands), filled with Line from the bottom up to its level and with Back above.
// A band whose group holds no bar (more bands than bars) stays empty.
void PaintBars(HDC DC, int W, int H, const TBarAnalysis& Source, int Bands, TColor Line, TColor Back);
