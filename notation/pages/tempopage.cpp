#include "notation/pages/tempopage.h"

IMPLEMENT_DYNCREATE(PCctTempo, MCInspectorPage)
IMPLEMENT_DYNAMIC(PCctTempoForm, MCInspectorForm)
IMPLEMENT_DYNAMIC(PCctTempoMarking, PCctTempoForm)
IMPLEMENT_DYNAMIC(PCctTempoChange, PCctTempoForm)
IMPLEMENT_DYNAMIC(PCctTempoPlacement, PCctTempoForm)

BEGIN_MESSAGE_MAP(PCctTempoForm, MCInspectorForm)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(PCctTempoMarking, PCctTempoForm)
END_MESSAGE_MAP()

PCctTempoForm::PCctTempoForm(UINT nIDTemplate, MCInspectorPage* page, int fields, int placementMixed)
    : MCInspectorForm(nIDTemplate, page), m_nFields(fields), m_nPlacementMixed(placementMixed) {}
void PCctTempoForm::UpdatePage() { MCInspectorForm::UpdatePage(); }
void PCctTempoForm::MergeMore(ECTempo&, DCctTempo&) {}
void PCctTempoForm::DoDataExchange(CDataExchange* pDX) { MCInspectorForm::DoDataExchange(pDX); }
void PCctTempoForm::WritePlacement(DCctTempo&) const {}
void PCctTempoForm::WriteText(ECTempo&) const {}
void PCctTempoForm::MarkChanged(Field) {}
void PCctTempoForm::OnChangePlacement() {}
void PCctTempoForm::OnChangeText() {}

PCctTempoMarking::PCctTempoMarking(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_MARKING, page, 3, 2) {}
float PCctTempoMarking::GetBeatValue(int) { return 0.0f; }
BOOL PCctTempoMarking::InitPage() { return PCctTempoForm::InitPage(); }
void PCctTempoMarking::UpdateEvent(ECBase*, SCEventEdit*) {}
void PCctTempoMarking::MergeMore(ECTempo&, DCctTempo&) {}
void PCctTempoMarking::DoDataExchange(CDataExchange* pDX) { PCctTempoForm::DoDataExchange(pDX); }
void PCctTempoMarking::OnBeat(UINT) {}

PCctTempoChange::PCctTempoChange(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_CHANGE, page, 2, -1) {}
void PCctTempoChange::UpdateEvent(ECBase*, SCEventEdit*) {}

PCctTempoPlacement::PCctTempoPlacement(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_PLACEMENT, page, 1, -1) {}
void PCctTempoPlacement::UpdateEvent(ECBase*, SCEventEdit*) {}

PCctTempo::PCctTempo() : MCInspectorPage(IDD_TEMPO) {
    m_forms[FORM_MARKING] = std::make_unique<PCctTempoMarking>(this);
    m_forms[FORM_CHANGE] = std::make_unique<PCctTempoChange>(this);
    m_forms[FORM_PLACEMENT] = std::make_unique<PCctTempoPlacement>(this);
}
PCctTempo::~PCctTempo() = default;
int PCctTempo::GetFormIndex(int) { return FORM_MARKING; }
BOOL PCctTempo::InitPage() { return MCInspectorPage::InitPage(); }
void PCctTempo::UpdatePage() { MCInspectorPage::UpdatePage(); }
void PCctTempo::UpdateEvent(ECBase* event, SCEventEdit* edit) { MCInspectorPage::UpdateEvent(event, edit); }
void PCctTempo::CreateForms() {}
void PCctTempo::DisplayForm(int) {}
PCctTempoForm* PCctTempo::GetForm(int index) const {
    return index >= 0 && index < FORM_COUNT ? m_forms[static_cast<size_t>(index)].get() : nullptr;
}
void PCctTempo::DoDataExchange(CDataExchange* pDX) { MCInspectorPage::DoDataExchange(pDX); }
