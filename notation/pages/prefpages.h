// The notation's three preference pages, shown in the "MusicScore" sheet
// (category 3) after the records InitPlugins adds: the score's layout and
// margins (CPrefsPgCantrel), its four fonts (CPrefsPgFont) and how played
// music is notated (CPrefsPgNotation).
//
// Each page reads all its keys when its window is made (LoadPrefs) and
// writes all of them when the sheet is confirmed (SavePrefs, through
// MCPrefsPage::OnOK), changed or not; none broadcasts anything: the sheet's
// state 1600 makes the readers load the new values. The font page also puts
// the fonts it saves into the notation's shared fonts at once.
//
// Keys: "Settings\Notation" ("MeasuresPerLine", "SystemsPerPage",
// "MultipleMeasures", "MeasureNumbers", "MeasureNumberOptions",
// "Resolution", "Tuplets", "TupletUnit", "Duration"), "Views\Music Score"
// ("StaffColorChoice", "StaffColor", the four margins) and "Settings\Font"
// (the four fonts). User-interface thread only.
#pragma once

#include "interface/document/musicpage.h"
#include "interface/document/pagebases.h"
#include "platform/ui/scrollctrl.h"
#include "platform/ui/static.h"

#include <array>
#include <memory>

class CFont;
class MCFont;

enum : UINT {
    IDD_PREFS_CANTREL = 13392,
    IDC_PREFS_MEASURES_PER_LINE = 13393,
    IDC_PREFS_SYSTEMS_PER_PAGE = 13394,
    IDC_PREFS_STAFF_COLOR = 13395,
    IDC_PREFS_MARGIN_LEFT = 13400,
    IDC_PREFS_MARGIN_RIGHT = 13401,
    IDC_PREFS_MARGIN_TOP = 13402,
    IDC_PREFS_MARGIN_BOTTOM = 13403,
    IDC_PREFS_MULTIPLE_MEASURES = 13405,
    IDC_PREFS_MEASURE_NUMBERS = 13406,
    IDC_PREFS_NUMBER_POSITION = 13407,
    IDC_PREFS_NUMBERS_AT_LINE = 13408,
    IDC_PREFS_NUMBERS_EVERY = 13409,
    IDC_PREFS_NUMBER_INTERVAL = 13410,

    IDD_PREFS_FONT = 13412,
    IDC_PREFS_TEXT_SAMPLE = 13413,
    IDC_PREFS_TEXT_CHANGE = 13414,
    IDC_PREFS_EXPRESSION_SAMPLE = 13415,
    IDC_PREFS_EXPRESSION_CHANGE = 13416,
    IDC_PREFS_LYRIC_SAMPLE = 13417,
    IDC_PREFS_LYRIC_CHANGE = 13418,
    IDC_PREFS_MUSIC_SAMPLE = 13419,
    IDC_PREFS_MUSIC_CHANGE = 13420,

    IDD_PREFS_NOTATION = 13424,
    IDC_PREFS_RESOLUTION = 13425,
    IDC_PREFS_RESOLUTION_SAMPLE = 13426,
    IDC_PREFS_RESOLUTION_LABEL = 13427,
    IDC_PREFS_TUPLETS = 13430,
    IDC_PREFS_TUPLET_TYPE = 13431,
    IDC_PREFS_TUPLET_UNIT = 13432,
    IDC_PREFS_GATE_BAR = 13435,
    IDC_PREFS_GATE = 13436,
    IDS_PREFS_RESOLUTION_FIRST = 13440,   // "Quarter Note" ... "128th Note"
};

// Layout, margins, staff colour and measure numbers. The integers are
// exchanged with the standard range checks (1 to 100), the margins as
// numbers without a range; a refused value keeps the sheet open and writes
// nothing of the page. A loaded page is already modified.
class CPrefsPgCantrel : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgCantrel)
public:
    // The staff colour choices (list 13395).
    enum StaffColorChoice { STAFF_GRAY = 0, STAFF_BLACK = 1, STAFF_STEEL_BLUE = 2 };
    // "Steel Blue" as "StaffColor" holds it (0x00BBGGRR).
    static constexpr COLORREF kSteelBlue = 0x0094695A;

    CPrefsPgCantrel();

    // The colour "StaffColor" is written as for `choice`: "Gray" the
    // button-shadow colour of this moment, "Steel Blue" kSteelBlue, black
    // for "Black" and for no choice.
    static COLORREF StaffColorOf(int choice);

    // The dialog's own initialisation, then LoadPrefs; TRUE.
    BOOL OnInitDialog() override;
    // Every key read with its default into the members, the controls
    // filled, then OnChange (enabled state, page modified).
    void LoadPrefs() override;
    // The controls read back (nothing written when one is refused), then
    // every key in table order.
    void SavePrefs() override;

    int m_nMeasuresPerLine = 0;
    int m_nSystemsPerPage = 0;
    int m_nStaffColorChoice = -1;   // list index, -1 none
    float m_fMarginBottom = 0;      // inches
    float m_fMarginLeft = 0;
    float m_fMarginRight = 0;
    float m_fMarginTop = 0;
    int m_bMultipleMeasures = 0;
    int m_bMeasureNumbers = 0;
    int m_nNumberPosition = -1;     // 0 "Above", 1 "Below", -1 none
    int m_nNumberingMode = 0;       // 0 at the start of each line, 1 every interval
    int m_nNumberInterval = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Saving: opposite margins that leave less than an inch of the paper in
    // use are refused, the second of the pair focused.
    void CheckMarginPairs(CDataExchange* pDX);

    // The measure-number controls enabled as 13406 and 13409 say, and the
    // page modified.
    afx_msg void OnChange();
    // As OnChange; checking 13406 also selects "Above", clearing it clears
    // the position.
    afx_msg void OnMeasureNum();
    DECLARE_MESSAGE_MAP()
};

