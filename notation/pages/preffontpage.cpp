// The font preference page: the notation's text, expression, lyric and music fonts.
#include "notation/pages/prefpages.h"

#include "model/preferences.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/textfonts.h"
#include "platform/gdi/font.h"
#include "platform/ui/ddx.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"

IMPLEMENT_DYNCREATE(CPrefsPgFont, MCPrefsPage)
IMPLEMENT_DYNAMIC(CFontSample, CStatic)

namespace {

using Kind = DialogControlKind;
// The id shared by the labels, which nothing addresses.
constexpr int IDC_STATIC = -1;

const DialogTemplate kFontTemplate = {"Font", {
    {IDC_STATIC, Kind::Static, "Text Font:", {7, 10, 60, 8}},
    {IDC_PREFS_TEXT_SAMPLE, Kind::Static, "Sample Text", {70, 7, 120, 24}, SS_SUNKEN | SS_NOPREFIX},
    {IDC_PREFS_TEXT_CHANGE, Kind::Push, "Change...", {196, 7, 50, 14}},
    {IDC_STATIC, Kind::Static, "Expression Font:", {7, 44, 60, 8}},
    {IDC_PREFS_EXPRESSION_SAMPLE, Kind::Static, "Sample Expression", {70, 41, 120, 24}, SS_SUNKEN | SS_NOPREFIX},
    {IDC_PREFS_EXPRESSION_CHANGE, Kind::Push, "Change...", {196, 41, 50, 14}},
    {IDC_STATIC, Kind::Static, "Lyric Font:", {7, 78, 60, 8}},
    {IDC_PREFS_LYRIC_SAMPLE, Kind::Static, "Sample Lyric", {70, 75, 120, 24}, SS_SUNKEN | SS_NOPREFIX},
    {IDC_PREFS_LYRIC_CHANGE, Kind::Push, "Change...", {196, 75, 50, 14}},
    {IDC_STATIC, Kind::Static, "Music Font:", {7, 112, 60, 8}},
    {IDC_PREFS_MUSIC_SAMPLE, Kind::Static, "w h q ex p f", {70, 109, 120, 40}, SS_SUNKEN | SS_NOPREFIX},
    {IDC_PREFS_MUSIC_CHANGE, Kind::Push, "Change...", {196, 109, 50, 14}},
}, {252, 182}, {}, WS_CHILD | WS_CAPTION};
DIALOG_RESOURCE(IDD_PREFS_FONT, kFontTemplate);

constexpr const char* kFontSection = "Settings\\Font";

// Each row's key, its font without one and its sample.
struct RowInfo {
    const char* key;
    const char* face;
    int height;   // pixels, negative: character height
    int italic;
    int sample;
};
// Indexed by Row, so the entries must stay in the Row enumeration's order. The heights are
// negative pixel character heights, and only the expression font is italic by default.
constexpr RowInfo kRows[CPrefsPgFont::ROW_COUNT] = {
    {"Text Font", "Arial", -12, 0, IDC_PREFS_TEXT_SAMPLE},
    {"Expression Font", "Times New Roman", -12, 1, IDC_PREFS_EXPRESSION_SAMPLE},
    {"Lyric Font", "Arial", -12, 0, IDC_PREFS_LYRIC_SAMPLE},
    {"Music Font", "Norvane2", -32, 0, IDC_PREFS_MUSIC_SAMPLE},
};

// Fonts are read and written text, lyric, expression, music.
constexpr CPrefsPgFont::Row kStoreOrder[] = {CPrefsPgFont::ROW_TEXT, CPrefsPgFont::ROW_LYRIC,
                                             CPrefsPgFont::ROW_EXPRESSION, CPrefsPgFont::ROW_MUSIC};

// Twips per inch, and points per twip.
constexpr int kLayoutUnits = 1440;
constexpr int kTwipsPerPoint = 20;

// The shared font a row is put into.
MCFont& SharedFont(CPrefsPgFont::Row row) {
    switch (row) {
    case CPrefsPgFont::ROW_TEXT:
        return MCTextFont::GetTextFont();
    case CPrefsPgFont::ROW_EXPRESSION:
        return MCExpressionFont::GetExpressionFont();
    case CPrefsPgFont::ROW_LYRIC:
        return MCLyricFont::GetLyricFont();
    default:
        return MCMusicFont::GetMusicFont();
    }
}

}  // namespace

// ---- CFontSample -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFontSample, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CFontSample::SetSampleFont(CFont* font, BOOL bRedraw) {
    // Only the pointer is kept. The font stays the page's, and it must outlive the sample or be
    // cleared first. A repaint happens only when asked for and once the control has a window.
    m_pFont = font;
    if (bRedraw && m_hWnd) {
        InvalidateRect(nullptr);
        UpdateWindow();
    }
}

// Draws its own sunken edge and face, then the static's own text centred on one line in the chosen
// font.
void CFontSample::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The label's sunken edge, one pixel, then the face behind the text.
    dc.Draw3dRect(&client, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
    client.DeflateRect(1, 1);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    std::string text;
    GetWindowText(text);
    // With no font set, the text is drawn in the context's current font, and nothing is restored
    // afterwards.
    CFont* previous = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (previous)
        dc.SelectObject(previous);
}

