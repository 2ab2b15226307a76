#include "notation/pages/flowpage.h"

IMPLEMENT_DYNCREATE(PCctFlow, MCInspectorPage)
IMPLEMENT_DYNAMIC(PCctFlowExpression, MCInspectorForm)
IMPLEMENT_DYNAMIC(PCctFlowSymbol, MCInspectorForm)

BEGIN_MESSAGE_MAP(PCctFlowExpression, MCInspectorForm)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(PCctFlowSymbol, MCInspectorForm)
END_MESSAGE_MAP()

PCctFlowExpression::PCctFlowExpression(MCInspectorPage* page) : MCInspectorForm(IDD_FLOW_EXPRESSION, page) {}
int PCctFlowExpression::GetExpressionType(int) { return 0; }
int PCctFlowExpression::GetExpressionIndex(int) { return -1; }
BOOL PCctFlowExpression::InitPage() { return MCInspectorForm::InitPage(); }
void PCctFlowExpression::UpdatePage() { MCInspectorForm::UpdatePage(); }
void PCctFlowExpression::UpdateEvent(ECBase*, SCEventEdit*) {}
void PCctFlowExpression::DoDataExchange(CDataExchange* pDX) { MCInspectorForm::DoDataExchange(pDX); }
void PCctFlowExpression::OnChangePosition() {}
void PCctFlowExpression::OnChangeType() {}

PCctFlowSymbol::PCctFlowSymbol(MCInspectorPage* page) : MCInspectorForm(IDD_FLOW_SYMBOL, page) {}
BOOL PCctFlowSymbol::InitPage() { return MCInspectorForm::InitPage(); }
void PCctFlowSymbol::UpdatePage() { MCInspectorForm::UpdatePage(); }
void PCctFlowSymbol::UpdateEvent(ECBase*, SCEventEdit*) {}
void PCctFlowSymbol::DoDataExchange(CDataExchange* pDX) { MCInspectorForm::DoDataExchange(pDX); }
void PCctFlowSymbol::OnChangeEnding() {}

PCctFlow::PCctFlow()
    : MCInspectorPage(IDD_FLOW), m_pExpression(std::make_unique<PCctFlowExpression>(this)),
      m_pSymbol(std::make_unique<PCctFlowSymbol>(this)) {}
PCctFlow::~PCctFlow() = default;
int PCctFlow::GetFormStyle(int) { return FORM_NONE; }
BOOL PCctFlow::InitPage() { return MCInspectorPage::InitPage(); }
void PCctFlow::UpdatePage() { MCInspectorPage::UpdatePage(); }
void PCctFlow::UpdateEvent(ECBase* event, SCEventEdit* edit) { MCInspectorPage::UpdateEvent(event, edit); }
void PCctFlow::DisplayForm(int) {}
MCInspectorForm* PCctFlow::GetForm(int) const { return nullptr; }
void PCctFlow::DoDataExchange(CDataExchange* pDX) { MCInspectorPage::DoDataExchange(pDX); }
BOOL PCctFlow::CreateForm(int) { return FALSE; }
