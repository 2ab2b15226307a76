#include "notation/pages/textpage.h"

IMPLEMENT_DYNCREATE(PCctText, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctText, MCInspectorPage)
END_MESSAGE_MAP()

PCctText::PCctText() : MCInspectorPage(IDD) {}

PCctText::~PCctText() = default;

BOOL PCctText::InitPage() {
    return MCInspectorPage::InitPage();
}

void PCctText::UpdatePage() {
    MCInspectorPage::UpdatePage();
}

void PCctText::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
}

void PCctText::UpdateFont() {}

void PCctText::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
}

void PCctText::OnChangeText() {}
void PCctText::OnBold() {}
void PCctText::OnItalic() {}
void PCctText::OnUnderline() {}
void PCctText::OnBox() {}
void PCctText::OnChangeSize() {}
void PCctText::OnStyleChanged(Field) {}
