// The colour well: controls for choosing a colour.
//
// SECWellButton is a push button showing its colour as a swatch beside a
// drop-down arrow; a click opens SECPopupColorWell, a pop-up grid of 20
// colour cells (4 columns, 5 rows) with an optional "&Other..." button that
// leads to the colour dialog. A colour chosen there reaches the button's
// parent as WM_WELL_COLORCHANGED (wParam the button's id, lParam the colour).
// SECColorWell is the grid itself, embeddable in any window; it tells its
// parent of every selection the same way. SECOwnerDrawButton is the drawing
// base of the buttons (3D frame, focus, disabled look); SECBitmapButton and
// SECMenuButton are present only with what the notes at their classes say.
//
// The same sources are compiled into the notation plug-in and into the
// preferences library, and each shared object keeps its copy to itself
// (notation/CMakeLists.txt): with its own statics, neither binds to the
// other's. So nothing of these classes is defined in this header: an inline
// member would be emitted, and exported, by every user.
//
// User-interface thread only.
#pragma once

#include "platform/gdi/gdiobj.h"
#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>

class CDC;

// A colour chosen (wParam: the sender's control id, 0 from a pop-up to its
// owner button; lParam: the colour, 0x00BBGGRR). Sent by a well to its
// parent, by a pop-up to its owner button, by a well button to its parent.
inline constexpr UINT WM_WELL_COLORCHANGED = 0x465;
// Posted by a pop-up to its owner button: open the colour dialog. No arguments.
inline constexpr UINT WM_WELL_COLORDIALOG = 0x466;

// The "&Other..." button inside a well, and its caption's string.
inline constexpr UINT ID_WELL_OTHER = 0xEA31;
inline constexpr UINT IDS_WELL_OTHER = 20616;

// The style bit of a well with a 3D border (CreateWell).
inline constexpr DWORD WELL_3DBORDER = 0x0001;

// How a cell came to be selected (SECColorWell::SelectCell).
enum : int { WELL_SELECT_KEY = 0, WELL_SELECT_TRACK = 1, WELL_SELECT_CHOOSE = 2 };

// ---- the owner-drawn button ------------------------------------------------------------

// A push button drawn by its own class: a 3D frame, the content a derived
// class draws, the etched look when disabled, and a focus rectangle. A click
// (mouse or space bar) calls OnClicked.
class SECOwnerDrawButton : public CButton {
    DECLARE_DYNAMIC(SECOwnerDrawButton)
public:
    SECOwnerDrawButton();
    ~SECOwnerDrawButton() override;

    // Takes over the parent's control `id` (made by a dialog template as a
    // push button) and makes it owner-drawn. FALSE when there is none.
    virtual BOOL AttachButton(UINT id, CWnd* parent);
    // Makes the button with BS_OWNERDRAW added to `style`.
    virtual BOOL CreateButton(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // After a click; the base does nothing.
    virtual void OnClicked();
    // Around each drawing: `screenDC` the item's DC, `drawDC` the one drawn
    // on (a memory DC, or the screen's when none could be made).
    virtual void PreDraw(CDC* screenDC, CDC* drawDC);
    virtual void PostDraw(CDC* screenDC, CDC* drawDC);
    // Etches what `dc` holds, (width x height) from its origin.
    virtual void DrawDisabled(CDC* dc, int width, int height);
    virtual void PaintFocusRect(CDC* dc, const CRect& rect) = 0;
    virtual void DrawFocus(CDC* dc, LPDRAWITEMSTRUCT item);
    // Draws the frame; answers the rectangle left for the content.
    virtual CRect DrawFrame(CDC* dc, LPDRAWITEMSTRUCT item);
    virtual void DrawContent(CDC* dc, LPDRAWITEMSTRUCT item, const CRect& rect) = 0;

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    BOOL IsNewLook() const;

protected:
    afx_msg void OnSysColorChange();
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnReflectedClick();

    // The drawing colours of every owner-drawn button, read at construction
    // and on each system colour change.
    static void LoadColors();
    static COLORREF s_face, s_shadow, s_highlight, s_frame;

    BOOL m_bNewLook = TRUE;   // the frame style and focus inset of newer systems

    DECLARE_MESSAGE_MAP()
};

// ---- the grid --------------------------------------------------------------------------

class SECOtherButton;

// A grid of colour cells, 4 columns by 5 rows, with an optional "&Other..."
// button below it and a custom cell for a colour outside the grid. Arrows
// move the selection, a click selects; each selection is told to the parent.
class SECColorWell : public CWnd {
    DECLARE_DYNCREATE(SECColorWell)
public:
    SECColorWell();
    ~SECColorWell() override;

