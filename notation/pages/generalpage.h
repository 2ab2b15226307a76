// PCctGeneral: the inspector page every notation element shares (its
// position offset, the nudge buttons and its colour).
//
// Fields: x and y, the user offset of the element's display data in tenths
// of a notehead height, and the element's permanent colour. Filling creates
// missing display data; a mixed x or y shows 0, a mixed colour disables the
// well. Applying writes only the fields the user changed and gives every
// element with display data one kind-2 edit item.
//
// The arrow buttons repeat while held; each step moves the shown value by
// one, the elements move only on apply. User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/controls/feedbackbutton.h"
#include "interface/controls/spinedit.h"
#include "interface/document/pagebases.h"
#include "notation/pages/colorwell.h"
#include "notation/pages/fieldstates.h"

// The page's dialog template and its controls.
enum : UINT {
    IDD_CCT_GENERAL = 13700,
    IDC_GENERAL_X = 13701,
    IDC_GENERAL_Y = 13702,
    IDC_GENERAL_RESET = 13705,
    IDC_GENERAL_LEFT = 13706,
    IDC_GENERAL_RIGHT = 13707,
    IDC_GENERAL_UP = 13708,
    IDC_GENERAL_DOWN = 13709,
    IDC_GENERAL_COLOR = 13712,
};

class PCctGeneral : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctGeneral)
public:
    enum { IDD = IDD_CCT_GENERAL };
    // The fields, in their state bits' order.
    enum Field { FIELD_X = 0, FIELD_Y = 1, FIELD_COLOR = 2 };

    PCctGeneral();

    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    COLORREF GetColor() const { return m_color; }
    const CFieldStates& GetFieldStates() const { return m_states; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeX();
    afx_msg void OnChangeY();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnUp();
    afx_msg void OnDown();
    afx_msg void OnReset();
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The arrows' places: each one step off the reset button, its size.
    void PlaceArrows();
    // The field marked changed, the page modified.
    void Changed(Field field);
    // The value shown in `edit` moved by `step`, kept in `member` and shown.
    void Nudge(MCSpinEdit& edit, Field field, int& member, int step);

    int m_x = 0;
    int m_y = 0;
    COLORREF m_color = 0;
    CFieldStates m_states;

    MCSpinEdit m_editX;
    MCSpinEdit m_editY;
    MCFeedbackButton m_left;
    MCFeedbackButton m_right;
    MCFeedbackButton m_up;
    MCFeedbackButton m_down;
    MCButton m_reset;
    SECWellButton m_well;
};
