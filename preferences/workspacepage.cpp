// The Workspace page and its wallpaper preview: templates, strings and behaviour.
#include "interface/controls/dlgitem.h"
#include "interface/controls/palette.h"
#include "interface/document/resourcemodule.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"
#include "preferences/generalpages.h"

#include <string>

namespace {

using Kind = DialogControlKind;

// The list box notifies on selection changes (LBS_NOTIFY), which drives OnImageChanged.
// OnInitDialog takes over the custom preview control, and the two owner-drawn push buttons become
// the colour wells.
const DialogTemplate kWorkspaceTemplate = {"Workspace", {
    {-1, Kind::Static, "&Background:", {7, 7, 100, 8}},
    {IDC_PREFS_IMAGES, Kind::ListBox, "", {7, 18, 100, 70}, LBS_NOTIFY},
    {IDC_PREFS_PREVIEW, Kind::Custom, "", {114, 18, 93, 70}},
    {-1, Kind::Static, "&Selection", {7, 100, 50, 8}},
    {IDC_PREFS_SELECTION, Kind::Push, "", {60, 97, 44, 14}, BS_OWNERDRAW},
    {-1, Kind::Static, "&Highlight", {114, 100, 50, 8}},
    {IDC_PREFS_HIGHLIGHT, Kind::Push, "", {163, 97, 44, 14}, BS_OWNERDRAW},
}, {214, 134}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_PREFS_WORKSPACE, kWorkspaceTemplate);

// Keyed by the wells' control IDs. IDS_PREFS_NO_IMAGE is the text of the list's first entry.
STRING_TABLE({IDC_PREFS_SELECTION, "The colour of selected music"},
             {IDC_PREFS_HIGHLIGHT, "The colour of music under the pointer"},
             {IDS_PREFS_NO_IMAGE, "<None>"});

const char* const kBackgroundSection = "Settings\\Background";
const char* const kColorSection = "Settings\\Color";
// Both the "<None>" entry's item data and the answer when nothing is selected, so it is saved like
// any other image number.
constexpr int kNoImage = -1;
constexpr COLORREF kDefaultSelection = 65280;     // green
constexpr COLORREF kDefaultHighlight = 0xFF0000;  // blue

// The wallpaper library the profile names made the resource source while
// this lives.
class CWallpaperModule {
public:
    // The module counts as switched only when SetResourceModule answers non-null, and only then
    // does the destructor reset it. The stored module name falls back to kWallpaperModule.
    CWallpaperModule()
        : m_switched(SetResourceModule(LoadResourceModulePreference(kBackgroundSection, "Module", kWallpaperModule)) !=
                     nullptr) {}
    ~CWallpaperModule() {
        if (m_switched)
            ResetResourceModule();
    }
    // Not copyable, so the reset can happen at most once for each switch.
    CWallpaperModule(const CWallpaperModule&) = delete;
    CWallpaperModule& operator=(const CWallpaperModule&) = delete;

private:
    bool m_switched;
};

}  // namespace

// ---- the preview -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMiniImage, CWnd)

BEGIN_MESSAGE_MAP(CMiniImage, CWnd)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMiniImage::CMiniImage() = default;

CMiniImage::~CMiniImage() = default;

