// The Stick Figures page's own controls: the list of figures with a check box on each
// row (ticked: the figure performs), and the pane where the chosen figure dances.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "figures/Body.h"
#include "figures/Pose.h"
#include "framework/ControlCanvas.h"
#include "framework/ListControls.h"
#include "framework/Timer.h"

// A list box whose rows each carry a check box. The rows are selected as in any list
// (several at once with Shift and Ctrl); a click on a row's box, or Space, asks
// OnToggle to change the focused row, and the owner decides. Files dropped on the
// list go to OnDropFiles.
class TFigureList : public TCustomListBox {
    KV_CLASS(TFigureList, TCustomListBox)
public:
    explicit TFigureList(TComponent* AOwner);

    bool Performs(int Index) const;
    void SetPerforms(int Index, bool Value);
    // The row with the focus rectangle (the one Space and the preview act on); -1 when
    // the list is empty.
    int CaretIndex();
    // Selects exactly these rows, the first of them focused and scrolled into view
    // (once the window exists, when it does not yet).
    void SelectRows(const std::vector<int>& Rows);
    std::vector<int> SelectedRows();

    std::function<void(int Index)> OnToggle;
    std::function<void(const std::vector<String>& Paths)> OnDropFiles;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;

private:
    void DrawItem(const DRAWITEMSTRUCT& Item);
    // The width of the check box column, at the list's DPI.
    int BoxColumn() const;
    // The row under a point of the client area whose check box it hits, or -1.
    int BoxAt(LPARAM Point);
    std::vector<int> FPendingRows;
};

// Shows one figure dancing, posed by the saver's own pose computation and drawn by its
// renderer, to the levels Levels gives (random ones when it is unset) while the pane
// is on the screen. A figure that does not load shows the reader's message instead.
class TFigurePreview : public TCustomControl {
    KV_CLASS(TFigurePreview, TCustomControl)
public:
    explicit TFigurePreview(TComponent* AOwner);
    ~TFigurePreview() override;

    using TLevels = std::function<void(std::uint32_t Now, body::TBandLevels& Levels)>;
    TLevels Levels;

    // Loads the figure of a catalogue source ("" shows nothing) and poses it.
    void ShowFigure(const std::string& Source);
    const std::string& Source() const { return FSource; }
    bool Loaded() const { return FFigure != nullptr; }
    // Why the figure did not load; empty when it did or none is shown.
    const String& Message() const { return FMessage; }

    // Poses the figure to the levels of the time Now.
    void Step(std::uint32_t Now);
    // The pane's picture, Width x Height, into DC.
    void PaintTo(HDC DC, int Width, int Height);

protected:
    void Paint() override;

private:
    void Tick(TObject* Sender);

    TTimer* FTimer = nullptr;
    std::unique_ptr<body::TBody> FFigure;
    std::string FSource;
    String FMessage;
    body::TBandLevels FLevels{};
    std::uint32_t FLastRefill = 0;
};

// The one place the preview draws a posed figure into a rectangle.
void DrawPreviewFigure(HDC DC, const RECT& Rect, const body::TBody& Figure);
