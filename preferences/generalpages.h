// The two pages of the general preferences.
//
// CPrefsPgGeneral: which views open with a file (one check item per
// registered view, in the views' registry order, each kept under
// "Views\" + the view's menu name / "Visible") and three switches of playback
// and note entry.
//
// CPrefsPgWorkspace: the picture behind the documents (image n of the
// wallpaper library is its string and its bitmap 0x6000 + n; the list ends at
// the first missing string, and "<None>" stands for no picture), shown in a
// small preview, and the colours of selections and highlights.
//
// Both read every key when they are first shown and write every key on OK or
// Apply; any change of a control marks the page modified. CMiniImage is the
// preview: one wallpaper shown at its own size, cropped to the control.
// User-interface thread only.
#pragma once

#include "interface/controls/bitmap.h"
#include "interface/controls/checklist.h"
#include "interface/document/pagebases.h"
#include "notation/pages/colorwell.h"

#include <memory>

enum : UINT {
    IDD_PREFS_GENERAL = 8448,
    IDC_PREFS_VIEWS = 8449,
    IDC_PREFS_AUTOREWIND = 8450,
    IDC_PREFS_FOLLOWSCORE = 8451,
    IDC_PREFS_PLAYNOTES = 8452,

    IDD_PREFS_WORKSPACE = 8480,
    IDC_PREFS_IMAGES = 8481,
    IDC_PREFS_PREVIEW = 8482,
    IDC_PREFS_SELECTION = 8483,
    IDC_PREFS_HIGHLIGHT = 8484,
    IDS_PREFS_NO_IMAGE = 8490,   // "<None>"
};

// The wallpaper library: image n is its string and bitmap kWallpaperFirst + n.
inline constexpr UINT kWallpaperFirst = 0x6000;
inline constexpr const char* kWallpaperModule = "Wallpaper.DLL";

class CPrefsPgGeneral : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgGeneral)
public:
    CPrefsPgGeneral();

    void LoadPrefs() override;
    void SavePrefs() override;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSwitchClicked();
    afx_msg void OnViewChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bAutoRewind = TRUE;
    BOOL m_bFollowScore = TRUE;
    BOOL m_bPlayNotes = TRUE;
    MCCheckList m_views;
    bool m_bLoaded = false;   // changes before the list is filled are the page's own
};

// The preview of one wallpaper. Holds the bitmap of the image last set (kept
// even when its load failed) or none.
class CMiniImage : public CWnd {
    DECLARE_DYNAMIC(CMiniImage)
public:
    CMiniImage();
    ~CMiniImage() override;

    // Shows image `image` of the wallpaper library (-1: none) and redraws.
    void SetImage(int image);
    MCBitmap* GetBitmap() const { return m_pBitmap.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<MCBitmap> m_pBitmap;   // owned; null: no image
};

class CPrefsPgWorkspace : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgWorkspace)
public:
    CPrefsPgWorkspace();

    void LoadPrefs() override;
    void SavePrefs() override;
    BOOL OnInitDialog() override;

    CMiniImage& GetPreview() { return m_preview; }
    // The image selected: its number, -1 for "<None>" or no selection.
    int GetSelectedImage() const;

protected:
    afx_msg void OnImageChanged();
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The list filled from the wallpaper library the profile names.
    void LoadImageNames();
    // Selects the item of image `image` ("<None>" when there is none) and
    // shows `image` in the preview.
    void SetSelectedImage(int image);

    CMiniImage m_preview;
    SECWellButton m_selection;
    SECWellButton m_highlight;
};