    // Makes the well at (x, y) in the parent (dialog units of the parent with
    // `inDialogUnits`); `style` may carry WELL_3DBORDER and a pop-up style.
    virtual BOOL CreateWell(DWORD style, int x, int y, CWnd* parent, UINT id, BOOL inDialogUnits,
                            BOOL hasOther, void* createParam = nullptr);
    // `origin`: the top-left of the first cell in client coordinates.
    virtual void DrawCell(CDC* dc, CPoint origin, int column, int row);
    virtual void DrawSelectedCell(CDC* dc, CPoint origin, int column, int row);
    // Tells of the selected colour (WM_WELL_COLORCHANGED to the parent).
    virtual void NotifyColor();
    // `how`: WELL_SELECT_KEY, _TRACK or _CHOOSE.
    virtual void SelectCell(int column, int row, int how);
    virtual BOOL CreatePalette();
    virtual void SetGridSize();
    // May change the grid colours before they become the palette; `filled`
    // tells whether the system's palette gave them. The base changes nothing.
    virtual void FillColors(PALETTEENTRY* entries, int count, BOOL filled);
    virtual DWORD GetColorDialogFlags() const;
    virtual UINT GetClassStyle() const;
    virtual void Reset();
    virtual BOOL HasFocusFrame() const;

    // Selects the cell of `color` (see the class's source for colours
    // outside the grid).
    void SelectColor(COLORREF color);
    // The selected cell's colour.
    COLORREF GetColor() const;
    void SetTracking(BOOL tracking);
    void SetPaletteMode(BOOL paletteMode);

    // What a caller or test reads of the grid.
    int GetSelectedColumn() const;
    int GetSelectedRow() const;
    BOOL IsCustomShown() const;
    BOOL IsCustomCell(int column, int row) const;
    int GetColumns() const;
    int GetRows() const;
    CSize GetCellSize() const;
    // The cell's rectangle in client coordinates (the custom cell's too).
    CRect GetCellRect(int column, int row) const;
    // The cell under a client point; FALSE when none.
    BOOL CellFromPoint(CPoint point, int* column, int* row) const;
    CButton* GetOtherButton() const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnOther();
    afx_msg void OnSysColorChange();

    // The colour of a cell as drawn (a palette index in palette mode).
    COLORREF CellColor(int column, int row) const;
    BOOL IsCellVisible(int column, int row) const;
    void InvalidateCell(int column, int row);
    // The cell a key moves the selection to (arrows); FALSE for other keys.
    BOOL NextCell(UINT nChar, int* column, int* row) const;
    // The size of the well from its cells and borders.
    CSize WellSize() const;
    // Cell size and border from the parent; the first cell's place.
    void ComputeCellSize(CWnd* parent);
    CPoint CellOrigin() const;

    static void LoadColors();
    static COLORREF s_face, s_shadow, s_highlight, s_frame, s_light, s_darkShadow;

    std::unique_ptr<CPalette> m_pPalette;   // owned; grid colours and the custom entry
    int m_nRows = 5;
    int m_nCols = 4;
    int m_nCustomCol = 3;
    int m_nCustomRow = 5;
    int m_nCellHeight = 0;
    int m_nCellWidth = 0;
    int m_nBorderX = 2;
    int m_nBorderY = 2;
    int m_nRowPitch = 0;
    int m_nSelRow = 1;
    int m_nSelCol = 1;
    int m_nCustomIndex = 20;
    BOOL m_bFocused = FALSE;
    BOOL m_bTracking = FALSE;
    BOOL m_bHasOther = FALSE;
    BOOL m_bCustomShown = FALSE;
    BOOL m_bPaletteMode = FALSE;
    DWORD m_dwWellStyle = 0;                     // as CreateWell was given it
    std::unique_ptr<CBrush> m_pFaceBrush;        // owned
    std::unique_ptr<SECOtherButton> m_pOther;    // owned; null without "&Other..."

    DECLARE_MESSAGE_MAP()
};

class SECWellButton;

// The grid as a pop-up below (or above) its owner button, holding the
// mouse capture while open. Arrows and tracking only move the highlight; a
// click, Enter or the space bar choose and close; Escape closes.
class SECPopupColorWell : public SECColorWell {
    DECLARE_DYNCREATE(SECPopupColorWell)
public:
    SECPopupColorWell();
    ~SECPopupColorWell() override;

