// The inspector pages of the markings: accents, accidentals, dynamics,
// slurs, ties, and the braces and brackets of staff groups. Each page is one
// or two radio groups, a group being one field (its index, -1 for none or
// mixed) merged from the selection and written back only when changed, one
// kind-2 edit item per element with display data (the brace page: every
// element, since it writes the element's own type byte).
//
// Index to value, per group (reading maps back):
//   accent      13871 "Above note" 0 -> 0, 13872 "Below note" 1 -> 1
//   accidental  13816 "Above note" 0 -> 1, 13817 "Before note" 1 -> 0
//   dynamic     13586 "Above staff" 0 -> 0, 13587 "Between staves" 1 -> 2,
//               13588 "Below staff" 2 -> 1
//   slur        13751/13752 direction 0/1, 13753/13754 line style 0/1
//   tie         13761/13762 direction 0/1, 13763/13764 line style 0/1
//   brace       13831 "Bracket" 0 -> 1, 13832 "Brace" 1 -> 0
// A value no radio stands for shows none selected.
//
// CMarkPage is what the six share: the groups' table, their exchange and
// handlers, the merge and the write; each page names its groups and how one
// element's values are read and written.
//
// The events and the document are the inspector's (borrowed).
// User-interface thread only.
#pragma once

#include "interface/document/pagebases.h"
#include "notation/pages/fieldstates.h"

#include <array>
#include <span>

// The pages' dialogs and radios.
enum : UINT {
    IDD_CCT_ACCENT = 13870,
    IDC_ACCENT_ABOVE = 13871,
    IDC_ACCENT_BELOW = 13872,

    IDD_CCT_ACCIDENTAL = 13815,
    IDC_ACCIDENTAL_ABOVE = 13816,
    IDC_ACCIDENTAL_BEFORE = 13817,

    IDD_CCT_DYNAMIC = 13584,
    IDC_DYNAMIC_ABOVE = 13586,
    IDC_DYNAMIC_BETWEEN = 13587,
    IDC_DYNAMIC_BELOW = 13588,

    IDD_CCT_SLUR = 13750,
    IDC_SLUR_ABOVE = 13751,
    IDC_SLUR_BELOW = 13752,
    IDC_SLUR_SOLID = 13753,
    IDC_SLUR_DASHED = 13754,

    IDD_CCT_TIE = 13760,
    IDC_TIE_ABOVE = 13761,
    IDC_TIE_BELOW = 13762,
    IDC_TIE_SOLID = 13763,
    IDC_TIE_DASHED = 13764,

    IDD_CCT_BRAC = 13830,
    IDC_BRAC_BRACKET = 13831,
    IDC_BRAC_BRACE = 13832,
};

class DCBase;

// One radio group: its radios' ids, first to last, and the value each
// index stands for.
struct MarkGroup {
    UINT firstId;
    UINT lastId;
    std::span<const int> values;   // values[index]
};

class CMarkPage : public MCInspectorPage {
    DECLARE_DYNAMIC(CMarkPage)
public:
    static constexpr int kMaxGroups = 2;

    // The index that stands for `value` in `group`; -1 when none does.
    static int IndexOfValue(const MarkGroup& group, int value);

    // Merges the elements that have display data, group by group.
    void UpdatePage() override;
    // With display data: the changed groups written, then a kind-2 item.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    const CFieldStates& GetFieldStates() const { return m_states; }
    int GetIndex(int group) const { return m_nIndex[static_cast<size_t>(group)]; }

protected:
    // A page of `groups` (static tables) with each group's index to start.
    CMarkPage(UINT nIDTemplate, std::span<const MarkGroup> groups, std::array<int, kMaxGroups> defaults);

    // The element value behind `group`; null display data never reaches these.
    virtual int ReadValue(ECBase* event, DCBase* data, int group) = 0;
    virtual void WriteValue(ECBase* event, DCBase* data, int group, int value) = 0;
    // Whether an element without display data is still read and written.
    virtual bool NeedsDisplayData() const { return true; }

    void DoDataExchange(CDataExchange* pDX) override;
    // The radio handlers: the group's field changed.
    afx_msg void OnChangePosition();
    afx_msg void OnChangeStyle();
    DECLARE_MESSAGE_MAP()

    std::span<const MarkGroup> m_groups;
    std::array<int, kMaxGroups> m_nIndex{};
    CFieldStates m_states;
};

class PCctAccent : public CMarkPage {
    DECLARE_DYNCREATE(PCctAccent)
public:
    enum { IDD = IDD_CCT_ACCENT };
    PCctAccent();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
};

class PCctAccidental : public CMarkPage {
    DECLARE_DYNCREATE(PCctAccidental)
public:
    enum { IDD = IDD_CCT_ACCIDENTAL };
    PCctAccidental();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
};

class PCctDynamic : public CMarkPage {
    DECLARE_DYNCREATE(PCctDynamic)
public:
    enum { IDD = IDD_CCT_DYNAMIC };
    PCctDynamic();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
};

class PCctSlur : public CMarkPage {
    DECLARE_DYNCREATE(PCctSlur)
public:
    enum { IDD = IDD_CCT_SLUR };
    PCctSlur();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
};

class PCctTie : public CMarkPage {
    DECLARE_DYNCREATE(PCctTie)
public:
    enum { IDD = IDD_CCT_TIE };
    PCctTie();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
};

class PCctBrac : public CMarkPage {
    DECLARE_DYNCREATE(PCctBrac)
public:
    enum { IDD = IDD_CCT_BRAC };
    PCctBrac();

protected:
    int ReadValue(ECBase* event, DCBase* data, int group) override;
    void WriteValue(ECBase* event, DCBase* data, int group, int value) override;
    // The type byte is the element's own.
    bool NeedsDisplayData() const override { return false; }
};
