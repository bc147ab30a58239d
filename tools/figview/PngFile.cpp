/*
 * Gives GDI a 32-bit memory bitmap to draw on and encodes its pixels as a 24-bit PNG. The
 * constructor makes the bitmap and selects it into the memory context; if either cannot be had,
 * the pixel pointer stays null, so callers must check Ok() before drawing or saving. Saving copies
 * the rows without their fourth byte, then takes the encoder through a fixed order: stream,
 * encoder, frame, pixels, frame commit, encoder commit. The first step that fails ends the save
 * and names itself in the error text.
 */
#include "tools/figview/PngFile.h"

#include "framework/ComScope.h"

#include <wincodec.h>

#include <cstdio>
#include <vector>

namespace {

// Releases a COM interface at the end of its scope.
template <class T> class TCom {
public:
    TCom() = default;
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;
    ~TCom()
    {
        if (FP)
            FP->Release();
    }
    // Hands out the bare slot for calls that return an interface through a pointer. It does not
    // release what the slot already holds, so fill each object only once.
    T** operator&() { return &FP; }
    T* operator->() const { return FP; }
    T* Get() const { return FP; }

private:
    T* FP = nullptr;
};

// True means failure, so each call site can test and leave in one line. On success err is left as
// it was.
bool Failed(HRESULT hr, const char* step, std::string& err)
{
    if (SUCCEEDED(hr))
        return false;
    char text[128];
    std::snprintf(text, sizeof text, "%s failed (0x%08lx)", step, static_cast<unsigned long>(hr));
    err = text;
    return true;
}

} // namespace

TDibCanvas::TDibCanvas(int width, int height) : FWidth(width), FHeight(height)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    if (!FDC)
        return;
    void* bits = nullptr;
    FBitmap.Reset(CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!FBitmap)
        return;
    FBits = static_cast<unsigned char*>(bits);
    FSelected.emplace(FDC, FBitmap);
}

bool TDibCanvas::WritePng(const std::wstring& path, std::string& err) const
{
    // GDI may batch drawing calls; the pixels are read straight from memory below, so pending
    // drawing has to land first.
    GdiFlush();
    // PNG has no use for the unused fourth byte: hand the encoder plain BGR rows.
    const UINT stride = ((FWidth * 3 + 3) / 4) * 4;
    // Rows are padded to a multiple of four bytes: 481 pixels need 1443 bytes and get a stride of
    // 1444, the spare byte staying zero.
    std::vector<BYTE> rgb(static_cast<size_t>(stride) * FHeight);
    for (int y = 0; y < FHeight; ++y) {
        const unsigned char* src = FBits + static_cast<size_t>(y) * FWidth * 4;
        BYTE* dst = rgb.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < FWidth; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }

    // Declared ahead of the interface pointers, so it is destroyed only after they have released
    // their objects.
    TComScope com;
    TCom<IWICImagingFactory> factory;
    if (Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)),
            "creating the imaging factory", err))
        return false;
    TCom<IWICStream> stream;
    if (Failed(factory->CreateStream(&stream), "creating the stream", err))
        return false;
    if (Failed(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), "opening the output file", err))
        return false;
    TCom<IWICBitmapEncoder> encoder;
    if (Failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "creating the PNG encoder",
            err))
        return false;
    if (Failed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the encoder", err))
        return false;
    TCom<IWICBitmapFrameEncode> frame;
    TCom<IPropertyBag2> props;
    if (Failed(encoder->CreateNewFrame(&frame, &props), "creating the frame", err))
        return false;
    // The pictures are mostly flat colour: row filters cost time and save little.
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI1;
    value.bVal = WICPngFilterNone;
    // The result is ignored on purpose: the filter affects only speed and file size, not the
    // picture.
    props->Write(1, &option, &value);
    if (Failed(frame->Initialize(props.Get()), "starting the frame", err))
        return false;
    if (Failed(frame->SetSize(FWidth, FHeight), "sizing the frame", err))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (Failed(frame->SetPixelFormat(&format), "setting the pixel format", err))
        return false;
    // SetPixelFormat writes back the format the encoder will really use. The rows are packed as
    // BGR triples, so any other answer would make it misread them.
    if (format != GUID_WICPixelFormat24bppBGR) {
        err = "the PNG encoder does not take 24-bit pixels";
        return false;
    }
    if (Failed(frame->WritePixels(FHeight, stride, static_cast<UINT>(rgb.size()), rgb.data()),
            "writing the pixels", err))
        return false;
    if (Failed(frame->Commit(), "finishing the frame", err))
        return false;
    return !Failed(encoder->Commit(), "finishing the file", err);
}
