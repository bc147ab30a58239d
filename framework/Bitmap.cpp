/*
 * Keeps a GDI bitmap together with a canvas to draw on it, and a picture that owns one such
 * bitmap. The canvas works through a memory DC with the bitmap selected into it, set up when
 * Canvas is called and taken down before the handle is replaced or released. Loading and copying
 * end in SetHandle, whose Changed call reaches the picture's OnChange through the handler set in
 * TPicture::Bitmap.
 */
#include "framework/Bitmap.h"

#include "framework/SysUtils.h"

#include <algorithm>

KV_CLASS_IMPL(TGraphic)
{
    return {};
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

KV_CLASS_IMPL(TBitmap)
{
    return {};
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    FreeCanvasDC();
}

void TBitmap::FreeCanvasDC()
{
    // Undoes Canvas in reverse: the canvas lets go of the DC, then the selection goes, then the DC
    // it was made on. The TCanvas object itself stays, without a DC until Canvas is called again.
    if (FCanvas)
        FCanvas->SetHandle(nullptr);
    FSelected.reset();
    FDC.reset();
}

void TBitmap::SetSize(int W, int H)
{
    W = std::max(W, 0);
    H = std::max(H, 0);
    // The same size keeps the pixels and raises no change; any other size drops them.
    if (W == FWidth && H == FHeight && FHandle.Get())
        return;
    FreeCanvasDC();
    FHandle.Reset();
    FWidth = W;
    FHeight = H;
    // SetSize(40, 0) stores the size without a bitmap; a later SetHeight(30) then creates one of
    // 40x30.
    if (W > 0 && H > 0) {
        HBITMAP b = CreateCompatibleBitmap(TWindowDC(nullptr), W, H);
        if (!b)
            throw EOutOfResources(
                L"Out of system resources (bitmap " + IntToStr(W) + L"x" + IntToStr(H) + L")");
        FHandle.Reset(b);
    }
    Changed();
}

void TBitmap::SetWidth(int Value)
{
    SetSize(Value, FHeight);
}

void TBitmap::SetHeight(int Value)
{
    SetSize(FWidth, Value);
}

void TBitmap::SetHandle(HBITMAP Value)
{
    FreeCanvasDC();
    // Takes ownership of Value and reads the size from the bitmap itself; null leaves an empty 0x0
    // bitmap.
    FHandle.Reset(Value);
    BITMAP bm{};
    if (Value && GetObjectW(Value, sizeof bm, &bm)) {
        FWidth = bm.bmWidth;
        FHeight = bm.bmHeight;
    } else
        FWidth = FHeight = 0;
    Changed();
}

HBITMAP TBitmap::ReleaseHandle()
{
    FreeCanvasDC();
    FWidth = FHeight = 0;
    // The caller now owns the handle and must delete it. No change is reported here.
    return FHandle.Release();
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& Name)
{
    HBITMAP b
        = static_cast<HBITMAP>(LoadImageW(Instance, Name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!b)
        throw EResNotFound(L"Resource " + Name + L" not found");
    SetHandle(b);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int Id)
{
    HBITMAP b = static_cast<HBITMAP>(
        LoadImageW(Instance, MAKEINTRESOURCEW(Id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!b)
        throw EResNotFound(L"Resource " + IntToStr(Id) + L" not found");
    SetHandle(b);
}

void TBitmap::LoadFromFile(const String& FileName)
{
    HBITMAP b = static_cast<HBITMAP>(
        LoadImageW(nullptr, FileName.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!b)
        RaiseLastOSError(L"LoadImage(" + FileName + L")");
    SetHandle(b);
}

void TBitmap::Draw(TCanvas* Canvas, const RECT& Rect)
{
    TMemoryDC dc(Canvas->Handle());
    HGDIOBJ old = SelectObject(dc, FHandle.Get());
    SetStretchBltMode(Canvas->Handle(), COLORONCOLOR);
    StretchBlt(Canvas->Handle(), Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, dc, 0,
        0, FWidth, FHeight, SRCCOPY);
    SelectObject(dc, old);
}

void TBitmap::Assign(TPersistent* Source)
{
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this)
            return;
        // A copy of its own, since each object frees its handle; an empty source empties this
        // bitmap.
        HBITMAP copy = b->FHandle.Get()
            ? static_cast<HBITMAP>(CopyImage(b->FHandle.Get(), IMAGE_BITMAP, 0, 0, 0))
            : nullptr;
        SetHandle(copy);
        return;
    }
    TGraphic::Assign(Source);
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>();
    if (!FDC) {
        FDC.emplace();
        FSelected.emplace(*FDC, FHandle.Get());
        FCanvas->SetHandle(*FDC);
    }
    return FCanvas.get();
}

KV_CLASS_IMPL(TPicture)
{
    return {};
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

TBitmap* TPicture::Bitmap()
{
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        // Capturing this is sound because the picture owns the bitmap.
        FBitmap->OnChange = [this](TObject*) { Changed(); };
    }
    return FBitmap.get();
}

void TPicture::SetGraphic(TGraphic* Value)
{
    if (!Value) {
        // With the bitmap gone nothing else would report the change, so Changed is called
        // directly. Pointers from an earlier Bitmap call are no longer valid.
        FBitmap.reset();
        Changed();
        return;
    }
    Bitmap()->Assign(Value);
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->FBitmap.get());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::LoadFromFile(const String& FileName)
{
    Bitmap()->LoadFromFile(FileName);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}
