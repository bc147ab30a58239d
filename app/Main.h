// The program's main data module: the saver control component and, as they arrive,
// the program's setting values. Created first and alive for the whole run.
#pragma once

#include "framework/Form.h"
#include "saverlib/core/ScrControl.h"

class TMainForm : public TDataModule {
    KV_CLASS(TMainForm, TDataModule)
public:
    explicit TMainForm(TComponent* AOwner);

    TFormField<TScrControl> ScrControl{this, L"ScrControl"};
};

extern TMainForm* MainForm;

// Set by whatever initialised COM during the run, so that the entry function
// uninitialises it once at the end.
extern bool gComInitialised;
