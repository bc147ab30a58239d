// The settings dialog, shown by the control component for /c. Its controls are tied
// to the main data module's values by the form resource; the code here runs the live
// audio picture, lists the figures that will perform and picks the figure folder.
#pragma once

#include <windows.h>

#include "audio/Listening.h"
#include "audio/WaveView.h"
#include "framework/ComControls.h"
#include "framework/ListControls.h"
#include "framework/StdControls.h"
#include "framework/Timer.h"
#include "saverlib/core/ScrForms.h"
#include "saverlib/values/ScrValue.h"

class TConfigForm : public TScrDialog {
    KV_CLASS(TConfigForm, TScrDialog)
public:
    explicit TConfigForm(TComponent* AOwner);
    ~TConfigForm() override;

    TFormField<TButton> btnOk{this, L"btnOk"};
    TFormField<TButton> btnCancel{this, L"btnCancel"};
    TFormField<TPageControl> PageControl{this, L"PageControl"};
    TFormField<TTabSheet> tsGeneral{this, L"tsGeneral"};
    TFormField<TTabSheet> tsOptions{this, L"tsOptions"};
    TFormField<TTabSheet> tsSticks{this, L"tsSticks"};
    TFormField<TWaveView> WaveView1{this, L"WaveView1"};
    TFormField<TListBox> lbFound{this, L"lbFound"};
    TFormField<TButton> bBrowse{this, L"bBrowse"};
    TFormField<TScrValueController> ScrValueController1{this, L"ScrValueController1"};

    // Lists the titles of the figures the saver will show for the current folder.
    void FillFigureList();
    // Records while listening is on, from the chosen source, so the wave view shows the
    // signal; a device that cannot record leaves the dialog usable and says so in the
    // wave view, until it records again. Runs when the listening switch or the choice
    // of source changes.
    void ScrValueController1Change(TObject* Sender);
    // The shell's folder browser; a chosen folder becomes the figure folder.
    void bBrowseClick(TObject* Sender);
    static int CALLBACK BrowseCallback(HWND Window, UINT Message, LPARAM LParam, LPARAM Data);

    // Whether no source records now (none could start, or the one that ran was lost);
    // the view then says so.
    bool RecorderFailed() const { return FRecorderFailed; }
    // The source the wave view shows; null while none runs.
    TCaptureSource* RunningSource() const { return FListening ? FListening->Source() : nullptr; }

    void WndProc(TMessage& Message) override;

    // The settings the dialog's code reads and writes.
    String FigureFolder();
    void SetFigureFolder(const String& Folder);
    bool Listening();
    // Whether what the computer plays is the chosen source.
    bool HearPlayback();

private:
    void StartRecorder();
    void StopRecorder();
    // An edit holding invalid text on a page not shown brings its page to the front
    // and takes the focus.
    void ShowInvalidEdit();

    // The wave view follows the source that runs.
    void SourceChange(TObject* Sender);
    // Drains the running source, so the wave view draws what it recorded, and tries a
    // lost one again.
    void ListenTimer(TObject* Sender);
    void ShowFailure();

    // The same listening chain as the saver's, its sources opened off this thread.
    TListening* FListening = nullptr;
    TTimer* FListenTimer = nullptr;
    // A wave view tick is under way (framework/Reentry.h).
    bool FListenTicking = false;
    bool FListeningOn = false;
    bool FRecorderFailed = false;
    // The choice the running chain was started for.
    bool FStartedForPlayback = false;
};
