/*
 * Edits the voice, notehead, stem direction and side, and stem height of notes. A second page,
 * which derives from the first, adds the slash and slur flags of grace notes. Both pages build
 * their dialogs from one shared list of controls and bind owner-drawn sample notes to the head and
 * stem buttons. UpdatePage merges each field over the notes that have display data, using -1 for
 * mixed. The button handlers and the change handlers mark a field as changed. UpdateEvent writes
 * back only the changed fields, each one only when it is not mixed. The grace-note page instead
 * writes slash and slur whenever the selection agrees on them.
 */
#include "notation/pages/notepages.h"

#include "model/editstates.h"
#include "model/notes.h"
#include "model/time.h"
#include "notation/autonote/autonote.h"
#include "notation/display/gracenote.h"
#include "notation/display/note.h"
#include "interface/controls/ddx.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"

#include <string>
#include <vector>

// The grace-note page derives from the note page and reuses its controls, its merge and its write.
IMPLEMENT_DYNCREATE(PCctNote, MCInspectorPage)
IMPLEMENT_DYNCREATE(PCctGraceNote, PCctNote)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// The voice list shows the numbers 1 to 8, at indexes 0 to 7.
constexpr int kVoices = 8;
// The largest stem height the spin edit allows. It also fits the BYTE that SetStemLength takes.
constexpr int kStemHeightMax = 255;
// A word with this bit has no voice and no track.
constexpr unsigned kNoVoiceTrack = 0x8000;

// The notehead style each button writes, by index.
constexpr BYTE kNoteheadStyles[PCctNote::kHeadCount] = {
    DCctNote::STYLE_NORMAL, DCctNote::STYLE_DIAMOND, DCctNote::STYLE_SQUARE, DCctNote::STYLE_X,
    DCctNote::STYLE_SLASH,  5, 6, DCctNote::STYLE_NONE};
// The stem buttons: direction and side, by index.
constexpr struct { int direction, side; } kStems[PCctNote::kStemCount] = {{0, 1}, {1, 0}};

// The controls both note pages have; `stemWidth` narrows the stem group
// (the grace-note page puts its own group beside it).
std::vector<DialogItem> NoteItems(int stemWidth) {
    // The controls are shared by both templates, so the ids are the same on both pages.
    std::vector<DialogItem> items = {
        {IDC_STATIC, Kind::Static, "Voice", {6, 6, 30, 8}},
        // LBS_NOTIFY: a voice the user chooses must reach OnChangeVoice, or
        // the choice neither enables Apply nor is written.
        {IDC_NOTE_VOICE, Kind::ListBox, "", {6, 16, 30, 84}, LBS_NOTIFY | WS_GROUP},
        {IDC_STATIC, Kind::Group, "Head", {42, 4, 112, 56}},
    };
    // The head buttons form a grid of four per row, 26 units apart across and 20 units apart down.
    // For example, i = 5 lands at x = 74, y = 36.
    for (int i = 0; i < PCctNote::kHeadCount; ++i)
        items.push_back({static_cast<int>(IDC_NOTE_HEAD_FIRST) + i, Kind::Push, "",
                         {48 + (i % 4) * 26, 16 + (i / 4) * 20, 24, 18}, BS_OWNERDRAW | (i == 0 ? WS_GROUP : 0)});
    items.push_back({IDC_STATIC, Kind::Group, "Stem", {42, 62, stemWidth, 40}});
    items.push_back({IDC_NOTE_STEM_UP, Kind::Push, "U", {48, 74, 18, 22}, BS_OWNERDRAW | WS_GROUP});
    items.push_back({IDC_NOTE_STEM_DOWN, Kind::Push, "D", {68, 74, 18, 22}, BS_OWNERDRAW});
    items.push_back({IDC_STATIC, Kind::Static, "Height", {90, 74, 26, 8}});
    items.push_back({IDC_NOTE_STEMHEIGHT, Kind::Edit, "", {90, 84, 32, 12}, WS_GROUP});
    return items;
}

std::vector<DialogItem> GraceNoteItems() {
    // The stem group is narrowed to 84, ending at x = 126, so the slash and slur group can start
    // at x = 130.
    std::vector<DialogItem> items = NoteItems(84);
    items.push_back({IDC_STATIC, Kind::Group, "Stem", {130, 62, 50, 40}});
    items.push_back({IDC_GRACE_SLASH, Kind::Check, "Slash", {136, 74, 40, 10}, BS_AUTO3STATE | WS_GROUP});
    items.push_back({IDC_GRACE_SLUR, Kind::Check, "Slur", {136, 86, 40, 10}, BS_AUTO3STATE});
    return items;
}

