#pragma once
// A scrolling spectrogram of a transform: each analysis paints one two-pixel column at
// the cursor, low frequencies at the bottom, one pixel row per bin, coloured by
// magnitude; the cursor then moves on and wraps at the right edge.

#include "audio/FFT.h"
#include "audio/FrameSkip.h"
#include "framework/ControlCanvas.h"
#include "framework/Graphics.h"

class TFingerprintView : public TGraphicControl {
    KV_CLASS(TFingerprintView, TGraphicControl)
public:
    explicit TFingerprintView(TComponent* AOwner);

    TFFT* Source() const { return FSource.Get(); }
    void SetSource(TFFT* Value);
    // The cursor's colour.
    TColor Line() const { return FLine; }
    virtual void SetLine(TColor Value);
    int SkipFrames() const { return FSkipFrames; }
    void SetSkipFrames(int Value) { FSkipFrames = Value; }
    int Cursor() const { return FCursor; }

    virtual void SourceEvent(TObject* Sender, TSourceNotify Kind);
    virtual void DrawColumn(const TFFT* Transform);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSourceLink<TFFT> FSource{this, TSourceListener(this, &TFingerprintView::SourceEvent)};
    TColor FLine = clWhite;
    int FSkipFrames = 0;
    TFrameSkip FSkip;
    int FCursor = 0;
};

// The colour of a magnitude / 256 of a (clNone for 8 and less).
TColor FingerprintColor(int a);

// Paints the column pair X, X + 1 of a W x H area of DC from Transform, then the cursor
// at the next column; returns that column (0 once it reaches W).
int PaintColumn(HDC DC, int X, int W, int H, const TFFT& Transform, TColor Back, TColor Line);
