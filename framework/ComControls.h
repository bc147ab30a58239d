// Common controls: track bar, up-down, page control with its pages.
#pragma once

#include "framework/WinControl.h"

enum TTrackBarOrientation { trHorizontal, trVertical };

class TTrackBar : public TWinControl {
    KV_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* AOwner);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int Value);
    void SetMax(int Value);
    void SetRange(int AMin, int AMax);
    int Position();
    void SetPosition(int Value);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value);
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    TNotifyEvent OnChange;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    virtual void Changed();

private:
    int FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1;
    TTrackBarOrientation FOrientation = trHorizontal;
};

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = TClosure<void(TObject* Sender, TUDBtnType Button)>;

class TCustomUpDown : public TWinControl {
    KV_CLASS(TCustomUpDown, TWinControl)
public:
    explicit TCustomUpDown(TComponent* AOwner);
    // The control whose text follows the position (an edit), as a buddy window.
    TWinControl* Associate() const { return FAssociate; }
    void SetAssociate(TWinControl* Value);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int Value);
    void SetMax(int Value);
    int Position();
    void SetPosition(int Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value);
    bool Thousands() const { return FThousands; }
    void SetThousands(bool Value) { FThousands = Value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }
    TUDClickEvent OnClick;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TWinControl* FAssociate = nullptr;
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FThousands = true, FWrap = false;
};

class TUpDown : public TCustomUpDown {
    KV_CLASS(TUpDown, TCustomUpDown)
public:
    using TCustomUpDown::TCustomUpDown;
};

class TPageControl;

// One page of a page control: a plain windowed control holding the page's controls.
class TTabSheet : public TWinControl {
    KV_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    int PageIndex() const;
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    void SetText(const String& Value) override;
    void SetParent(TWinControl* AParent) override;

protected:
    bool UsesOwnColors() const override { return true; }

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    int FImageIndex = -1;
};

class TPageControl : public TWinControl {
    KV_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int Index) const { return FPages.at(static_cast<size_t>(Index)); }
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Index);
    // The next (or previous) page, wrapping round, as a click on its tab would
    // choose it: OnChange follows. False when there is no other page.
    bool SelectNextPage(bool Forward);
    // The area inside the tabs, in the page control's client coordinates.
    RECT DisplayRect();
    TNotifyEvent OnChange;
    void WndProc(TMessage& Message) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Loaded() override;
    // Each page gets the room its text needs; the control grows by what the
    // largest page needs, and wide enough to show every tab in its row.
    void FitContentsToText() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void UpdateTabs();
    void LayoutPages();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};
