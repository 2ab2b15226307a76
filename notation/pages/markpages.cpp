#include "notation/pages/markpages.h"

IMPLEMENT_DYNAMIC(CMarkPage, MCInspectorPage)
BEGIN_MESSAGE_MAP(CMarkPage, MCInspectorPage)
END_MESSAGE_MAP()

CMarkPage::CMarkPage(UINT nIDTemplate, std::span<const MarkGroup> groups, std::array<int, kMaxGroups> defaults)
    : MCInspectorPage(nIDTemplate), m_groups(groups), m_nIndex(defaults) {}
int CMarkPage::IndexOfValue(const MarkGroup&, int) { return -1; }
void CMarkPage::UpdatePage() { MCInspectorPage::UpdatePage(); }
void CMarkPage::UpdateEvent(ECBase* event, SCEventEdit* edit) { MCInspectorPage::UpdateEvent(event, edit); }
void CMarkPage::DoDataExchange(CDataExchange* pDX) { MCInspectorPage::DoDataExchange(pDX); }
void CMarkPage::OnChangePosition() {}
void CMarkPage::OnChangeStyle() {}

#define STUB_MARK_PAGE(cls)                                              \
    IMPLEMENT_DYNCREATE(cls, CMarkPage)                                  \
    cls::cls() : CMarkPage(IDD, {}, {0, 0}) {}                           \
    int cls::ReadValue(ECBase*, DCBase*, int) { return 0; }              \
    void cls::WriteValue(ECBase*, DCBase*, int, int) {}
STUB_MARK_PAGE(PCctAccent)
STUB_MARK_PAGE(PCctAccidental)
STUB_MARK_PAGE(PCctDynamic)
STUB_MARK_PAGE(PCctSlur)
STUB_MARK_PAGE(PCctTie)
STUB_MARK_PAGE(PCctBrac)
