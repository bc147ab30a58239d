// The settings dialog, shown by the control component for /c. Its controls are tied
// to the main data module's values by the form resource; the code here runs the live
// audio picture, lists the figures that will perform and picks the figure folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/FigurePage.h"
#include "audio/Listening.h"
#include "audio/WaveView.h"
#include "figures/Catalogue.h"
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
    TFormField<TFigureList> lbFound{this, L"lbFound"};
    TFormField<TFigurePreview> pvFigure{this, L"pvFigure"};
    TFormField<TButton> bAdd{this, L"bAdd"};
    TFormField<TButton> bEdit{this, L"bEdit"};
    TFormField<TLabel> lFiguresNote{this, L"lFiguresNote"};
    TFormField<TButton> bBrowse{this, L"bBrowse"};
    TFormField<TLabel> Label3{this, L"Label3"};
    TFormField<TLabel> Label4{this, L"Label4"};
    TFormField<TLabel> Label5{this, L"Label5"};
    TFormField<TScrValueController> ScrValueController1{this, L"ScrValueController1"};

    // Lists the figures of the current folder, each ticked unless left out, and selects
    // the rows of the given sources (the first row when none). Left-out files the
    // folder no longer holds are forgotten.
    void FillFigureList(const std::vector<std::string>& Select = {});
    // Leaves a row's figure out, or brings it back; the last one performing stays.
    void ToggleFigure(int Index);
    // Reads each file as a figure; those that load are copied into the figure folder
    // (made first when none is set), the others refused with the reader's message.
    void AddFigureFiles(const std::vector<String>& Paths);
    // The system's file dialog for figure files, several at once.
    void bAddClick(TObject* Sender);
    // The focused row's file in figview's live window.
    void bEditClick(TObject* Sender);
    void lbFoundDblClick(TObject* Sender);
    // The listening source changed: the recorder and the Audio page's help follow it.
    void AudioSourceChange(TObject* Sender);
    // The Audio page's help for the chosen source.
    void ShowAudioHelp();
    // The catalogue the list shows, row by row.
    const std::vector<body::TPre>& FigureRows() const { return FRows; }
    // Where "Edit..." finds figview: beside this program, else in the folder the
    // installer recorded; empty when neither holds it.
    static String FindFigview();
    // How the dialog asks and tells (MessageBoxW on the dialog); tests answer instead.
    static std::function<int(HWND Owner, const String& Text, UINT Flags)> gAsk;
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
    // The figure of the focused row in the preview, and the buttons that act on it.
    void FigureRowChanged();
    // The figure folder, made when it does not exist yet; when none is set, "Kelvarin
    // figures" in the user's Documents is made and chosen. Empty, and Error said, when
    // no folder can be had.
    String FigureFolderForAdding(String& Error);
    int Ask(const String& Text, UINT Flags);

    std::vector<body::TPre> FRows;
    String FFigview;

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
