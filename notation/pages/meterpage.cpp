#include "notation/pages/signpages.h"

IMPLEMENT_DYNCREATE(PCctMeter, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctMeter, MCInspectorPage)
END_MESSAGE_MAP()

PCctMeter::PCctMeter() : MCInspectorPage(IDD) {}

BOOL PCctMeter::InitPage() {
    return MCInspectorPage::InitPage();
}

void PCctMeter::UpdatePage() {
    MCInspectorPage::UpdatePage();
}

void PCctMeter::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
}

void PCctMeter::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
}

void PCctMeter::MeterToString(BYTE, std::string&) {}
void PCctMeter::MeterToString(const std::vector<BYTE>&, std::string&) {}
int PCctMeter::ParseStringForMeters(const std::string&, std::vector<BYTE>&) { return 0; }
BOOL PCctMeter::OnCommand(WPARAM wParam, LPARAM lParam) { return MCInspectorPage::OnCommand(wParam, lParam); }
void PCctMeter::OnChangeMeter(UINT) {}
void PCctMeter::OnChangeCustomMeter() {}
