// Bitmaps with a canvas of their own, and pictures that hold one.
#pragma once

#include "framework/Graphics.h"

#include <memory>
#include <optional>

// A picture's content: so far only bitmaps.
class TGraphic : public TPersistent {
    KV_CLASS(TGraphic, TPersistent)
public:
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(TCanvas* Canvas, const RECT& Rect) = 0;
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

// A device-dependent bitmap with a canvas on its own memory device context.
class TBitmap : public TGraphic {
    KV_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    bool Empty() const override { return !FHandle.Get(); }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // Resizing keeps nothing of the old content; the new bitmap is compatible
    // with the screen.
    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetSize(int W, int H);
    void Draw(TCanvas* Canvas, const RECT& Rect) override;

    HBITMAP Handle() const { return FHandle.Get(); }
    // Takes ownership of Value.
    void SetHandle(HBITMAP Value);
    HBITMAP ReleaseHandle();
    // Raises EResNotFound when the module has no such bitmap resource.
    void LoadFromResourceName(HINSTANCE Instance, const String& Name);
    void LoadFromResourceID(HINSTANCE Instance, int Id);
    void LoadFromFile(const String& FileName);
    void Assign(TPersistent* Source) override;

    TCanvas* Canvas();

private:
    void FreeCanvasDC();
    TBitmapHandle FHandle;
    int FWidth = 0, FHeight = 0;
    std::unique_ptr<TCanvas> FCanvas;
    // The canvas's context, made on first use, and the bitmap's selection into it.
    std::optional<TMemoryDC> FDC;
    std::optional<TSelectObject> FSelected;
};

// Holds one graphic (a bitmap), owned.
class TPicture : public TPersistent {
    KV_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    // Creates an empty bitmap when there is none.
    TBitmap* Bitmap();
    TGraphic* Graphic() const { return FBitmap.get(); }
    void SetGraphic(TGraphic* Value); // copies
    bool Empty() const { return !FBitmap || FBitmap->Empty(); }
    int Width() const { return FBitmap ? FBitmap->Width() : 0; }
    int Height() const { return FBitmap ? FBitmap->Height() : 0; }
    void Assign(TPersistent* Source) override;
    void LoadFromFile(const String& FileName);
    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    std::unique_ptr<TBitmap> FBitmap;
};
