#include "notation/pages/signpages.h"

IMPLEMENT_DYNCREATE(PCctClef, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctClef, MCInspectorPage)
END_MESSAGE_MAP()

PCctClef::PCctClef() : MCInspectorPage(IDD) {}

BOOL PCctClef::InitPage() {
    return MCInspectorPage::InitPage();
}

void PCctClef::UpdatePage() {
    MCInspectorPage::UpdatePage();
}

void PCctClef::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
}

void PCctClef::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
}

int PCctClef::TypeOfButton(int) { return -1; }
int PCctClef::ButtonOfType(int) { return 0; }
BOOL PCctClef::OnCommand(WPARAM wParam, LPARAM lParam) { return MCInspectorPage::OnCommand(wParam, lParam); }
void PCctClef::OnClefChange(UINT) {}
