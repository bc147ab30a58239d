// Parsing form resources into a tree of objects and properties (the format is
// described in FormResources.md).
#pragma once

#include "framework/Events.h"

#include <vector>

struct TResValue {
    enum TKind { rvInteger, rvReal, rvString, rvIdent, rvSet, rvList, rvCollection };
    struct TItem;
    TKind Kind = rvInteger;
    int Line = 0;
    long long Int = 0;
    double Real = 0;
    String Text;                 // rvString, rvIdent (may hold dots: Module.Component)
    std::vector<String> Items;   // rvSet: member names; rvList: strings
    std::vector<TItem> Elements; // rvCollection
};

struct TResProperty {
    String Path; // Name or Object.Name...
    int Line = 0;
    TResValue Value;
};

struct TResValue::TItem {
    int Line = 0;
    std::vector<TResProperty> Properties;
};

struct TResObject {
    String Name;
    String ClassName;
    int Line = 0;
    std::vector<TResProperty> Properties;
    std::vector<TResObject> Children;
};

// Parses a form resource's text; raises EReadError naming Resource and the line.
TResObject ParseFormResource(const String& Text, const String& Resource);
