/*
 * Runs the New dialog, which lists the template files of a folder beside the program and turns the
 * user's pick into a full path for the caller. DoModal and OnInitDialog each scan the folder
 * through FindTemplates. With no template found, the dialog ends with OK and an empty path, either
 * before it shows or, if the folder emptied in between, as it opens. OK builds the path from the
 * folder, the selected title and the extension, and stores that title for next time.
 */
#include "app/newdocdlg.h"

#include "model/preferences.h"
#include "platform/core/filesys.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/uiresources.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int IDC_NEWDOC_PROMPT = 306;

const DialogTemplate kNewDocTemplate = {"New", {
    {IDC_NEWDOC_PROMPT, DialogControlKind::Static,
     "Select the type of music document you would like to create:", {7, 7, 200, 8}},
    {IDC_NEWDOC_LIST, DialogControlKind::ListView, "", {7, 20, 200, 90},
     LVS_SMALLICON | LVS_SHOWSELALWAYS | LVS_SINGLESEL},
    {IDOK, DialogControlKind::Push, "OK", {100, 116, 50, 14}, BS_DEFPUSHBUTTON},
    {IDCANCEL, DialogControlKind::Push, "Cancel", {157, 116, 50, 14}},
}, {214, 137}};
DIALOG_RESOURCE(IDD_NEWDOC, kNewDocTemplate);

const char kSection[] = "New";
const char kTemplateKey[] = "Template";
const char kDefaultTemplate[] = "Empty Track";
const char kTemplateExt[] = ".mmt";

}  // namespace

IMPLEMENT_DYNAMIC(CNewDocDlg, CDialog)

BEGIN_MESSAGE_MAP(CNewDocDlg, CDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_NEWDOC_LIST, &CNewDocDlg::OnItemDoubleClick)
END_MESSAGE_MAP()

CNewDocDlg::CNewDocDlg(CWnd* parent) : CDialog(IDD_NEWDOC, parent), m_strFolder(GetTemplateFolder()) {}

std::string CNewDocDlg::GetTemplateFolder() {
    return (std::filesystem::path(GetProgramFolder()) / "Templates").string();
}

std::vector<std::string> CNewDocDlg::FindTemplates(const std::string& folder) {
    std::vector<std::string> titles;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A name of four characters or fewer is skipped, so a file called just ".mmt" yields no
        // empty title. The extension test is case-sensitive. Through the error_code overloads, an
        // unreadable folder or entry yields fewer titles rather than an exception.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, kTemplateExt) != 0 || !entry.is_regular_file(error))
            continue;
        // Cuts at the last dot, which is the extension's: "Big.Band.mmt" gives "Big.Band".
        titles.push_back(name.substr(0, name.rfind('.')));
    }
    // The folder's own order is no order at all here: the list reads by name.
    std::sort(titles.begin(), titles.end());
    return titles;
}

INT_PTR CNewDocDlg::DoModal() {
    // Cleared first, so a run that never shows or ends with nothing selected leaves no path from
    // an earlier run.
    m_strPath.clear();
    if (FindTemplates(m_strFolder).empty())
        return IDOK;
    return CDialog::DoModal();
}

CListCtrl* CNewDocDlg::GetList() const {
    return DYNAMIC_DOWNCAST(CListCtrl, GetDlgItem(IDC_NEWDOC_LIST));
}

BOOL CNewDocDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CListCtrl* list = GetList();
    if (!list)
        return TRUE;

    // The list's only image, index 0 for every item. It is drawn on a transparent 16 by 16 image,
    // so a missing icon still leaves an image at that index.
    m_images.Create(16, 16, ILC_MASK | ILC_COLOR8, 1, 1);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const QIcon loaded = LoadIcon(IDI_DOCTEMPLATE);
    if (!loaded.isNull()) {
        QPainter painter(&icon);
        loaded.paint(&painter, icon.rect());
    }
    m_images.Add(icon);
    list->SetImageList(&m_images, LVSIL_SMALL);
    list->DeleteAllItems();

    const std::vector<std::string> titles = FindTemplates(m_strFolder);
    for (const std::string& title : titles)
        list->InsertItem(list->GetItemCount(), title.c_str(), 0);
    if (titles.empty()) {
        EndDialog(IDOK);
        return TRUE;
    }

    const std::string last = LoadStringPreference(kSection, kTemplateKey, kDefaultTemplate);
    const auto found = std::find(titles.begin(), titles.end(), last);
    // Titles are sorted, so a stored title that no longer exists falls back to the alphabetically
    // first one.
    const int item = found == titles.end() ? 0 : static_cast<int>(found - titles.begin());
    list->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->EnsureVisible(item, FALSE);
    list->SetFocus();
    return FALSE;   // the list has the focus
}

void CNewDocDlg::OnItemDoubleClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    CListCtrl* list = GetList();
    // A negative item means the double click hit no item, and the dialog then stays open.
    if (click->iItem < 0 || !list)
        return;
    // The item double-clicked is the one opened, the only one selected.
    for (int item = 0; item < list->GetItemCount(); ++item)
        if (item != click->iItem)
            list->SetItemState(item, 0, LVIS_SELECTED);
    list->SetItemState(click->iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    OnOK();
}

void CNewDocDlg::OnOK() {
    if (CListCtrl* list = GetList()) {
        // Takes the first selected item. With none, the path stays empty and the preference
        // unchanged, but the dialog still ends with OK.
        const int item = list->GetNextItem(-1, LVNI_SELECTED);
        if (item >= 0) {
            const std::string title = list->GetItemText(item, 0);
            m_strPath = (std::filesystem::path(m_strFolder) / (title + kTemplateExt)).string();
            SaveStringPreference(kSection, kTemplateKey, title);
        }
    }
    CDialog::OnOK();
}
