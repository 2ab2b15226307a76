#include "notation/pages/notepages.h"

IMPLEMENT_DYNCREATE(PCctNote, MCInspectorPage)
IMPLEMENT_DYNCREATE(PCctGraceNote, PCctNote)

BEGIN_MESSAGE_MAP(PCctNote, MCInspectorPage)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(PCctGraceNote, PCctNote)
END_MESSAGE_MAP()

PCctNote::PCctNote() : PCctNote(IDD) {}
PCctNote::PCctNote(UINT nIDTemplate) : MCInspectorPage(nIDTemplate) {}

BYTE PCctNote::NoteheadStyleOfIndex(int) { return 0; }
int PCctNote::IndexOfNoteheadStyle(BYTE) { return 0; }
BOOL PCctNote::InitPage() { return MCInspectorPage::InitPage(); }
void PCctNote::UpdatePage() { MCInspectorPage::UpdatePage(); }
void PCctNote::UpdateEvent(ECBase* event, SCEventEdit* edit) { MCInspectorPage::UpdateEvent(event, edit); }
void PCctNote::DoDataExchange(CDataExchange* pDX) { MCInspectorPage::DoDataExchange(pDX); }
void PCctNote::OnChangeVoice() {}
void PCctNote::OnChangeStemHeight() {}
void PCctNote::OnChangeHead(UINT) {}
void PCctNote::OnChangeStemDir(UINT) {}

PCctGraceNote::PCctGraceNote() : PCctNote(IDD) {}
BOOL PCctGraceNote::InitPage() { return PCctNote::InitPage(); }
void PCctGraceNote::UpdatePage() { PCctNote::UpdatePage(); }
void PCctGraceNote::UpdateEvent(ECBase* event, SCEventEdit* edit) { PCctNote::UpdateEvent(event, edit); }
void PCctGraceNote::DoDataExchange(CDataExchange* pDX) { PCctNote::DoDataExchange(pDX); }
void PCctGraceNote::OnChange() {}
