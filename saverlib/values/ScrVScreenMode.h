// Screen-mode values: a choice among the display's modes, remembered by the
// dimensions that were wanted, so that a stored mode maps onto the nearest mode
// of whatever display is there. Stored as text: "normal", "default",
// width "x" height, or width "x" height "x" depth.
#pragma once

#include "saverlib/values/ScrValue.h"

#include <vector>

struct TScrScreenMode {
    int Width;
    int Height;
    int Bpp; // -1: any depth
    bool operator==(const TScrScreenMode&) const = default;
};

class TScrVScreenMode : public TScrValue {
    KV_CLASS(TScrVScreenMode, TScrValue)
public:
    explicit TScrVScreenMode(TComponent* AOwner);

    // The list, built on first use: the "normal" entry (-1, -1, -1) first, then
    // the display's modes by width, height and depth.
    const std::vector<TScrScreenMode>& GetModeList();
    void DiscardModeList();
    int GetCount();
    TScrScreenMode GetModes(int Index);

    int GetIndex();
    // The wanted dimensions become mode Index's.
    void SetIndex(int Index);
    // Stores the index only; raises vnChange when it differs.
    void SetIndexLightly(int Index);
    void SetDimensions(int Width, int Height, int Bpp);
    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetBpp(int Value);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Bpp() const { return FBpp; }

    // The entry nearest to the dimensions; -1 stands for the current screen's.
    int IndexFromDimensions(int Width, int Height, int Bpp);
    String StringFromIndex(int Index);
    String GetCaption() { return StringFromIndex(GetIndex()); }

    int DefWidth() const { return FDefWidth; }
    int DefHeight() const { return FDefHeight; }
    int DefBpp() const { return FDefBpp; }
    void SetDefWidth(int Value) { FDefWidth = Value; }
    void SetDefHeight(int Value) { FDefHeight = Value; }
    void SetDefBpp(int Value) { FDefBpp = Value; }
    bool IgnoreBpp() const { return FIgnoreBpp; }
    bool For3dfx() const { return FFor3dfx; }
    void SetIgnoreBpp(bool Value);
    void SetFor3dfx(bool Value);

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

protected:
    // The display's mode number Index; false past the last.
    virtual bool EnumMode(int Index, TScrScreenMode& Mode);
    // The current screen's size and depth.
    virtual TScrScreenMode CurrentScreen();

private:
    void OptionsChanged();
    std::vector<TScrScreenMode> FModes;
    bool FModesBuilt = false;
    int FIndex = -1;
    int FWidth = -1;
    int FHeight = -1;
    int FBpp = -1;
    int FDefWidth = -1;
    int FDefHeight = -1;
    int FDefBpp = -1;
    bool FIgnoreBpp = true;
    bool FFor3dfx = false;
};