const DialogTemplate kNoteTemplate = {"&Appearance", NoteItems(112), {186, 108}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_CCT_NOTE, kNoteTemplate);
const DialogTemplate kGraceNoteTemplate = {"&Appearance", GraceNoteItems(), {186, 108}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_CCT_GRACENOTE, kGraceNoteTemplate);

STRING_TABLE({IDC_NOTE_VOICE, "Voice number for tracks containing multiple voices"},
             {IDC_NOTE_STEMHEIGHT, "Height of the stems on notes or groups of notes"},
             {13573, "Normal"}, {13574, "Diamond"}, {13575, "Square"}, {13576, "X"}, {13577, "Slash"},
             {13578, "Triangle"}, {13579, "Cross"}, {13580, "None"},
             {IDC_NOTE_STEM_UP, "Stem Up"}, {IDC_NOTE_STEM_DOWN, "Stem Down"});

// The stem button index of a direction and side; -1 when no button shows them.
int StemIndex(int direction, int side) {
    // Only the pairs {0, 1} and {1, 0} have buttons. Any other pair gives -1, which is merged like
    // a mixed value.
    for (int i = 0; i < PCctNote::kStemCount; ++i)
        if (kStems[i].direction == direction && kStems[i].side == side)
            return i;
    return -1;
}

// A quarter note at time 0 with its display data, for a sample.
ECNote* NewSampleNote() {
    // Each sample gets its own new note. After binding, the button holds it, or BindSample lets it
    // go.
    auto* note = new ECNote;
    MCTime start(0.0f), length(1.0f);
    note->SetTime(&start);
    note->SetDuration(&length);
    return note;
}

// With create 0, a note without display data yields null and is skipped. With create 1, the data
// is made first.
DCctNote* NoteData(ECBase* event, int create) {
    return event ? dynamic_cast<DCctNote*>(event->GetData(DK_NOTATION, create)) : nullptr;
}

