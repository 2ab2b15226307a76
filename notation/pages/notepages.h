// The inspector pages of the rhythmic elements: notes, grace notes and
// tuplets. Each reads its selection into one member and one field state per
// field (fieldstates.h) in UpdatePage and writes back only the fields the user
// changed, one edit item per element, in UpdateEvent.
//
// PCctNote ("Appearance", 13568): a note's voice (list 13570, items "1" to
// "8", item "1" being voice 0), its notehead (eight sample notes on music
// buttons 13573-13580), its stem direction (two samples, 13581 up and 13582
// down) and its stem height (spin edit 13572, 0..255). Buttons index the
// notehead styles by the table of NoteheadStyleOfIndex; a stem button stands
// for a direction and a side together, so a note whose pair matches neither
// presses neither. A changed voice keeps the note's track and is announced by
// an item of kind 103 before the kind-2 item every note gets.
//
// PCctGraceNote ("Appearance", 14144): the note page with the voice list
// disabled, plus the grace note's slash (14145) and slur (14146) check
// boxes, 2 standing for mixed; both are written on every apply unless mixed.
//
// PCctTuple ("Appearance", 13890): where the tuplet's number sits (radios
// 13891 above, 13892 below), whether its bracket (13894) and its ratio figure
// (13893) are drawn, and a sample tuplet (music button 13895) rebuilt from
// the page's values; the sample hides while a ratio term is 0 (or mixed).
// The ratio itself is shown, never written.
//
// Ownership: the sample elements belong to their buttons. The events and the
// document are the inspector's (borrowed). User-interface thread only.
#pragma once

#include "interface/controls/spinedit.h"
#include "interface/document/musicpage.h"
#include "interface/document/pagebases.h"
#include "notation/pages/fieldstates.h"

// The pages' dialogs and controls.
enum : UINT {
    IDD_CCT_NOTE = 13568,
    IDC_NOTE_VOICE = 13570,
    IDC_NOTE_STEMHEIGHT = 13572,
    IDC_NOTE_HEAD_FIRST = 13573,   // 13573-13580, one per notehead
    IDC_NOTE_HEAD_LAST = 13580,
    IDC_NOTE_STEM_UP = 13581,
    IDC_NOTE_STEM_DOWN = 13582,

    IDD_CCT_GRACENOTE = 14144,
    IDC_GRACE_SLASH = 14145,
    IDC_GRACE_SLUR = 14146,

    IDD_CCT_TUPLE = 13890,
    IDC_TUPLE_ABOVE = 13891,
    IDC_TUPLE_BELOW = 13892,
    IDC_TUPLE_RATIO = 13893,
    IDC_TUPLE_BRACKET = 13894,
    IDC_TUPLE_SAMPLE = 13895,
};

class PCctNote : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctNote)
public:
    enum { IDD = IDD_CCT_NOTE };
    // The fields, in the order of their state bits.
    enum Field { FIELD_VOICE = 0, FIELD_NOTEHEAD = 1, FIELD_STEMDIR = 2, FIELD_STEMHEIGHT = 3 };
    static constexpr int kHeadCount = 8;
    static constexpr int kStemCount = 2;

    PCctNote();

    // The notehead style a button index writes, and the index showing a
    // style (0, "Normal", for a style the buttons do not have).
    static BYTE NoteheadStyleOfIndex(int index);
    static int IndexOfNoteheadStyle(BYTE style);

    // The eight notehead samples and the two stem samples on their buttons,
    // the height field's range. TRUE.
    BOOL InitPage() override;
    // Merges the elements that have display data (see above).
    void UpdatePage() override;
    // Writes the changed fields (display data made when missing).
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    const CFieldStates& GetFieldStates() const { return m_states; }

    int m_nVoice = 0;        // list index; -1 none (mixed)
    int m_nNotehead = 0;     // button index; -1 none
    int m_nStemDir = 0;      // button index; -1 none
    int m_nStemHeight = 0;   // the first element's when mixed

protected:
    explicit PCctNote(UINT nIDTemplate);

    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeVoice();
    afx_msg void OnChangeStemHeight();
    afx_msg void OnChangeHead(UINT id);
    afx_msg void OnChangeStemDir(UINT id);
    DECLARE_MESSAGE_MAP()

    CFieldStates m_states;
    BOOL m_bFilling = FALSE;   // the page presses its own buttons
    MCMusicButton m_heads[kHeadCount];
    MCMusicButton m_stems[kStemCount];
    MCSpinEdit m_stemHeight;
};

class PCctGraceNote : public PCctNote {
    DECLARE_DYNCREATE(PCctGraceNote)
public:
    enum { IDD = IDD_CCT_GRACENOTE };
    // The value of a check member whose elements disagree.
    static constexpr int kMixed = 2;

    PCctGraceNote();

    // The note page's, then the voice list disabled.
    BOOL InitPage() override;
    // The note page's fields, then slash and slur.
    void UpdatePage() override;
    // The note page's writing, then slash and slur unless mixed.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int m_nSlash = 1;   // 0, 1 or kMixed
    int m_nSlur = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()
};

class PCctTuple : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctTuple)
public:
    enum { IDD = IDD_CCT_TUPLE };
    enum Field { FIELD_LOCATION = 0, FIELD_RATIO = 1, FIELD_BRACKET = 2, FIELD_FIGURE = 3 };

    PCctTuple();

    // The sample tuplet (3 in the time of 2) on its button. TRUE.
    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    // Builds the sample again from the page's values; hides it while a
    // ratio term is 0 or mixed.
    void UpdateTuplet();

    const CFieldStates& GetFieldStates() const { return m_states; }
    MCMusicButton& GetSample() { return m_sample; }

    int m_nLocation = -1;   // radio index: 0 above, 1 below; -1 none
    int m_nIrregular = 0;   // the ratio's terms (-1 both when mixed)
    int m_nNormal = 0;
    int m_nBracket = 0;     // check state: ticked draws the bracket
    int m_nFigure = 0;      // check state: ticked draws the ratio

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangePosition();
    afx_msg void OnChangeRatio();
    afx_msg void OnChangeBracket();
    DECLARE_MESSAGE_MAP()

    CFieldStates m_states;
    MCMusicButton m_sample;
};
