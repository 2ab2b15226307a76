// The inspector page of tempo marks (ECTempo).
//
// PCctTempo is an empty page holding three forms in the rectangle of its
// placeholder 13951 and showing the one the whole selection needs
// (GetFormIndex): PCctTempoMarking for the marks with a beat (every type
// but those below), PCctTempoChange for the timed changes "accel.", "rall."
// and "rit." (21 to 23), PCctTempoPlacement for the pauses (24, 25 "G.P.",
// 26 "L.P.", 29). A selection needing two different forms shows none.
//
// The forms' fields, in their state bits' order: the placement (above or
// below the staff; every form), the text (marking and change forms) and the
// beat in quarter notes (marking form: its five note buttons and the dot;
// 0 no beat shown). Each form keeps its own field states (fieldstates.h)
// and marks its page modified when the user changes one; applying writes
// the shown form's changed fields into each element with a kind-2 item.
// A new beat keeps the tempo's number per minute in the new unit; no beat
// switches the mark's beat-equals off and makes a plain tempo (type 1) a
// tempo of type 0.
//
// Ownership as every form page's (formpage.h).
// User-interface thread only.
#pragma once

#include "interface/document/musicpage.h"
#include "interface/document/pagebases.h"
#include "notation/pages/fieldstates.h"
#include "notation/pages/formpage.h"

#include <array>
#include <memory>
#include <string>

class DCctTempo;
class ECTempo;

enum : UINT {
    IDD_TEMPO = 13950,
    IDC_TEMPO_PLACEHOLDER = 13951,   // where the forms go
    IDC_TEMPO_ABOVE = 13955,
    IDC_TEMPO_BELOW = 13956,
    IDC_TEMPO_TEXT = 13957,
    IDD_TEMPO_MARKING = 13960,
    IDC_TEMPO_WHOLE = 13962,
    IDC_TEMPO_HALF = 13963,
    IDC_TEMPO_QUARTER = 13964,
    IDC_TEMPO_EIGHTH = 13965,
    IDC_TEMPO_SIXTEENTH = 13966,
    IDC_TEMPO_DOT = 13967,
    IDD_TEMPO_CHANGE = 13970,
    IDD_TEMPO_PLACEMENT = 13980,
};

// What the three forms share: the placement field and, in the forms that
// have it, the text field.
class PCctTempoForm : public MCInspectorForm {
    DECLARE_DYNAMIC(PCctTempoForm)
public:
    enum Field { FIELD_PLACEMENT = 0, FIELD_TEXT = 1, FIELD_BEAT = 2 };
    enum Placement { PLACEMENT_ABOVE = 0, PLACEMENT_BELOW = 1 };

    // Merges the placement (and text) of every element with display data.
    void UpdatePage() override;
    // Into an element with display data: the placement and text changed,
    // then WriteMore; one kind-2 item. An element without is left alone.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int m_nPlacement = PLACEMENT_ABOVE;   // radio index; the form's marker when mixed
    std::string m_strText;                // empty when mixed
    CFieldStates m_states;

protected:
    // `fields`: how many of placement, text and beat the form has;
    // `placementMixed`: what a mixed placement shows (no radio either way).
    PCctTempoForm(UINT nIDTemplate, MCInspectorPage* page, int fields, int placementMixed);

    // Merges the fields after the text of one element; nothing here.
    virtual void MergeMore(ECTempo& tempo, DCctTempo& display);
    // Writes the fields after the text into one element; nothing here.
    virtual void WriteMore(ECTempo& tempo, DCctTempo& display);
    // The radio pair, and the text edit when the form has one.
    void DoDataExchange(CDataExchange* pDX) override;
    // A changed placement into `display`; a changed text into `tempo`.
    void WritePlacement(DCctTempo& display) const;
    void WriteText(ECTempo& tempo) const;
    // The field's state FIELD_CHANGED and the page modified.
    void MarkChanged(Field field);

    afx_msg void OnChangePlacement();
    afx_msg void OnChangeText();
    DECLARE_MESSAGE_MAP()

    int m_nFields;
    int m_nPlacementMixed;
};

// The marks with a beat: placement, text, beat.
class PCctTempoMarking : public PCctTempoForm {
    DECLARE_DYNAMIC(PCctTempoMarking)
public:
    static constexpr int kBeatButtons = 5;   // whole to sixteenth, then the dot

    // Placement mixed shows 2; no beat; six music buttons, no windows yet.
    explicit PCctTempoMarking(MCInspectorPage* page);

    // The beat of button `index` (0 the whole note) in quarter notes.
    static float GetBeatValue(int index);

    // The base; each beat button bound to a note of its value, the dot's to
    // a dot. 0 when a button cannot be taken over.
    BOOL InitPage() override;
    MCMusicButton& GetButton(int index) { return m_buttons[static_cast<size_t>(index)]; }

    float m_fBeat = -1.0f;   // quarter notes; 0 none, -1 mixed
    BOOL m_bFilling = FALSE;  // the buttons are being set from m_fBeat

protected:
    void MergeMore(ECTempo& tempo, DCctTempo& display) override;
    // The beat written as changed: a new beat keeps the number a minute.
    void WriteMore(ECTempo& tempo, DCctTempo& display) override;
    // The base's, then the buttons: saving reads the beat from them,
    // loading presses the beat's note and dot.
    void DoDataExchange(CDataExchange* pDX) override;

    // A beat button toggles and releases the other beats and the dot; the
    // dot toggles alone.
    afx_msg void OnBeat(UINT id);
    DECLARE_MESSAGE_MAP()

    std::array<MCMusicButton, kBeatButtons + 1> m_buttons;
};

// The timed changes: placement and text.
class PCctTempoChange : public PCctTempoForm {
    DECLARE_DYNAMIC(PCctTempoChange)
public:
    explicit PCctTempoChange(MCInspectorPage* page);
};

// The pauses: placement only.
class PCctTempoPlacement : public PCctTempoForm {
    DECLARE_DYNAMIC(PCctTempoPlacement)
public:
    explicit PCctTempoPlacement(MCInspectorPage* page);

    // Makes display data for an element without, then the placement; one
    // kind-2 item.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;
};

class PCctTempo : public PCctFormPage {
    DECLARE_DYNCREATE(PCctTempo)
public:
    enum Form { FORM_MARKING = 0, FORM_CHANGE = 1, FORM_PLACEMENT = 2, FORM_COUNT = 3 };

    // The page on its template, with its three forms (no windows yet).
    PCctTempo();

    // The form a tempo type is edited in.
    static int GetFormIndex(int type);

    PCctTempoForm* GetForm(int index) const { return static_cast<PCctTempoForm*>(PCctFormPage::GetForm(index)); }

protected:
    int FormOf(ECBase* event) const override;
};
