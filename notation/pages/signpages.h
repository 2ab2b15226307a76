// The inspector pages of the signs that govern a staff or the score from a
// point in time on: the clef (PCctClef), the key signature (PCctKey) and the
// meter (PCctMeter).
//
// Unlike the other pages they read and write the elements themselves, not
// their display data: every selected element is read and every one gets its
// edit item, of kind -1 (the element changed). The clef page also moves a clef
// whose time changed into the measure of its track that holds the new time.
// Field states as every page's (fieldstates.h).
//
// The meter page is complete but no record names it: meters get only the
// general page.
//
// User-interface thread only.
#pragma once

#include "interface/controls/timeedit.h"
#include "interface/document/musicpage.h"
#include "interface/document/pagebases.h"
#include "model/time.h"
#include "notation/pages/fieldstates.h"

#include <string>
#include <vector>

class ECClef;

class PCctClef : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctClef)
public:
    enum { IDD = 13725 };
    static constexpr int kButtons = 9;   // 13726 + index

    PCctClef();

    // The clef type of button `index` (-1 for an index outside 0-8).
    static int TypeOfButton(int index);
    // The button showing clef `type`; 0 (the treble clef) for a type no
    // button shows.
    static int ButtonOfType(int type);

    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    const MCTime& GetTime() const { return m_time; }
    int GetClefIndex() const { return m_nClefIndex; }
    const CFieldStates& GetFieldStates() const { return m_states; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnClefChange(UINT id);
    DECLARE_MESSAGE_MAP()

    enum Field { FIELD_TIME = 0, FIELD_CLEF = 1, kFields = 2 };

    MCTime m_time;
    int m_nClefIndex = -1;          // -1: none pressed (mixed)
    CFieldStates m_states;
    bool m_bFilling = false;        // the page presses its own buttons
    MCTimeEdit m_timeEdit;
    MCMusicButton m_buttons[kButtons];
};

class PCctKey : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctKey)
public:
    enum { IDD = 13780 };

    PCctKey();

    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    // Shows the page's key in the sample and selects it in the four lists;
    // a mixed count hides the sample and clears the lists.
    void UpdateKeySig();

    int GetCount() const { return m_nCount; }
    int GetMode() const { return m_nMode; }
    const CFieldStates& GetFieldStates() const { return m_states; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMajor();
    afx_msg void OnMinor();
    afx_msg void OnSharps();
    afx_msg void OnFlats();
    DECLARE_MESSAGE_MAP()

    enum Field { FIELD_COUNT = 0, FIELD_MODE = 1, kFields = 2 };

    // The count a key list's index names (index for sharps, 7 - index for
    // flats), and the index of a count.
    static int CountOfKeyIndex(int index);
    static int KeyIndexOfCount(int count);
    // Chooses a key from a list: count (and mode, when `mode` is 0 or 1).
    void ChooseKey(int count, int mode);

    int m_nCount = 0;     // sharps positive, flats negative
    int m_nMode = 0;      // 0 major, 1 minor; -1 mixed
    CFieldStates m_states;
    MCMusicButton m_sample;
};

class PCctMeter : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctMeter)
public:
    enum { IDD = 13795 };
    static constexpr int kButtons = 7;       // 13796 + index
    static constexpr int kCustomIndex = 6;   // the typed meter

    PCctMeter();

    // One number as "%d"; an array as its numbers joined by "+" (empty for
    // an empty array).
    static void MeterToString(BYTE value, std::string& text);
    static void MeterToString(const std::vector<BYTE>& values, std::string& text);
    // The numbers of `text` split at any run of " ,+:;", each read as a
    // decimal (leading digits; none gives 0) cut to a byte; their count.
    static int ParseStringForMeters(const std::string& text, std::vector<BYTE>& values);

    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    const MCTime& GetTime() const { return m_time; }
    int GetMeterIndex() const { return m_nMeterIndex; }
    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    const std::vector<BYTE>& GetNumerators() const { return m_numerators; }
    const std::vector<BYTE>& GetDenominators() const { return m_denominators; }
    const CFieldStates& GetFieldStates() const { return m_states; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnChangeMeter(UINT id);
    afx_msg void OnChangeCustomMeter();
    DECLARE_MESSAGE_MAP()

    enum Field { FIELD_TIME = 0, FIELD_METER = 1, kFields = 2 };

    MCTime m_time;
    int m_nMeterIndex = -1;     // -1: none pressed (mixed)
    int m_nNumerator = 0;
    int m_nDenominator = 0;
    std::vector<BYTE> m_numerators;    // the meter of type 6
    std::vector<BYTE> m_denominators;
    CFieldStates m_states;
    bool m_bFilling = false;
    MCTimeEdit m_timeEdit;
    MCMusicButton m_buttons[kButtons];
};