// The old bitmap is dropped first. A negative number leaves none, and OnPaint then fills the area
// with the workspace colour. Image 2 loads resource kWallpaperFirst + 2, from the wallpaper
// library made current for the load. A call before the window exists only prepares the bitmap and
// does not repaint.
void CMiniImage::SetImage(int image) {
    m_pBitmap.reset();
    if (image >= 0) {
        CWallpaperModule module;
        // Kept even when the load fails: the preview then shows nothing at all.
        m_pBitmap = std::make_unique<MCBitmap>();
        if (m_pBitmap->Create(MAKEINTRESOURCE(kWallpaperFirst + static_cast<unsigned>(image))))
            m_pBitmap->MapColorsToPalette(MCPalette::GetSharedPalette());
    }
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CMiniImage::OnPaint() {
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    // A sunken edge two pixels wide.
    dc.Draw3dRect(&area, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
    area.DeflateRect(1, 1);
    dc.Draw3dRect(&area, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    area.DeflateRect(1, 1);
    if (!m_pBitmap) {
        dc.FillSolidRect(&area, GetSysColor(COLOR_APPWORKSPACE));
        return;
    }
    // A bitmap whose load failed reports no size, so the inner area is left unpainted.
    const CSize size = m_pBitmap->GetDimensions();
    if (size.cx == 0 || size.cy == 0)
        return;
    // The same rectangle as source and destination: the picture at its own
    // size, cropped to the control, never scaled.
    CRect source = area;
    m_pBitmap->CreateSection(&dc);
    m_pBitmap->Draw(&dc, area, source);
}

// The bitmap goes with the window. A later SetImage makes a new one.
void CMiniImage::OnDestroy() {
    m_pBitmap.reset();
    CWnd::OnDestroy();
}

// ---- the page --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPrefsPgWorkspace, MCPrefsPage)

BEGIN_MESSAGE_MAP(CPrefsPgWorkspace, MCPrefsPage)
    ON_LBN_SELCHANGE(IDC_PREFS_IMAGES, &CPrefsPgWorkspace::OnImageChanged)
    ON_MESSAGE(WM_WELL_COLORCHANGED, &CPrefsPgWorkspace::OnColorChanged)
END_MESSAGE_MAP()

CPrefsPgWorkspace::CPrefsPgWorkspace() : MCPrefsPage(IDD_PREFS_WORKSPACE) {}

// The preview and the wells must be taken over before LoadPrefs, which sets their colours and
// image. The base's initialisation runs last.
BOOL CPrefsPgWorkspace::OnInitDialog() {
    MCTakeOverDlgItem(m_preview, IDC_PREFS_PREVIEW, this);
    for (auto [id, well] : {std::pair{IDC_PREFS_SELECTION, &m_selection}, std::pair{IDC_PREFS_HIGHLIGHT, &m_highlight}}) {
        well->AttachButton(id, this);
        well->SetPaletteMode(FALSE);
        well->SetOtherButton(FALSE);
    }
    LoadPrefs();
    return MCPrefsPage::OnInitDialog();
}

// The names must be loaded before the selection, because SetSelectedImage searches the list's item
// data. With nothing stored, image 0 is chosen.
void CPrefsPgWorkspace::LoadPrefs() {
    LoadImageNames();
    SetSelectedImage(LoadIntPreference(kBackgroundSection, "Image", 0));
    m_selection.SetColor(LoadColorPreference(kColorSection, "Selection", kDefaultSelection));
    m_highlight.SetColor(LoadColorPreference(kColorSection, "Highlight", kDefaultHighlight));
}

void CPrefsPgWorkspace::SavePrefs() {
    // Always the library the program ships, whatever was stored.
    SaveStringPreference(kBackgroundSection, "Module", kWallpaperModule);
    SaveIntPreference(kBackgroundSection, "Image", GetSelectedImage());
    // The colours are saved as their integer value. LoadPrefs reads them back with
    // LoadColorPreference.
    SaveIntPreference(kColorSection, "Selection", static_cast<int>(m_selection.GetColor()));
    SaveIntPreference(kColorSection, "Highlight", static_cast<int>(m_highlight.GetColor()));
}

// Answers the selected entry's item data. It answers kNoImage for "<None>", for no selection, or
// when the list is missing.
int CPrefsPgWorkspace::GetSelectedImage() const {
    auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_PREFS_IMAGES));
    const int item = list ? list->GetCurSel() : LB_ERR;
    return item == LB_ERR ? kNoImage : static_cast<int>(list->GetItemData(item));
}

// Rebuilds the list: "<None>" first, then one entry per consecutive string from kWallpaperFirst,
// stopping at the first one missing. Strings at kWallpaperFirst + 0, 1 and 2 give entries with
// data 0, 1 and 2. The strings are read while the wallpaper library is current.
void CPrefsPgWorkspace::LoadImageNames() {
    auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_PREFS_IMAGES));
    if (!list)
        return;
    CWallpaperModule module;
    list->ResetContent();
    std::string name;
    if (LoadString(IDS_PREFS_NO_IMAGE, name))
        list->SetItemData(list->AddString(name.c_str()), static_cast<DWORD_PTR>(kNoImage));
    for (unsigned n = 0; LoadString(kWallpaperFirst + n, name); ++n)
        list->SetItemData(list->AddString(name.c_str()), n);
}

// Selects the first entry whose data matches. Failing that it selects "<None>", and with neither,
// SetCurSel(LB_ERR) clears the selection. A stored 5 with only three wallpapers selects "<None>".
void CPrefsPgWorkspace::SetSelectedImage(int image) {
    auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_PREFS_IMAGES));
    if (!list)
        return;
    int found = LB_ERR;
    int none = LB_ERR;
    for (int item = 0; item < list->GetCount(); ++item) {
        const int data = static_cast<int>(list->GetItemData(item));
        if (data == image && found == LB_ERR)
            found = item;
        if (data == kNoImage && none == LB_ERR)
            none = item;
    }
    list->SetCurSel(found != LB_ERR ? found : none);
    // The number itself, even one the library no longer has: the preview
    // then stays empty.
    m_preview.SetImage(image);
}

// Notifications with no selected entry change nothing and do not mark the page modified.
void CPrefsPgWorkspace::OnImageChanged() {
    auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_PREFS_IMAGES));
    if (!list || list->GetCurSel() == LB_ERR)
        return;
    m_preview.SetImage(GetSelectedImage());
    SetModified(TRUE);
}

// A colour change in either well marks the page modified. The message is answered with 0.
LRESULT CPrefsPgWorkspace::OnColorChanged(WPARAM, LPARAM) {
    SetModified(TRUE);
    return 0;
}
