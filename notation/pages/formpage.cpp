/*
 * Hosts owned sub-forms in the rectangle of a hidden placeholder control and shows only the one
 * the whole selection maps to. InitPage measures the placeholder and creates every form's window
 * there, hidden. UpdatePage picks the chosen index from FormOf over the event list and fills that
 * form. Loading moves the shown window to the chosen form, and applying goes to the chosen form.
 * Forms are addressed by their AddForm order; any index outside it, FORM_NONE included, resolves
 * to no form.
 */
#include "notation/pages/formpage.h"

#include "model/lists.h"
#include "platform/ui/ddx.h"
#include "platform/core/trace.h"

IMPLEMENT_DYNAMIC(PCctFormPage, MCInspectorPage)

PCctFormPage::PCctFormPage(UINT nIDTemplate, UINT placeholderId, int firstForm)
    : MCInspectorPage(nIDTemplate), m_nPlaceholderId(placeholderId), m_nShownForm(firstForm),
      m_nChosenForm(firstForm) {}

// The forms' windows went with the page's; the forms go with the page.
PCctFormPage::~PCctFormPage() = default;

void PCctFormPage::AddForm(std::unique_ptr<MCInspectorForm> form) {
    m_forms.push_back(std::move(form));
}

MCInspectorForm* PCctFormPage::GetForm(int index) const {
    return index >= 0 && index < static_cast<int>(m_forms.size()) ? m_forms[static_cast<size_t>(index)].get()
                                                                  : nullptr;
}

BOOL PCctFormPage::CreateForm(int index) {
    MCInspectorForm* form = GetForm(index);
    // Nothing is made when there is no form at this index or when the page has no window yet to
    // parent it. A form that already has a window counts as made, so DisplayForm can call this
    // every time it shows a form.
    if (!form || !GetSafeHwnd())
        return FALSE;
    if (form->GetSafeHwnd())
        return TRUE;
    // The form's child-window id is its index.
    if (!form->Create(WS_CHILD, m_formRect, this, static_cast<UINT>(index))) {
        Trace("PCctFormPage: form %d could not be made\n", index);
        return FALSE;
    }
    // Hidden until chosen, also when the page shows after it was made.
    form->ShowWindow(SW_HIDE);
    return form->InitPage();
}

BOOL PCctFormPage::InitPage() {
    if (!MCInspectorPage::InitPage())
        return FALSE;
    if (CWnd* placeholder = GetDlgItem(static_cast<int>(m_nPlaceholderId))) {
        CRect rect;
        placeholder->GetWindowRect(&rect);
        CPoint topLeft = rect.TopLeft();
        CPoint bottomRight = rect.BottomRight();
        // Both corners go from screen to page-client coordinates, the space in which Create takes
        // m_formRect.
        ScreenToClient(&topLeft);
        ScreenToClient(&bottomRight);
        m_formRect = CRect(topLeft, bottomRight);
        placeholder->ShowWindow(SW_HIDE);
    }
    BOOL made = TRUE;
    // Every form is tried even after one fails; the result is FALSE if any failed.
    for (int index = 0; index < static_cast<int>(m_forms.size()); ++index)
        if (!CreateForm(index))
            made = FALSE;
    return made;
}

void PCctFormPage::UpdatePage() {
    MCInspectorPage::UpdatePage();
    // The chosen form is the one every element agrees on: FormOf of the first element, dropped to
    // FORM_NONE at the first element that differs. An empty or missing list also leaves FORM_NONE.
    m_nChosenForm = FORM_NONE;
    if (m_pEventList) {
        bool first = true;
        for (POSITION pos = m_pEventList->GetHeadPosition(); pos;) {
            const int form = FormOf(m_pEventList->GetNext(pos));
            if (first) {
                m_nChosenForm = form;
                first = false;
            } else if (form != m_nChosenForm) {
                m_nChosenForm = FORM_NONE;
                break;
            }
        }
    }
    if (MCInspectorForm* form = GetForm(m_nChosenForm))
        form->UpdatePage();
}

void PCctFormPage::DisplayForm(int index) {
    // The old form is hidden only when the index really changes. m_nShownForm records the new
    // index even when that form's window cannot be made.
    if (index != m_nShownForm)
        if (MCInspectorForm* shown = GetForm(m_nShownForm); shown && shown->GetSafeHwnd())
            shown->ShowWindow(SW_HIDE);
    m_nShownForm = index;
    if (index == FORM_NONE || !CreateForm(index))
        return;
    GetForm(index)->ShowWindow(SW_SHOWNOACTIVATE);
}

void PCctFormPage::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        DisplayForm(m_nChosenForm);
    if (MCInspectorForm* form = GetForm(m_nChosenForm); form && form->GetSafeHwnd())
        if (!form->UpdateData(pDX->m_bSaveAndValidate))
            pDX->Fail();
}

void PCctFormPage::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    if (MCInspectorForm* form = GetForm(m_nChosenForm))
        form->UpdateEvent(event, edit);
}
