// The framework's own classes in the class registry, so that form resources
// can name them.
#pragma once

// Registers them; TApplication::Initialize does this once for the program.
void RegisterStandardClasses();
