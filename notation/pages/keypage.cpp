#include "notation/pages/signpages.h"

IMPLEMENT_DYNCREATE(PCctKey, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctKey, MCInspectorPage)
END_MESSAGE_MAP()

PCctKey::PCctKey() : MCInspectorPage(IDD) {}

BOOL PCctKey::InitPage() {
    return MCInspectorPage::InitPage();
}

void PCctKey::UpdatePage() {
    MCInspectorPage::UpdatePage();
}

void PCctKey::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
}

void PCctKey::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
}

void PCctKey::UpdateKeySig() {}
void PCctKey::OnMajor() {}
void PCctKey::OnMinor() {}
void PCctKey::OnSharps() {}
void PCctKey::OnFlats() {}
int PCctKey::CountOfKeyIndex(int) { return 0; }
int PCctKey::KeyIndexOfCount(int) { return 0; }
void PCctKey::ChooseKey(int, int) {}
