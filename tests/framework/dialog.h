// The test dialog and controls that record the messages reflected to them.
#pragma once

#include "framework/Framework.h"

#include <vector>

// Records every message its WndProc sees (number, first parameter).
template <class Base> class TRecording : public Base {
public:
    using Base::Base;
    struct Seen {
        UINT Msg;
        WPARAM WParam;
    };
    std::vector<Seen> Log;
    // The entry is added before the base class handles the message, so messages sent from inside
    // that handling come after it in Log, and a handler that throws still leaves its entry.
    void WndProc(TMessage& Message) override
    {
        Log.push_back({Message.Msg, Message.WParam});
        Base::WndProc(Message);
    }
    // A negative code counts each entry with this message number. Otherwise the high word of
    // WParam must match too, which is where WM_COMMAND carries its notification code: WParam
    // 0x03000005 matches code 0x0300. Zero is a real filter value, so the default has to be
    // negative.
    int CountOf(UINT msg, int code = -1) const
    {
        int n = 0;
        for (const auto& s : Log)
            if (s.Msg == msg && (code < 0 || HIWORD(s.WParam) == code))
                ++n;
        return n;
    }
};

class TProbeEdit : public TRecording<TCustomEdit> {
    KV_CLASS(TProbeEdit, TCustomEdit)
public:
    using TRecording::TRecording;
};

class TProbeListBox : public TRecording<TCustomListBox> {
    KV_CLASS(TProbeListBox, TCustomListBox)
public:
    using TRecording::TRecording;
};

class TProbeComboBox : public TRecording<TCustomComboBox> {
    KV_CLASS(TProbeComboBox, TCustomComboBox)
public:
    using TRecording::TRecording;
};

class TProbeTrackBar : public TRecording<TTrackBar> {
    KV_CLASS(TProbeTrackBar, TTrackBar)
public:
    using TRecording::TRecording;
};

class TDialogForm : public TRecording<TForm> {
    KV_CLASS(TDialogForm, TForm)
public:
    explicit TDialogForm(TComponent* AOwner) : TRecording(AOwner) { }
    // Fields are constructed in the order declared, after the TRecording base, so Log already
    // exists while they are set up. The order says nothing about nesting: Combo stands before
    // Group, yet its parent is Group.
    TFormField<TProbeEdit> Edit1{this, L"Edit1"};
    TFormField<TProbeListBox> List1{this, L"List1"};
    TFormField<TProbeComboBox> Combo{this, L"Combo"};
    TFormField<TProbeTrackBar> Track{this, L"Track"};
    TFormField<TGroupBox> Group{this, L"Group"};
    TFormField<TPageControl> Pages{this, L"Pages"};
    TFormField<TButton> btnOk{this, L"btnOk"};
    TFormField<TButton> btnCancel{this, L"btnCancel"};
};

class TFitForm : public TForm {
    KV_CLASS(TFitForm, TForm)
public:
    explicit TFitForm(TComponent* AOwner) : TForm(AOwner) { }
    TFormField<TLabel> lblNarrow{this, L"lblNarrow"};
    TFormField<TEdit> edRight{this, L"edRight"};
    TFormField<TLabel> lblWrap{this, L"lblWrap"};
    TFormField<TLabel> lblBeside{this, L"lblBeside"};
    TFormField<TCheckBox> chkBelow{this, L"chkBelow"};
    TFormField<TGroupBox> grpBox{this, L"grpBox"};
    TFormField<TLabel> lblInGroup{this, L"lblInGroup"};
    TFormField<TButton> btnOk{this, L"btnOk"};
};

void RegisterDialogClasses();