// ---- CPrefsPgFont ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrefsPgFont, MCPrefsPage)
    ON_BN_CLICKED(IDC_PREFS_TEXT_CHANGE, &CPrefsPgFont::OnChangeText)
    ON_BN_CLICKED(IDC_PREFS_EXPRESSION_CHANGE, &CPrefsPgFont::OnChangeExpression)
    ON_BN_CLICKED(IDC_PREFS_LYRIC_CHANGE, &CPrefsPgFont::OnChangeLyric)
    ON_BN_CLICKED(IDC_PREFS_MUSIC_CHANGE, &CPrefsPgFont::OnChangeMusic)
END_MESSAGE_MAP()

CPrefsPgFont::CPrefsPgFont() : MCPrefsPage(IDD_PREFS_FONT) {}

CPrefsPgFont::~CPrefsPgFont() {
    // The samples let go of the fonts before the fonts go.
    for (CFontSample& sample : m_samples)
        sample.SetSampleFont(nullptr, FALSE);
}

// Null for a row out of range or one not loaded yet; ChangeFont then does nothing.
CFont* CPrefsPgFont::GetRowFont(int row) const {
    return row >= 0 && row < ROW_COUNT ? m_fonts[static_cast<size_t>(row)].get() : nullptr;
}

// The preferences are loaded after the base's initialisation, and TRUE lets the dialog manager set
// the first focus.
BOOL CPrefsPgFont::OnInitDialog() {
    MCPrefsPage::OnInitDialog();
    LoadPrefs();
    return TRUE;
}

void CPrefsPgFont::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    // Each sample static is bound to its CFontSample, so its painting uses the row's font. The
    // order of the rows plays no part here.
    for (Row row : {ROW_TEXT, ROW_MUSIC, ROW_LYRIC, ROW_EXPRESSION})
        DDX_Control(pDX, kRows[row].sample, GetSample(row));
}

void CPrefsPgFont::LoadPrefs() {
    MCPrefsPage::LoadPrefs();
    // Each font falls back to the row's face, height and italic flag when the profile has none.
    for (Row row : kStoreOrder) {
        const RowInfo& info = kRows[row];
        std::unique_ptr<CFont> font = LoadFontPreference(kFontSection, info.key, info.face, info.height, 0,
                                                         info.italic, 0);
        // The sample gets the new font before the old one is released by the assignment, so it
        // never holds a freed font.
        GetSample(row).SetSampleFont(font.get(), TRUE);
        m_fonts[row] = std::move(font);
    }
}

void CPrefsPgFont::SavePrefs() {
    MCPrefsPage::SavePrefs();
    // Writes the profile first, then pushes each font into the shared font of its row, so the
    // notation takes up the new fonts too.
    for (Row row : kStoreOrder)
        SaveFontPreference(kFontSection, kRows[row].key, m_fonts[row].get());
    for (Row row : {ROW_TEXT, ROW_EXPRESSION, ROW_LYRIC, ROW_MUSIC})
        ApplyFont(m_fonts[row].get(), SharedFont(row));
}

void CPrefsPgFont::ApplyFont(const CFont* font, MCFont& shared) {
    LOGFONT logFont;
    const int zoom = MCPageLayout::GetZoom();
    // Nothing changes when there is no font, its description cannot be read, or the zoom is 0,
    // which the next line divides by.
    if (!font || !font->GetLogFont(&logFont) || zoom == 0)
        return;
    // Pixels at the zoom into points, truncated as integers are: a
    // character height stays negative.
    const int size = static_cast<int>(logFont.lfHeight) * kLayoutUnits / zoom / kTwipsPerPoint;
    shared.SetFontName(GetFaceName(logFont));
    // With lfHeight -12 and a zoom of 96: -12 * 1440 = -17280, divided by 96 gives -180, divided
    // by 20 gives -9. So -9 is passed along with 1440.
    shared.SetFontPointSize(size, kLayoutUnits);
    // Bold only at exactly FW_BOLD: a weight of 600 or 800 is passed as not bold.
    shared.SetFontStyle(logFont.lfWeight == FW_BOLD, logFont.lfItalic != 0, logFont.lfUnderline != 0);
}

// Opens the font dialog on the row's current font. Cancelling, or failing to create the chosen
// font, leaves the row as it was.
void CPrefsPgFont::ChangeFont(int row) {
    LOGFONT logFont;
    CFont* current = GetRowFont(row);
    if (!current || !current->GetLogFont(&logFont))
        return;
    CFontDialog dialog(&logFont, CF_SCREENFONTS | CF_PRINTERFONTS | CF_TTONLY, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONT chosen;
    dialog.GetCurrentFont(&chosen);
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&chosen))
        return;
    // Not a change of the page: the font is written when the sheet is confirmed.
    GetSample(row).SetSampleFont(font.get(), TRUE);
    m_fonts[static_cast<size_t>(row)] = std::move(font);
}

// The four Change buttons only pick the row for ChangeFont.
void CPrefsPgFont::OnChangeText() {
    ChangeFont(ROW_TEXT);
}

void CPrefsPgFont::OnChangeExpression() {
    ChangeFont(ROW_EXPRESSION);
}

void CPrefsPgFont::OnChangeLyric() {
    ChangeFont(ROW_LYRIC);
}

void CPrefsPgFont::OnChangeMusic() {
    ChangeFont(ROW_MUSIC);
}
