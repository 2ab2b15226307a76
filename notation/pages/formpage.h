// The base of the inspector pages that are empty but for sub-forms: the
// flow-control page and the tempo page.
//
// The page's template holds a placeholder control; the page takes its
// rectangle, hides it and shows there the one form the whole selection
// needs (FormOf each element; none when two need different forms or one
// needs none). Loading shows the chosen form and runs its exchange; saving
// runs the chosen form's; applying gives each element the chosen form's
// items.
//
// Ownership: the page owns its forms (AddForm, made with the page, deleted
// with it); their windows are children of the page's and go with it, the
// forms staying, so a page shown again makes their windows again. The
// forms borrow the page. User-interface thread only.
#pragma once

#include "interface/document/pagebases.h"

#include <memory>
#include <vector>

class PCctFormPage : public MCInspectorPage {
    DECLARE_DYNAMIC(PCctFormPage)
public:
    static constexpr int FORM_NONE = -1;

    ~PCctFormPage() override;

    // The placeholder's rectangle taken and the placeholder hidden; every
    // form's window made there, hidden, and initialised. 0 when the base or
    // a form fails.
    BOOL InitPage() override;
    // The form the whole selection needs, and that form filled.
    void UpdatePage() override;
    // The chosen form's items.
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;

    // Shows form `index` (FORM_NONE hides the one shown), making its window
    // when it has none.
    void DisplayForm(int index);

    MCInspectorForm* GetForm(int index) const;
    int GetShownForm() const { return m_nShownForm; }
    int GetChosenForm() const { return m_nChosenForm; }
    // Where the forms go, in the page's client coordinates.
    const CRect& GetFormRect() const { return m_formRect; }

protected:
    // The page on template `nIDTemplate`, its forms going where control
    // `placeholderId` is; `firstForm` is taken as shown and chosen until the
    // first fill.
    PCctFormPage(UINT nIDTemplate, UINT placeholderId, int firstForm);

    // Adds the next form (index 0 first); the page owns it.
    void AddForm(std::unique_ptr<MCInspectorForm> form);
    // The form an element is edited in; FORM_NONE for none.
    virtual int FormOf(ECBase* event) const = 0;

    // The base; when loading, DisplayForm(chosen form); then the chosen
    // form's own exchange in the same direction.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Makes and initialises the window of form `index` when it has none;
    // FALSE when it cannot be made.
    BOOL CreateForm(int index);

    std::vector<std::unique_ptr<MCInspectorForm>> m_forms;   // owned
    UINT m_nPlaceholderId;
    CRect m_formRect;
    int m_nShownForm;
    int m_nChosenForm;
};
