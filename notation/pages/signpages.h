// The inspector pages of the signs that govern a staff or the score from a
// point in time on: the clef (PCctClef), the key signature (PCctKey) and the
// meter (PCctMeter).
//
// Unlike the other pages they read and write the elements themselves, not
// their display data: every selected element is read and every one gets its
// edit item, of kind -1 (the element changed). The clef page also moves a clef
// whose time changed into the measure of its track that holds the new time.
// Field states as every page's (fieldstates.h). The clef and meter pages
// share PCctSignPage: the time edit and the group of sample buttons.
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

// What the clef and meter pages share: the sign's time in a time edit (bar,
// beat, tick; indeterminate when the signs' times differ) and a group of
// music buttons of which at most one is pressed, each a field of its own.
// Filling merges every selected element (MergeSign for what is the page's
// own) and presses the button of their common value without marking a field
// changed; a press of the user's marks the button field changed.
class PCctSignPage : public MCInspectorPage {
    DECLARE_DYNAMIC(PCctSignPage)
public:
    // Resets the fields, then merges the time and MergeSign of every element.
    void UpdatePage() override;

    const MCTime& GetTime() const { return m_time; }
    const CFieldStates& GetFieldStates() const { return m_states; }

protected:
    enum Field { FIELD_TIME = 0, FIELD_BUTTON = 1, kFields = 2 };

    // The page on template `nIDTemplate`: its time edit `timeId`, its
    // buttons `firstButtonId` and the `buttonCount` - 1 ids after it.
    PCctSignPage(UINT nIDTemplate, int timeId, int firstButtonId, int buttonCount);

    // Takes over the time edit, showing bar, beat and tick.
    void InitTimeEdit();
    // Takes over button `index` showing `sample`: the button holds it from
    // here on; one it refuses goes.
    void InitButton(int index, ECBase* sample);
    // Merges one element's own value into the button field; nothing here.
    virtual void MergeSign(ECBase* event);

    // Presses button `index` and releases the others; unless the page is
    // filling, the button field is changed and the page modified.
    void PressButton(int index);
    // Shows m_nButton: its button pressed, or every button released when
    // none (mixed). The page is filling meanwhile.
    void ShowButtons();
    MCMusicButton& GetButton(int index) { return m_buttons[static_cast<size_t>(index)]; }
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }

    // The time edit's changes mark the time changed (unless filling).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A button of the group pressed by the user.
    afx_msg void OnSignButton(UINT id);

    MCTime m_time;
    int m_nButton = -1;             // the pressed button; -1 none (mixed)
    CFieldStates m_states;
    bool m_bFilling = false;        // the page sets its own controls
    MCTimeEdit m_timeEdit;

private:
    int m_nTimeId;
    int m_nFirstButtonId;
    std::vector<MCMusicButton> m_buttons;
};

class PCctClef : public PCctSignPage {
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
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int GetClefIndex() const { return m_nButton; }

protected:
    void MergeSign(ECBase* event) override;
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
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

class PCctMeter : public PCctSignPage {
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

    int GetMeterIndex() const { return m_nButton; }
    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    const std::vector<BYTE>& GetNumerators() const { return m_numerators; }
    const std::vector<BYTE>& GetDenominators() const { return m_denominators; }

protected:
    void MergeSign(ECBase* event) override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChangeCustomMeter();
    DECLARE_MESSAGE_MAP()

    int m_nNumerator = 0;
    int m_nDenominator = 0;
    std::vector<BYTE> m_numerators;    // the meter of type 6
    std::vector<BYTE> m_denominators;
};
