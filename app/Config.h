// The settings dialog, shown by the control component for /c. Its controls are tied
// to the main data module's values by the form resource; the code here runs the live
// audio picture, lists the figures that will perform and picks the figure folder.
#pragma once

#include <windows.h>

#include "audio/LoopbackCapture.h"
#include "audio/Recorder.h"
#include "audio/WaveView.h"
#include "framework/ComControls.h"
#include "framework/ListControls.h"
#include "framework/StdControls.h"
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
    TFormField<TLoopbackCapture> Playback1{this, L"Playback1"};
    TFormField<TRecorder> Recorder1{this, L"Recorder1"};
    TFormField<TListBox> lbFound{this, L"lbFound"};
    TFormField<TButton> bBrowse{this, L"bBrowse"};
    TFormField<TScrValueController> ScrValueController1{this, L"ScrValueController1"};

    // Lists the titles of the figures the saver will show for the current folder.
    void FillFigureList();
    // Records while listening is on, from the chosen source, so the wave view shows the
    // signal; a device that cannot record leaves the dialog usable and says so in the
    // wave view. Runs when the listening switch or the choice of source changes.
    void ScrValueController1Change(TObject* Sender);
    // The shell's folder browser; a chosen folder becomes the figure folder.
    void bBrowseClick(TObject* Sender);
    static int CALLBACK BrowseCallback(HWND Window, UINT Message, LPARAM LParam, LPARAM Data);

    // Whether the recorder failed to start when last asked to; the view then says so.
    bool RecorderFailed() const { return FRecorderFailed; }
    // The source the wave view shows; null while none runs.
    TCaptureSource* RunningSource() const { return FSource; }

    void WndProc(TMessage& Message) override;

    // The settings the dialog's code reads and writes.
    String FigureFolder();
    void SetFigureFolder(const String& Folder);
    bool Listening();
    // Whether what the computer plays is the chosen source.
    bool HearPlayback();

private:
    // Starts the playback capture; false, traced, when it cannot run.
    bool StartPlayback();
    void StartRecorder();
    void StopRecorder();
    // An edit holding invalid text on a page not shown brings its page to the front
    // and takes the focus.
    void ShowInvalidEdit();

    bool FRecorderFailed = false;
    TCaptureSource* FSource = nullptr;
    // The choice FSource was started for.
    bool FStartedForPlayback = false;
};
