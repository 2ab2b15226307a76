// The inspector page of flow-control marks (ECFlowControl): the repeat
// expressions ("DC al Coda", "Segno" ...) and the numbered endings.
//
// PCctFlow is an empty page holding two forms in one rectangle, the page's
// frame 14001, and showing the one the whole selection needs (GetFormStyle):
// PCctFlowExpression for the expressions (types 3 to 12), PCctFlowSymbol for
// the endings (type 2). A selection needing two different forms, or a type
// neither edits, shows none. Each form keeps the field states of its own
// fields (fieldstates.h) and marks its page modified when the user changes
// one; applying writes the shown form's changed fields into each element,
// then the page adds a kind-2 item of its own after the form's.
//
// Ownership as every form page's (formpage.h).
// User-interface thread only.
#pragma once

#include "interface/controls/spinedit.h"
#include "interface/document/pagebases.h"
#include "notation/pages/formpage.h"
#include "notation/pages/fieldstates.h"


enum : UINT {
    IDD_FLOW = 14000,
    IDC_FLOW_FRAME = 14001,   // where the forms go
    IDD_FLOW_EXPRESSION = 14005,
    IDC_FLOW_EXPRESSION_LIST = 14006,
    IDC_FLOW_ABOVE = 14007,
    IDC_FLOW_BELOW = 14008,
    IDD_FLOW_SYMBOL = 14015,
    IDC_FLOW_ENDING = 14019,
};

// The repeat expressions: location and kind.
class PCctFlowExpression : public MCInspectorForm {
    DECLARE_DYNAMIC(PCctFlowExpression)
public:
    enum Field { FIELD_LOCATION = 0, FIELD_EXPRESSION = 1 };

    // Location below, no expression, states empty.
    explicit PCctFlowExpression(MCInspectorPage* page);

    // The flow-control type of list entry `index`; 0 for none.
    static int GetExpressionType(int index);
    // The list entry of flow-control type `type`; -1 when none shows it.
    static int GetExpressionIndex(int type);

    // The base (the page's document and events); 1.
    BOOL InitPage() override;
    // Merges the location and the entry of every element with display data.
    void UpdatePage() override;
    // Writes the changed fields; one kind-2 item.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int m_nLocation = 1;      // radio index: 0 above, 1 below; -1 mixed
    int m_nExpression = -1;   // list index; -1 none or mixed
    CFieldStates m_states;

protected:
    // The list filled when it is empty (templates carry no entries), then
    // the list's index and the radio pair.
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangePosition();
    afx_msg void OnChangeType();
    DECLARE_MESSAGE_MAP()
};

// The endings: their number, 1 to 16.
class PCctFlowSymbol : public MCInspectorForm {
    DECLARE_DYNAMIC(PCctFlowSymbol)
public:
    enum Field { FIELD_ENDING = 0 };

    // No number (-1), states empty.
    explicit PCctFlowSymbol(MCInspectorPage* page);

    // The base; the number's field taken over as a spin edit of 1 to 16. 0
    // when it cannot be.
    BOOL InitPage() override;
    // Merges the number of every element with display data (-1 for one that
    // is no ending); a mix keeps the first and shows the field indeterminate.
    void UpdatePage() override;
    // Writes a changed number; one kind-2 item.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    int m_nEnding = -1;
    CFieldStates m_states;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeEnding();
    DECLARE_MESSAGE_MAP()

    MCSpinEdit m_ending;   // control 14019
};

class PCctFlow : public PCctFormPage {
    DECLARE_DYNCREATE(PCctFlow)
public:
    enum Form { FORM_EXPRESSION = 0, FORM_SYMBOL = 1 };

    // The page on its template, with both forms (no windows yet).
    PCctFlow();

    // The form a flow-control type is edited in.
    static int GetFormStyle(int type);

    // The chosen form's items, then one kind-2 item of the page's own.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

protected:
    int FormOf(ECBase* event) const override;
};