// A label showing its text in a font the page owns: the page's samples of
// the four fonts, the music-symbol face's codes drawn as its symbols.
class CFontSample : public CStatic {
    DECLARE_DYNAMIC(CFontSample)
public:
    // `font` is borrowed (null: the dialog's font) and must outlive the
    // sample or be replaced first.
    void SetSampleFont(CFont* font, BOOL bRedraw = TRUE);
    CFont* GetSampleFont() const { return m_pFont; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont* m_pFont = nullptr;   // borrowed, may be null
};

// The text, expression, lyric and music fonts. A font is changed through
// the font dialog (which does not mark the page modified) and written and
// put into the shared fonts when the sheet is confirmed.
class CPrefsPgFont : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgFont)
public:
    // The rows, as the keys' order of reading and writing names them.
    enum Row { ROW_TEXT = 0, ROW_EXPRESSION = 1, ROW_LYRIC = 2, ROW_MUSIC = 3, ROW_COUNT = 4 };

    CPrefsPgFont();
    ~CPrefsPgFont() override;

    // The dialog's own initialisation, then LoadPrefs; TRUE.
    BOOL OnInitDialog() override;
    // Each row's font made from its preference (text, lyric, expression,
    // music) and shown by its sample.
    void LoadPrefs() override;
    // The four fonts written (text, lyric, expression, music), then put into
    // the shared fonts (text, expression, lyric, music).
    void SavePrefs() override;

    // Row `row`'s font; null before LoadPrefs.
    CFont* GetRowFont(int row) const;
    CFontSample& GetSample(int row) { return m_samples[static_cast<size_t>(row)]; }

    // Puts `font` into `shared` at the notation's zoom: face, size
    // h x 1440 / zoom / 20 points at 1440 units an inch (truncated), bold
    // only at weight 700. Nothing when the zoom is 0 or there is no font.
    static void ApplyFont(const CFont* font, MCFont& shared);

protected:
    // The four samples taken over (no values exchanged).
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeText();
    afx_msg void OnChangeExpression();
    afx_msg void OnChangeLyric();
    afx_msg void OnChangeMusic();
    DECLARE_MESSAGE_MAP()

private:
    // The font dialog on row `row`'s font; on OK the row takes the font chosen.
    void ChangeFont(int row);

    std::array<std::unique_ptr<CFont>, ROW_COUNT> m_fonts;   // owned; empty before LoadPrefs
    std::array<CFontSample, ROW_COUNT> m_samples;
};

// Resolution, tuplets and the duration gate of the notation engine. No
// data exchange: the handlers set the members and the controls follow them.
class CPrefsPgNotation : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgNotation)
public:
    static constexpr int kResolutionCount = 6;
    static constexpr int kTupletTypeCount = 10;
    static constexpr int kTupletUnitCount = 7;

    CPrefsPgNotation();

    // The trackbar position of a resolution (256ths of a quarter note); -1
    // for a value with none.
    static int PositionOf(int resolution);
    // The resolution of trackbar position `position` (0 to 5).
    static int ResolutionAt(int position);

    // The dialog's own initialisation, the controls attached, the sample
    // note made, then LoadPrefs; TRUE.
    BOOL OnInitDialog() override;
    void LoadPrefs() override;
    // The four members written, in the order resolution, tuplet type,
    // tuplet unit, gate.
    void SavePrefs() override;

    MCMusicButton& GetSample() { return m_sample; }

    int m_nResolution = 256;   // 256ths of a quarter note
    int m_nTupletType = -1;    // -1 no tuplets, else an index of 13431
    int m_nTupletUnit = 3;     // an index of 13432 ("8th Note")
    int m_nDuration = 0;       // percent, 1 to 100

protected:
    // The trackbar's label and the sample's length follow the resolution
    // (an unknown one shows neither); the sample is drawn again at once.
    void UpdateResolution();
    // 13430 and both lists from the tuplet members.
    void UpdateTuplets();
    // The gate's bar and edit from the member.
    void UpdateDuration();

    // The trackbar sets the resolution; the gate's bar steps the gate
    // (clamped 1 to 100). Others' scrolls go to the default handling.
    afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTuplet();
    afx_msg void OnTupletType();
    afx_msg void OnTupletValue();
    // The gate edit left: its number, clamped 1 to 100, becomes the gate.
    afx_msg void OnDuration();
    DECLARE_MESSAGE_MAP()

private:
    CSliderCtrl m_trackbar;
    CStatic m_label;
    MCMusicButton m_sample;     // holds the sample note
    CScrollBar m_gateBar;
};
