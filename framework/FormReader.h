// Building components from parsed form resources, and finding loaded modules.
#pragma once

#include "framework/Component.h"
#include "framework/FormParser.h"

#include <windows.h>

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
