// Reading form resources (the format is described in FormResources.md).
#pragma once

#include "framework/Component.h"

#include <windows.h>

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

// Loads a parsed resource into Root (whose class must be the resource's
// root class or a descendant): constructs every component with its owner,
// assigns properties in resource order, resolves references once the whole
// module has loaded, then calls Loaded on every component (the root last).
// Any failure raises EReadError naming Resource, the line and the property.
void ReadComponent(TComponent* Root, TClass RootClass, const TResObject& Object, const String& Resource);
void ReadComponentText(TComponent* Root, TClass RootClass, const String& Text, const String& Resource);

// The text of the RCDATA resource Name in the program's module (or Module), UTF-8
// decoded; false when there is none.
bool FindFormResource(const String& Name, String& Text, HINSTANCE Module = nullptr);

// Loaded forms and data modules, found by Name for references such as
// "MainForm.Corners".
void RegisterModule(TComponent* Root);
void UnregisterModule(TComponent* Root);
TComponent* FindModule(const String& Name);
