/*
 * Implements the text inspector page, whose template is built in code. It edits an ECText's words,
 * bold, italic, underline and point size, and its display's box flag. UpdatePage merges these
 * fields and the text kind over every selected text with notation data, and DoDataExchange moves
 * them between members and controls. UpdateFont previews the merged style in the edit box. Each
 * user edit marks its field changed and the page modified; UpdateEvent writes only the changed
 * fields and adds a notation-data item, plus a staff-name item for a track name whose words
 * changed.
 */
#include "notation/pages/textpage.h"

#include "interface/controls/dlgitem.h"
#include "model/editstates.h"
#include "model/plugin.h"
#include "model/preferences.h"
#include "model/textmarks.h"
#include "notation/autonote/autonote.h"
#include "notation/display/text.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"

#include <cstdlib>
#include <iterator>

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;
constexpr int IDC_TEXT_EDIT = 13841;
constexpr int IDC_TEXT_TYPE = 13842;
constexpr int IDC_TEXT_BOLD = 13843;
constexpr int IDC_TEXT_ITALIC = 13844;
constexpr int IDC_TEXT_UNDERLINE = 13845;
constexpr int IDC_TEXT_BOX = 13846;
constexpr int IDC_TEXT_SIZE = 13848;
// The labels of the text kinds are strings 13850 + kind.
constexpr unsigned IDS_TEXT_KIND_FIRST = 13850;
// The kind of a track's (staff's) name.
constexpr int kTrackNameType = 3;
// A style shown as "the texts disagree".
constexpr int kMixedStyle = 2;

// The text kinds the page labels, each with whether its words may be edited.
struct TextKind {
    int kind;
    bool editable;
};
// Kinds 0 to 15, each editable. A kind not in this table gets no label and leaves the edit's
// read-only state as it was.
constexpr TextKind kTextKinds[] = {
    {0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true},
    {8, true}, {9, true}, {10, true}, {11, true}, {12, true}, {13, true}, {14, true}, {15, true},
};

const char* const kSizes[] = {"", "8", "9", "10", "11", "12", "14", "16", "18",
                              "20", "22", "24", "26", "28", "36", "48", "72"};

constexpr DWORD kToggle = BS_OWNERDRAW;