// Binds `sample` to `button`; a sample no button took is let go.
void BindSample(MCMusicButton& button, UINT id, CWnd* page, ECBase* sample) {
    if (!button.SubclassMusicButton(id, page, sample)) {
        sample->Ref();
        sample->Unref(1);
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(PCctNote, MCInspectorPage)
    ON_LBN_SELCHANGE(IDC_NOTE_VOICE, &PCctNote::OnChangeVoice)
    ON_EN_CHANGE(IDC_NOTE_STEMHEIGHT, &PCctNote::OnChangeStemHeight)
    ON_COMMAND_RANGE(IDC_NOTE_HEAD_FIRST, IDC_NOTE_HEAD_LAST, &PCctNote::OnChangeHead)
    ON_COMMAND_RANGE(IDC_NOTE_STEM_UP, IDC_NOTE_STEM_DOWN, &PCctNote::OnChangeStemDir)
END_MESSAGE_MAP()

PCctNote::PCctNote() : PCctNote(IDD) {}
PCctNote::PCctNote(UINT nIDTemplate) : MCInspectorPage(nIDTemplate) {}

// An index out of range falls back to the first style.
BYTE PCctNote::NoteheadStyleOfIndex(int index) {
    return index >= 0 && index < kHeadCount ? kNoteheadStyles[index] : kNoteheadStyles[0];
}

// A style that is not in the table shows as the first button rather than none.
int PCctNote::IndexOfNoteheadStyle(BYTE style) {
    for (int i = 0; i < kHeadCount; ++i)
        if (kNoteheadStyles[i] == style)
            return i;
    return 0;
}

BOOL PCctNote::InitPage() {
    // The base's InitPage is called first, so the dialog controls exist before the samples are
    // bound to them.
    const BOOL result = MCInspectorPage::InitPage();
    for (int i = 0; i < kHeadCount; ++i) {
        ECNote* sample = NewSampleNote();
        // Each head sample differs from the others only in its notehead style.
        if (DCctNote* data = NoteData(sample, 1))
            data->SetNoteheadStyle(kNoteheadStyles[i], 1);
        BindSample(m_heads[i], IDC_NOTE_HEAD_FIRST + static_cast<UINT>(i), this, sample);
    }
    for (int i = 0; i < kStemCount; ++i) {
        ECNote* sample = NewSampleNote();
        if (DCctNote* data = NoteData(sample, 1)) {
            data->SetStemDirection(kStems[i].direction, 1);
            data->SetStemSide(kStems[i].side, 1);
        }
        BindSample(m_stems[i], IDC_NOTE_STEM_UP + static_cast<UINT>(i), this, sample);
    }
    // The 0-to-255 range is set only when the edit was subclassed.
    if (m_stemHeight.SubclassSpinEdit(IDC_NOTE_STEMHEIGHT, this, MCSpinEdit::SPIN_ALIGN_RIGHT))
        m_stemHeight.SetRange(0, kStemHeightMax);
    // The list's items are the voices' numbers, from 1.
    if (auto* voices = dynamic_cast<CListBox*>(GetDlgItem(IDC_NOTE_VOICE))) {
        voices->ResetContent();
        for (int voice = 1; voice <= kVoices; ++voice)
            voices->AddString(std::to_string(voice).c_str());
    }
    return result;
}

void PCctNote::UpdatePage() {
    MCInspectorPage::UpdatePage();
    // The indeterminate mark from the last selection is cleared before the merge can set it again.
    if (m_stemHeight.GetSafeHwnd())
        m_stemHeight.SetIndeterminate(0);
    m_nVoice = -1;
    // The states are reset before the loop, so the first note merged sets each field.
    m_states.Reset();
    MCEventList* events = GetEventList();
    for (POSITION pos = events ? events->GetHeadPosition() : nullptr; pos;) {
        ECBase* event = events->GetNext(pos);
        DCctNote* data = NoteData(event, 0);
        if (!data)
            continue;
        const MCVoiceTrack* word = event->GetVoiceTrack();
        // A note without a voice-track word, or with the 0x8000 bit set, merges as voice 15.
        // Otherwise the voice is the low four bits; for example, 0x0123 gives 3.
        const unsigned value = word ? word->GetValue() : kNoVoiceTrack;
        const int voice = (value & kNoVoiceTrack) ? 15 : static_cast<int>(value & 0xF);
        m_states.Merge(FIELD_VOICE, m_nVoice, voice, -1);
        m_states.Merge(FIELD_NOTEHEAD, m_nNotehead, IndexOfNoteheadStyle(data->GetNoteheadStyle()), -1);
        m_states.Merge(FIELD_STEMDIR, m_nStemDir, StemIndex(data->GetStemDirection(), data->GetStemSide()), -1);
        // When MergeKeepFirst reports true, the height keeps the first note's value but the spin
        // edit shows as indeterminate.
        if (m_states.MergeKeepFirst(FIELD_STEMHEIGHT, m_nStemHeight, static_cast<int>(data->GetStemLength())) &&
            m_stemHeight.GetSafeHwnd())
            m_stemHeight.SetIndeterminate(1);
        // Stops once AllMixed(4) reports true.
        if (m_states.AllMixed(4))
            break;
    }
}

void PCctNote::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    DDX_LBIndex(pDX, IDC_NOTE_VOICE, m_nVoice);
    DDX_SpinEdit(pDX, IDC_NOTE_STEMHEIGHT, m_nStemHeight);
    if (!pDX->m_bSaveAndValidate) {
        m_bFilling = TRUE;
        // Presses the merged head and stem buttons without marking them changed. A -1 index gives
        // an out-of-range id, so every button shows as released.
        OnChangeHead(IDC_NOTE_HEAD_FIRST + static_cast<UINT>(m_nNotehead));
        OnChangeStemDir(IDC_NOTE_STEM_UP + static_cast<UINT>(m_nStemDir));
        m_bFilling = FALSE;
    }
}

void PCctNote::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    // With create 1, a note that had no display data gets some here.
    DCctNote* data = NoteData(event, 1);
    if (!data)
        return;
    // A value of -1 means mixed, so the voice is left alone.
    if (m_states.IsChanged(FIELD_VOICE) && m_nVoice >= 0) {
        if (MCVoiceTrack* word = event->GetVoiceTrack()) {
            // The track stays; the word has a voice again.
            const unsigned track = word->GetValue() & 0x7FF0;
            word->SetValue(static_cast<unsigned short>(track | (static_cast<unsigned>(m_nVoice) & 0xF)));
        }
        edit->AddItem(event, EDITITEM_VOICETRACK);
    }
    if (m_states.IsChanged(FIELD_NOTEHEAD) && m_nNotehead >= 0)
        data->SetNoteheadStyle(NoteheadStyleOfIndex(m_nNotehead), 1);
    // The stem index is checked against the table before it is used to look up kStems.
    if (m_states.IsChanged(FIELD_STEMDIR) && m_nStemDir >= 0 && m_nStemDir < kStemCount) {
        data->SetStemDirection(kStems[m_nStemDir].direction, 1);
        data->SetStemSide(kStems[m_nStemDir].side, 1);
    }
    if (m_states.IsChanged(FIELD_STEMHEIGHT))
        // The display class adds its own length for short values.
        data->SetStemLength(static_cast<BYTE>(m_nStemHeight), 1, 1);
    // This item is added for every note that has display data, even when only the voice changed.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctNote::OnChangeVoice() {
    // A voice the user chooses is always a change; no filling guard is needed here.
    m_states.Set(FIELD_VOICE, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void PCctNote::OnChangeStemHeight() {
    m_states.Set(FIELD_STEMHEIGHT, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void PCctNote::OnChangeHead(UINT id) {
    // The index is counted from the first head id, so an id outside the range releases every
    // button and chooses nothing.
    const int index = static_cast<int>(id) - static_cast<int>(IDC_NOTE_HEAD_FIRST);
    for (int i = 0; i < kHeadCount; ++i)
        if (m_heads[i].GetSafeHwnd()) {
            m_heads[i].SetButtonState(i == index ? 1 : 0);
            m_heads[i].Invalidate(FALSE);
        }
    if (index < 0 || index >= kHeadCount)
        return;   // none pressed: nothing chosen
    m_nNotehead = index;
    // While the page is filling itself, the press only shows the merged style and is not counted
    // as a change.
    if (!m_bFilling) {
        m_states.Set(FIELD_NOTEHEAD, FIELD_CHANGED);
        SetModifiedFlag(TRUE);
    }
}

void PCctNote::OnChangeStemDir(UINT id) {
    // Works the same way as OnChangeHead, using the stem ids and the stem table.
    const int index = static_cast<int>(id) - static_cast<int>(IDC_NOTE_STEM_UP);
    for (int i = 0; i < kStemCount; ++i)
        if (m_stems[i].GetSafeHwnd()) {
            m_stems[i].SetButtonState(i == index ? 1 : 0);
            m_stems[i].Invalidate(FALSE);
        }
    if (index < 0 || index >= kStemCount)
        return;
    m_nStemDir = index;
    if (!m_bFilling) {
        m_states.Set(FIELD_STEMDIR, FIELD_CHANGED);
        SetModifiedFlag(TRUE);
    }
}

// ---- grace notes -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PCctGraceNote, PCctNote)
    ON_BN_CLICKED(IDC_GRACE_SLASH, &PCctGraceNote::OnChange)
    ON_BN_CLICKED(IDC_GRACE_SLUR, &PCctGraceNote::OnChange)
END_MESSAGE_MAP()

PCctGraceNote::PCctGraceNote() : PCctNote(IDD) {}

BOOL PCctGraceNote::InitPage() {
    // The voice list is built by the base and then disabled.
    const BOOL result = PCctNote::InitPage();
    // A grace note's voice is not edited here.
    if (CWnd* voices = GetDlgItem(IDC_NOTE_VOICE))
        voices->EnableWindow(FALSE);
    return result;
}

void PCctGraceNote::UpdatePage() {
    // The base merge runs first. The slash and slur are then merged in a separate pass over the
    // same selection.
    PCctNote::UpdatePage();
    bool first = true;
    MCEventList* events = GetEventList();
    for (POSITION pos = events ? events->GetHeadPosition() : nullptr; pos;) {
        // Notes whose display data is not grace-note data are skipped, so they leave slash and
        // slur unaffected.
        auto* data = dynamic_cast<DCctGraceNote*>(NoteData(events->GetNext(pos), 0));
        if (!data)
            continue;
        // The first grace note sets both values. Each later one can only turn a value to kMixed.
        if (first) {
            m_nSlash = data->GetSlash();
            m_nSlur = data->GetSlur();
            first = false;
            continue;
        }
        if (m_nSlash != data->GetSlash())
            m_nSlash = kMixed;
        if (m_nSlur != data->GetSlur())
            m_nSlur = kMixed;
        // Stops once both values are mixed, since later notes cannot change either one.
        if (m_nSlash == kMixed && m_nSlur == kMixed)
            break;
    }
}

void PCctGraceNote::DoDataExchange(CDataExchange* pDX) {
    PCctNote::DoDataExchange(pDX);
    // The checkboxes are three-state, so a mixed selection can show as neither on nor off.
    DDX_Check(pDX, IDC_GRACE_SLASH, m_nSlash);
    DDX_Check(pDX, IDC_GRACE_SLUR, m_nSlur);
}

void PCctGraceNote::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    PCctNote::UpdateEvent(event, edit);
    // With create 0, because the base call above has already made any missing data.
    auto* data = dynamic_cast<DCctGraceNote*>(NoteData(event, 0));
    if (!data)
        return;
    // Written on every apply, changed or not, unless the selection disagrees.
    if (m_nSlur != kMixed)
        data->SetSlur(m_nSlur, 1);
    // Slash and slur are set independently, so a mixed slur does not keep an agreed slash from
    // being written.
    if (m_nSlash != kMixed)
        data->SetSlash(m_nSlash, 1);
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

// No field state is set, because UpdateEvent writes slash and slur whenever they are not mixed.
// Marking the page modified is enough.
void PCctGraceNote::OnChange() {
    SetModifiedFlag(TRUE);
}
