#include "notation/pages/generalpage.h"

IMPLEMENT_DYNCREATE(PCctGeneral, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctGeneral, MCInspectorPage)
END_MESSAGE_MAP()

PCctGeneral::PCctGeneral() : MCInspectorPage(IDD) {}

BOOL PCctGeneral::InitPage() {
    return MCInspectorPage::InitPage();
}

void PCctGeneral::UpdatePage() {
    MCInspectorPage::UpdatePage();
}

void PCctGeneral::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
}

void PCctGeneral::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
}

void PCctGeneral::OnChangeX() {}
void PCctGeneral::OnChangeY() {}
void PCctGeneral::OnLeft() {}
void PCctGeneral::OnRight() {}
void PCctGeneral::OnUp() {}
void PCctGeneral::OnDown() {}
void PCctGeneral::OnReset() {}
LRESULT PCctGeneral::OnColorChanged(WPARAM, LPARAM) {
    return 0;
}
void PCctGeneral::Nudge(UINT, Field, int&, int) {}