// WS_GROUP on each group box and on the first toggle splits the controls into separate tab
// sections.
const DialogTemplate kTextTemplate = {"&Appearance", {
    {IDC_STATIC, Kind::Group, "Contents", {4, 4, 232, 64}, WS_GROUP},
    {IDC_TEXT_EDIT, Kind::Edit, "", {10, 16, 220, 34}, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
    {IDC_TEXT_TYPE, Kind::Static, "TYPE", {10, 54, 220, 8}},
    {IDC_STATIC, Kind::Group, "Style", {4, 72, 232, 34}, WS_GROUP},
    {IDC_TEXT_BOLD, Kind::Push, "BOLD", {10, 84, 16, 16}, kToggle | WS_GROUP},
    {IDC_TEXT_ITALIC, Kind::Push, "ITALIC", {28, 84, 16, 16}, kToggle},
    {IDC_TEXT_UNDERLINE, Kind::Push, "UNDERLINE", {46, 84, 16, 16}, kToggle},
    {IDC_TEXT_BOX, Kind::Push, "BOX", {64, 84, 16, 16}, kToggle},
    {IDC_STATIC, Kind::Static, "Size ", {96, 88, 20, 8}},
    {IDC_TEXT_SIZE, Kind::Combo, "", {118, 86, 40, 120}, CBS_DROPDOWNLIST | WS_GROUP},
}, {240, 112}, {}, WS_CHILD};
// Registered under the page's IDD, which the constructor hands to MCInspectorPage.
DIALOG_RESOURCE(PCctText::IDD, kTextTemplate);

// Control ids double as string ids. The kind labels sit at 13850 + kind, so kind 3, the track
// name, is labelled by 13853.
STRING_TABLE(
    {13841, "Enter text for the event"},
    {13842, "Type of text event"},
    {13843, "Make text bold"},
    {13844, "Make text italic"},
    {13845, "Make text underlined"},
    {13846, "Draw frame around text"},
    {13848, "Enter font size for text"},
    {13850, "---"},
    {13851, "Copyright Information"},
    {13852, "Sequence Name"},
    {13853, "Track Name"},
    {13854, "Instrument Name"},
    {13855, "Marker"},
    {13856, "Cue Point"},
    {13857, "Dedication Information"},
    {13858, "Title"},
    {13859, "Subtitle"},
    {13860, "Composer"},
    {13861, "Arranger"},
    {13862, "Text Author"},
    {13863, "Opus Number"},
    {13864, "Rehearsal Letter"},
    {13865, "Rehearsal Number"});

// A linear search that returns null for a kind absent from the table, such as the mixed -1.
const TextKind* FindTextKind(int kind) {
    for (const TextKind& entry : kTextKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(PCctText, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctText, MCInspectorPage)
    ON_EN_CHANGE(IDC_TEXT_EDIT, &PCctText::OnChangeText)
    ON_BN_CLICKED(IDC_TEXT_BOLD, &PCctText::OnBold)
    ON_BN_CLICKED(IDC_TEXT_ITALIC, &PCctText::OnItalic)
    ON_BN_CLICKED(IDC_TEXT_UNDERLINE, &PCctText::OnUnderline)
    ON_BN_CLICKED(IDC_TEXT_BOX, &PCctText::OnBox)
    ON_CBN_SELCHANGE(IDC_TEXT_SIZE, &PCctText::OnChangeSize)
END_MESSAGE_MAP()

PCctText::PCctText() : MCInspectorPage(IDD) {}

PCctText::~PCctText() = default;

BOOL PCctText::InitPage() {
    if (!MCInspectorPage::InitPage())
        return FALSE;
    // Later uses of each control test GetSafeHwnd, so a control not taken over is skipped rather
    // than used.
    MCTakeOverDlgItem(m_edit, IDC_TEXT_EDIT, this);
    if (MCTakeOverDlgItem(m_label, IDC_TEXT_TYPE, this))
        m_label.SetWindowText("");
    const struct {
        MCButton& button;
        int id;
    } toggles[] = {
        {m_bold, IDC_TEXT_BOLD}, {m_italic, IDC_TEXT_ITALIC}, {m_underline, IDC_TEXT_UNDERLINE}, {m_box, IDC_TEXT_BOX},
    };
    // Each style button becomes an edged toggle holding pressed or released, with pictures loaded
    // by AutoLoad under the button's id.
    for (const auto& toggle : toggles) {
        toggle.button.AutoLoad(static_cast<UINT>(toggle.id), this);
        toggle.button.SetTransparentColor(0x00FF0000);
        toggle.button.SetButtonStyle(MCStateButton::STYLE_TOGGLE);
        toggle.button.SetButtonMode(MCStateButton::MODE_EDGED);
    }
    // Templates carry no list items.
    if (MCTakeOverDlgItem(m_sizes, IDC_TEXT_SIZE, this)) {
        // Reset first so that a page initialised again does not list the sizes twice.
        m_sizes.ResetContent();
        for (const char* size : kSizes)
            m_sizes.AddString(size);
    }
    return TRUE;
}

void PCctText::UpdatePage() {
    MCInspectorPage::UpdatePage();
    m_states.Reset();
    if (!m_pEventList)
        return;
    // Stops once every field is mixed. Elements that are not texts, and texts without notation
    // data, are skipped.
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(kFields);) {
        auto* text = dynamic_cast<ECText*>(m_pEventList->GetNext(pos));
        auto* display = text ? dynamic_cast<DCctText*>(text->GetData(DK_NOTATION, 0)) : nullptr;
        if (!display)
            continue;
        m_states.Merge(FIELD_TEXT, m_strText, text->GetText(), std::string());
        // Disagreeing kinds give -1, which FindTextKind does not find, so the label goes blank.
        // Disagreeing styles give 2 and disagreeing sizes give -1.
        m_states.Merge(FIELD_TYPE, m_nType, static_cast<int>(text->GetTextType()), -1);
        m_states.Merge(FIELD_BOLD, m_nBold, text->IsBold(), kMixedStyle);
        m_states.Merge(FIELD_ITALIC, m_nItalic, text->IsItalic(), kMixedStyle);
        m_states.Merge(FIELD_UNDERLINE, m_nUnderline, text->IsUnderline(), kMixedStyle);
        m_states.Merge(FIELD_BOX, m_nBox, display->GetBoxText(), kMixedStyle);
        m_states.Merge(FIELD_SIZE, m_nSize, static_cast<int>(text->GetPointSize()), -1);
    }
}

void PCctText::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    MCButton* const toggles[] = {&m_bold, &m_italic, &m_underline, &m_box};
    int* const values[] = {&m_nBold, &m_nItalic, &m_nUnderline, &m_nBox};
    // Saving reads the controls back: each toggle's state becomes 0 or 1, and the size comes from
    // the selected entry's text.
    if (pDX->m_bSaveAndValidate) {
        if (m_edit.GetSafeHwnd())
            m_edit.GetWindowText(m_strText);
        for (size_t i = 0; i < std::size(toggles); ++i)
            if (toggles[i]->GetSafeHwnd())
                *values[i] = toggles[i]->GetButtonState() ? 1 : 0;
        if (m_sizes.GetSafeHwnd()) {
            const int entry = m_sizes.GetCurSel();
            std::string size;
            if (entry >= 0)
                m_sizes.GetLBText(entry, size);
            // The empty entry is size 0.
            m_nSize = entry >= 0 ? std::atoi(size.c_str()) : -1;
        }
        return;
    }
    if (m_edit.GetSafeHwnd())
        m_edit.SetWindowText(m_strText.c_str());
    if (m_label.GetSafeHwnd()) {
        // Cleared first, so an unknown or mixed kind shows no label.
        m_label.SetWindowText("");
        if (const TextKind* kind = FindTextKind(m_nType)) {
            m_label.SetWindowText(LoadString(IDS_TEXT_KIND_FIRST + static_cast<unsigned>(kind->kind)).c_str());
            if (m_edit.GetSafeHwnd())
                m_edit.SetReadOnly(kind->editable ? FALSE : TRUE);
        }
    }
    // A style the texts disagree on shows released.
    for (size_t i = 0; i < std::size(toggles); ++i)
        if (toggles[i]->GetSafeHwnd())
            toggles[i]->SetButtonState(*values[i] == 1 ? 1 : 0);
    // Previews the merged style. UpdateFont returns early while any font field is mixed, leaving
    // the previous preview.
    UpdateFont();
    if (m_sizes.GetSafeHwnd()) {
        // Cleared first, so a size no entry starts with, such as the mixed -1, leaves nothing
        // selected.
        m_sizes.SetCurSel(-1);
        // The first entry that begins with the size's digits.
        m_sizes.SelectString(-1, std::to_string(m_nSize).c_str());
    }
}

void PCctText::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    // Texts without notation data are left unchanged and get no item.
    MCInspectorPage::UpdateEvent(event, edit);
    auto* text = dynamic_cast<ECText*>(event);
    auto* display = text ? dynamic_cast<DCctText*>(text->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return;
    if (m_states.IsChanged(FIELD_TEXT)) {
        text->SetText(m_strText);
        // The kind field is shown but not written here. A track name whose words changed also gets
        // a staff-name item.
        if (text->GetTextType() == kTrackNameType)
            edit->AddItem(event, EDITITEM_STAFF_NAME);
    }
    // Only the low bit of each style is written, so 1 turns the style on and 0 turns it off.
    if (m_states.IsChanged(FIELD_BOLD))
        text->SetBold(m_nBold & 1);
    if (m_states.IsChanged(FIELD_ITALIC))
        text->SetItalic(m_nItalic & 1);
    if (m_states.IsChanged(FIELD_UNDERLINE))
        text->SetUnderline(m_nUnderline & 1);
    if (m_states.IsChanged(FIELD_BOX))
        display->SetBoxText(m_nBox & 1);
    // The size is cut to its low byte; every listed size, up to 72, fits.
    if (m_states.IsChanged(FIELD_SIZE))
        text->SetPointSize(static_cast<unsigned short>(m_nSize & 0xFF));
    // Every text with notation data gets this item, even when no field changed.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctText::UpdateFont() {
    // While the texts disagree on the style no one preview is right.
    for (Field field : {FIELD_BOLD, FIELD_ITALIC, FIELD_UNDERLINE, FIELD_SIZE})
        if (m_states.IsMixed(field))
            return;
    // Arial stays when no text-font preference loads or its LOGFONT cannot be read.
    std::string face = "Arial";
    if (std::unique_ptr<CFont> textFont = LoadFontPreference("Settings\\Font", "Text Font", "Arial", -12, 0, 0, 0)) {
        LOGFONT logFont;
        if (textFont->GetLogFont(&logFont))
            face = logFont.lfFaceName;
    }
    auto font = std::make_unique<CFont>();
    // A negative height asks GDI for a character height of m_nSize, so size 12 passes -12. Weight
    // 700 is bold and 400 is normal.
    font->CreateFont(-m_nSize, 0, 0, 0, m_nBold ? 700 : 400, static_cast<uint8_t>(m_nItalic),
                     static_cast<uint8_t>(m_nUnderline), 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (m_edit.GetSafeHwnd())
        m_edit.SetFont(font.get(), TRUE);
    // The edit does not own a font it is given, so the page keeps it. Moving the new font in frees
    // the previous one only after the edit has switched.
    m_pFont = std::move(font);
}

void PCctText::OnChangeText() {
    m_states.Set(FIELD_TEXT, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void PCctText::OnStyleChanged(Field field) {
    m_states.Set(field, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
    // Reads every control back before UpdateFont, so the preview shows the style just clicked.
    UpdateData(TRUE);
    UpdateFont();
}

void PCctText::OnBold() {
    OnStyleChanged(FIELD_BOLD);
}

void PCctText::OnItalic() {
    OnStyleChanged(FIELD_ITALIC);
}

void PCctText::OnUnderline() {
    OnStyleChanged(FIELD_UNDERLINE);
}

void PCctText::OnBox() {
    OnStyleChanged(FIELD_BOX);
}

void PCctText::OnChangeSize() {
    OnStyleChanged(FIELD_SIZE);
}
