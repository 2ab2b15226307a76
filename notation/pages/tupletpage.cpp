#include "notation/pages/notepages.h"

IMPLEMENT_DYNCREATE(PCctTuple, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctTuple, MCInspectorPage)
END_MESSAGE_MAP()

PCctTuple::PCctTuple() : MCInspectorPage(IDD) {}
BOOL PCctTuple::InitPage() { return MCInspectorPage::InitPage(); }
void PCctTuple::UpdatePage() { MCInspectorPage::UpdatePage(); }
void PCctTuple::UpdateEvent(ECBase* event, SCEventEdit* edit) { MCInspectorPage::UpdateEvent(event, edit); }
void PCctTuple::UpdateTuplet() {}
void PCctTuple::DoDataExchange(CDataExchange* pDX) { MCInspectorPage::DoDataExchange(pDX); }
void PCctTuple::OnChangePosition() {}
void PCctTuple::OnChangeRatio() {}
void PCctTuple::OnChangeBracket() {}
