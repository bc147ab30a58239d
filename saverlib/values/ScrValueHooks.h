// Installs the library hooks through which the saver core loads and saves
// every value of a component and reads the system settings.
#pragma once

class TComponent;

// Loads (or saves) each direct component of Owner that is a value, in index order.
void ScrLoadValuesOfOwner(TComponent* Owner);
void ScrSaveValuesOfOwner(TComponent* Owner);
// Sets the hooks; done at start-up by this unit itself, callable again
// (by tests that cleared them).
void ScrInstallValueHooks();