    // Opens the pop-up for a button whose screen rectangle is `buttonRect`.
    virtual BOOL CreatePopup(DWORD style, const RECT& buttonRect, CWnd* parent, BOOL hasOther, UINT id);

    void NotifyColor() override;
    void SelectCell(int column, int row, int how) override;
    UINT GetClassStyle() const override;
    void Reset() override;
    BOOL HasFocusFrame() const override;

    BOOL IsActive() const;
    void SetOwner(SECWellButton* button);

    // Closes the pop-up without a choice.
    void Close();

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnOther();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnNcDestroy();
    // A frameless top-level window.
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;

    SECWellButton* m_pOwnerButton = nullptr;   // borrowed, may be null
    BOOL m_bActive = FALSE;

    DECLARE_MESSAGE_MAP()
};

// ---- the well button -------------------------------------------------------------------

// A push button showing a colour; a click opens the pop-up grid. A colour
// chosen there is stored, drawn, and sent to the parent.
class SECWellButton : public SECOwnerDrawButton {
    DECLARE_DYNCREATE(SECWellButton)
public:
    SECWellButton();
    ~SECWellButton() override;

    void OnClicked() override;
    void PreDraw(CDC* screenDC, CDC* drawDC) override;
    void PostDraw(CDC* screenDC, CDC* drawDC) override;
    void PaintFocusRect(CDC* dc, const CRect& rect) override;
    void DrawContent(CDC* dc, LPDRAWITEMSTRUCT item, const CRect& rect) override;
    virtual void ShowPopup();
    virtual BOOL CreatePalette();
    virtual DWORD GetColorDialogFlags() const;

    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    void SetPaletteMode(BOOL paletteMode);
    void SetOtherButton(BOOL otherButton);

    // The pop-up (its window exists only while it is open, and no longer
    // than the button's).
    SECPopupColorWell& GetPopup();
    // The swatch's rectangle for a content rectangle (client coordinates).
    static CRect SwatchRect(const CRect& content);

protected:
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColorDialog(WPARAM wParam, LPARAM lParam);
    // Closes the pop-up.
    afx_msg void OnDestroy();

    std::unique_ptr<SECPopupColorWell> m_pPopup;   // owned
    std::unique_ptr<CPalette> m_pPalette;          // owned; one entry, the colour
    BOOL m_bPaletteMode = FALSE;
    BOOL m_bOtherButton = TRUE;
    CPalette* m_pOldPalette = nullptr;             // borrowed while drawing

    DECLARE_MESSAGE_MAP()
};

// ---- the bitmap buttons (present in part) ----------------------------------------------

// A button showing a bitmap resource. Only its reaction to a system colour
// change is here: the bitmap is loaded again with its standard greys mapped to
// the current system colours. No part of the program creates one.
class SECBitmapButton : public SECOwnerDrawButton {
    DECLARE_DYNCREATE(SECBitmapButton)
public:
    SECBitmapButton();
    ~SECBitmapButton() override;

    // Shows the bitmap resource `id`; FALSE when there is none.
    BOOL SetBitmap(UINT id);
    CBitmap* GetBitmap() const;

    void PaintFocusRect(CDC* dc, const CRect& rect) override;
    void DrawContent(CDC* dc, LPDRAWITEMSTRUCT item, const CRect& rect) override;

protected:
    afx_msg void OnSysColorChange();
    afx_msg void OnSize(UINT nType, int cx, int cy);

    // Loads the bitmap with its colour table mapped to the system colours.
    BOOL LoadMappedBitmap();

    UINT m_nBitmapId = 0;
    std::unique_ptr<CBitmap> m_pBitmap;   // owned, may be null

    DECLARE_MESSAGE_MAP()
};

// A bitmap button for a menu; nothing of its own.
class SECMenuButton : public SECBitmapButton {
    DECLARE_DYNCREATE(SECMenuButton)
public:
    SECMenuButton();
};

// ---- the "&Other..." button ------------------------------------------------------------

// The push button inside a well: keeps Tab and, in a pop-up, the arrows for
// the well.
class SECOtherButton : public CButton {
public:
    explicit SECOtherButton(SECColorWell& well);
    ~SECOtherButton() override;

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    SECColorWell& m_well;   // borrowed, the well holding this button

    DECLARE_MESSAGE_MAP()
};
