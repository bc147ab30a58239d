#pragma once
// Draws the waveform of every buffer a capture source delivers: the mixed signal and,
// when their colours are set, the first and second channels. Each picture is composed
// off-screen and copied in one piece, so the view does not flicker. A text set on the
// view (why no signal comes, say) is written in the middle when it is cleared.

#include "audio/CaptureSource.h"
#include "audio/FrameSkip.h"
#include "framework/ControlCanvas.h"
#include "framework/Graphics.h"

#include <vector>

class TWaveView : public TGraphicControl {
    KV_CLASS(TWaveView, TGraphicControl)
public:
    explicit TWaveView(TComponent* AOwner);

    TCaptureSource* Source() const { return FSource.Get(); }
    void SetSource(TCaptureSource* Value);
    TColor Line() const { return FLine; }
    virtual void SetLine(TColor Value);
    TColor LineLeft() const { return FLineLeft; }
    virtual void SetLineLeft(TColor Value);
    TColor LineRight() const { return FLineRight; }
    virtual void SetLineRight(TColor Value);
    int SkipFrames() const { return FSkipFrames; }
    void SetSkipFrames(int Value) { FSkipFrames = Value; }

    virtual void SourceEvent(TObject* Sender, TSourceNotify Kind);
    // Draws Recorder's held buffer.
    virtual void DrawWave(const TSampleSource* Recorder);

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSourceLink<TCaptureSource> FSource{this, TSourceListener(this, &TWaveView::SourceEvent)};
    TColor FLine = clLime;
    TColor FLineLeft = clNone;
    TColor FLineRight = clNone;
    int FSkipFrames = 0;
    TFrameSkip FSkip;
    std::vector<POINT> FPoints;
};

// The picture of one buffer in a W x H area of DC: cleared with Back, then the first
// channel, the second and the mix as polylines, each only when its colour is not
// clNone. Points is the reused buffer of 3 x frames points. Frame i lies at
// x = W * i / min(W, frames); frames past the width collapse onto the middle of the
// right edge; a value of +-8192 reaches the bottom or top edge.
void PaintWave(HDC DC, int W, int H, const TSampleBlock& Block, TColor Back, TColor Line, TColor LineLeft,
    TColor LineRight, std::vector<POINT>& Points);
