// DCctTempo: placing a tempo mark over the system, measuring and drawing its
// text, metronome mark or pause.
#include "notation/display/tempo.h"

#include "model/conductorstaff.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/tempo.h"
#include "model/time.h"
#include "notation/display/conductor.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/drawsteps.h"
#include "notation/display/inkreach.h"
#include "notation/layout/digits.h"
#include "notation/layout/staffruler.h"
#include "notation/layout/textfonts.h"
#include "platform/core/archive.h"
#include "platform/core/codepage.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>

IMPLEMENT_SERIAL(DCctTempo, DCctBase, VERSIONABLE_SCHEMA | 2)

namespace {

// The mark's brackets.
constexpr char kOpenBracket = '(';
constexpr char kCloseBracket = ')';
// The mark is drawn with the character height of three noteheads: three
// quarters of the music font, beside text of the expression font's size.
constexpr int kMarkNoteheads = 3;
// Numbers from here on have no small digits.
constexpr float kNoDigitsFrom = 1000.0f;

// The first staff's measures under columns [left, right) (the mark's own
// coordinates) walked into `ink`: the measure of `column`, numbered
// `number`, and those of the columns before and after it in its system that
// the mark reaches over (a fermata centred on a bar's first beat stands half
// over the bar before); `column`'s alone when its number is unknown (0).
void WalkColumnsUnder(CInkReach& ink, ECConductorStaff& staff, DCctConductorMeasure& column, int number, int left,
                      int right) {
    const auto walk = [&](DCctConductorMeasure& at) {
        return ink.Walk(at.GetMeasureForTrack(1), at.GetRuler().GetPrologX(MCRuler::PROLOG_END));
    };
    const auto columnAt = [&](int n) {
        return n >= 1 ? dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(staff.GetMeasure(0, n))) : nullptr;
    };
    if (!walk(column) || number < 1)
        return;
    const int system = column.GetVirtualPosition().y;
    // Before: a column ends where the next begins.
    int end = column.GetX();
    for (int n = number - 1; end > left; --n) {
        DCctConductorMeasure* before = columnAt(n);
        if (!before || before->GetVirtualPosition().y != system || before->GetX() >= end)
            break;
        walk(*before);
        end = before->GetX();
    }
    int begin = column.GetX();
    for (int n = number + 1;; ++n) {
        DCctConductorMeasure* after = columnAt(n);
        if (!after || after->GetVirtualPosition().y != system || after->GetX() <= begin || after->GetX() >= right)
            break;
        walk(*after);
        begin = after->GetX();
    }
}

// How far a mark over the system stands above the ink under it (a stem's
// tip, a high head, another mark): half a notehead. A tempo mark's note is
// drawn a little under its level, and at the quarter notehead the marks of
// a staff keep from its notes the mark reads as standing on the stem's tip.
int OverTheInk() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 2;
}

// The level `foot` of a mark `height` tall placed over columns [left, right)
// of `column` (the mark's own coordinates), raised where the ink of the first
// staff's measures under it reaches higher (a high note with its ledger lines
// and stem, a beam, a chord symbol), but never into the ruler band over the
// system, whose foot is the column's own level; `keptDown` tells how far that
// band kept the mark below the level clearing the ink (0 when it clears it).
int AboveTheInk(DCctBase& mark, ECConductorStaff& staff, DCctConductorMeasure& column, int number, int left,
                int right, int foot, int height, int& keptDown) {
    keptDown = 0;
    const CPoint position = mark.GetPosition();
    const CPoint virtualAt = mark.GetVirtualPosition();
    CInkReach ink(left, right, CSize(position.x - virtualAt.x, position.y - virtualAt.y));
    WalkColumnsUnder(ink, staff, column, number, left, right);
    if (ink.GetTop() == INT_MIN)
        return foot;
    const int clearance = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 4;
    const int ceiling = column.GetPosition().y - clearance - height;
    const int over = ink.GetTop() + OverTheInk();
    const int wanted = std::max(foot, over);
    const int placed = std::max(foot, std::min(over, ceiling));
    keptDown = wanted - placed;
    return placed;
}

// The top (y grows upward) of the tempo texts and marks, not pauses, of
// `staff` placed over columns [left, right) (page units); INT_MIN while none
// stands there. Each is placed first: a pause over one is placed after it.
int TempoMarksTop(ECConductorStaff& staff, DCctBase& pause, int left, int right) {
    int top = INT_MIN;
    MCEventList* marks = staff.GetChildren();
    for (POSITION pos = marks ? marks->GetHeadPosition() : nullptr; pos;) {
        ECBase* mark = marks->GetNext(pos);
        auto* tempo = mark->GetClassType() == ET_TEMPO ? dynamic_cast<DCctTempo*>(NotationDisplayOf(mark)) : nullptr;
        if (!tempo || tempo == &pause || tempo->IsHidden() || DCctTempo::IsPause(tempo->GetType()) ||
            !tempo->Position(nullptr, nullptr, nullptr, &staff))
            continue;
        CRect frame;
        tempo->GetFrame(&frame, 0);
        frame.NormalizeRect();   // y grows upwards: bottom is the top of its ink
        // Where it clears the ink: the room over the staff is made for
        // that, and the pause over it counts from there too.
        if (frame.right > left && frame.left < right)
            top = std::max(top, frame.bottom + tempo->GetKeptDown());
    }
    return top;
}

// The note of a beat given in quarter notes, and whether it is dotted. The
// beat is compared exactly: a tempo is entered with one of these values.
struct BeatNote {
    float beat;
    unsigned char glyph;
    bool dotted;
};
constexpr BeatNote kBeatNotes[] = {
    {0.25f, 120, false}, {0.375f, 120, true}, {0.5f, 101, false}, {0.75f, 101, true},
    {1.0f, 113, false},  {1.5f, 113, true},   {2.0f, 104, false}, {3.0f, 104, true},
    {4.0f, 119, false},  {6.0f, 119, true},
};

}  // namespace

DCctTempo::DCctTempo() {
    SetBit(BIT_BEAT_EQUALS, 0);
    SetBit(BIT_LOCATION, 0);
}

DCctTempo::DCctTempo(const DCctTempo& other) : DCctBase(other) {
    SetStateWord(other.GetStateWord());
}

DCctTempo::~DCctTempo() = default;

ECTempo* DCctTempo::GetTempo() {
    return dynamic_cast<ECTempo*>(GetOwner());
}

BYTE DCctTempo::GetType() {
    ECTempo* tempo = GetTempo();
    return tempo ? tempo->GetTempoType() : 0;
}

std::string DCctTempo::GetExpression(int) {
    ECTempo* tempo = GetTempo();
    return tempo ? tempo->GetText() : std::string();
}

int DCctTempo::IsExpression(BYTE type) {
    if (IsPause(type))
        return 0;
    return GetExpression().empty() ? 0 : 1;
}

UINT DCctTempo::GetFontFromType() {
    switch (GetType()) {
    case TEMPO_FERMATA:
        return GetLocation() ? GLYPH_FERMATA_BELOW : GLYPH_FERMATA_ABOVE;
    case TEMPO_CAESURA:
        return GLYPH_CAESURA;
    default:
        return GLYPH_DEFAULT;
    }
}

std::string DCctTempo::GetBeatEquals() {
    ECTempo* tempo = GetTempo();
    if (!tempo)
        return {};
    const float beat = tempo->GetBeat();
    const BeatNote* note = nullptr;
    for (const BeatNote& entry : kBeatNotes)
        if (entry.beat == beat)
            note = &entry;
    // A beat without a note has no mark at all: brackets around nothing
    // would stand after the text alone.
    if (!note)
        return {};
    std::string mark;
    mark += static_cast<char>(note->glyph);
    if (note->dotted)
        mark += static_cast<char>(GLYPH_AUGMENTATION_DOT);
    mark += static_cast<char>(GLYPH_EQUALS);
    // Truncated, as the tempo was always shown; compared as a float first so
    // that no huge value is converted to an int.
    const float bpm = tempo->GetTempo(beat);
    if (bpm < kNoDigitsFrom)
        NumberToMusicDigits(static_cast<int>(bpm), mark);
    if (GetExpressionWithBeatEquals())
        mark = kOpenBracket + mark + kCloseBracket;
    return mark;
}

ECConductorStaff* DCctTempo::FindStaffParent() {
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    const POSITION pos = parents ? parents->FindEvent(ET_CONDUCTORSTAFF) : nullptr;
    return pos ? static_cast<ECConductorStaff*>(parents->GetAt(pos)) : nullptr;
}

// ---- placing ---------------------------------------------------------------------------

int DCctTempo::Position(ECConductor*, ECStaff*, ECMeasure*, ECBase* parent) {
    auto* conductorStaff = parent && parent->GetClassType() == ET_CONDUCTORSTAFF
                               ? static_cast<ECConductorStaff*>(parent)
                               : FindStaffParent();
    auto* staffDisplay = dynamic_cast<DCctConductorStaff*>(NotationDisplayOf(conductorStaff));
    ECBase* owner = GetOwner();
    const MCTime* time = owner ? owner->GetTime() : nullptr;
    if (!staffDisplay || !time)
        return 0;
    MCStaffRuler& staffRuler = staffDisplay->GetRuler();
    ECMeasure* column = conductorStaff->GetMeasure(0, *time, 0, 1);
    auto* columnDisplay = dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(column));
    if (!columnDisplay)
        return 0;
    SetSize(nullptr);

    // The column's number, for the columns beside it a mark reaches over.
    int number = conductorStaff->GetMeasureNumberAtTime(*time);
    if (conductorStaff->GetMeasure(0, number) != column)
        number = 0;

    int y = columnDisplay->GetYPositionForMeasure(0) + staffRuler.GetSpaceAbove(0);
    int x = columnDisplay->GetX() + columnDisplay->GetXForTime(*time);
    const BYTE type = GetType();
    m_keptDown = 0;
    m_crowded = false;
    if (IsPause(type)) {
        x -= GetWidth() / 2;
        if (GetLocation() == LOCATION_BELOW) {
            y = columnDisplay->GetYPositionForMeasure(-1) + staffRuler.GetSpaceBelow(staffRuler.GetLastShownStaff());
        } else {
            // A fermata over the system stands clear of the ink under it (a
            // high note, the accent over it), its glyph's foot on that level.
            SetPosition(x, y);
            CRect frame;
            GetFrame(&frame, 0);
            const int foot = std::min(frame.top, frame.bottom) - y;
            const int height = static_cast<int>(m_metrics.GetHeight());
            int footAt = AboveTheInk(*this, *conductorStaff, *columnDisplay, number, x, x + GetWidth(), y + foot,
                                     height, m_keptDown);
            // And over a tempo text or metronome mark at its columns (the
            // piece's tempo over the first note), which stand as low as the
            // notes let them.
            const int marksTop = TempoMarksTop(*conductorStaff, *this, x, x + GetWidth());
            if (marksTop != INT_MIN) {
                const int clearance = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 4;
                const int wanted = footAt + m_keptDown;
                footAt = std::max(footAt, marksTop + OverTheInk());
                m_keptDown = std::max(0, wanted - footAt);
                m_crowded = footAt + height > columnDisplay->GetPosition().y - clearance;
            }
            y = footAt - foot;
        }
    }
    // A mark over the staff stands on the level above it, or clear above
    // the notes reaching higher.
    if (!IsPause(type)) {
        SetPosition(x, y);
        // The mark alone is drawn at three quarters of the glyph measured.
        const int height = IsExpression(type) ? static_cast<int>(m_metrics.GetHeight())
                                              : static_cast<int>(m_metrics.GetHeight()) * kMarkNoteheads / 4;
        y = AboveTheInk(*this, *conductorStaff, *columnDisplay, number, x, x + GetWidth(), y, height, m_keptDown);
    }
    m_crowded = m_crowded || m_keptDown > 0;
    // The text hangs from its position: it stands on that level.
    if (IsExpression(type))
        y += static_cast<int>(m_metrics.GetHeight());
    SetPosition(x, y);
    return 1;
}

// ---- measuring and drawing -----------------------------------------------------------------

void DCctTempo::SetSize(CDC* dc) {
    if (!FrameDirty())
        return;
    const BYTE type = GetType();
    if (IsPause(type)) {
        m_metrics = MCMusicFont::GetMusicFont().GetMusicMetrics(GetFontFromType(), FONT_CURRENT);
        SetFrameDirty(0);
        return;
    }
    MeasuringDC measuring(dc);
    int width = 0;
    int height = 0;
    if (IsExpression(type)) {
        MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
        font.SelectFont(measuring.Get());
        const CSize extent = measuring.Get()->GetTextExtent(GetExpression());
        font.DeselectFont(measuring.Get());
        width = extent.cx;
        height = extent.cy;
    }
    m_metrics = MCMusicFont::MusicFontMetrics();
    m_metrics.SetWidth(width);
    m_metrics.SetHeight(height);
    if (GetExpressionWithBeatEquals() || type == TEMPO_PLAIN) {
        MCMusicFont& music = MCMusicFont::GetMusicFont();
        music.SelectFont(measuring.Get(), FONT_NORMAL);
        const int markWidth = measuring.Get()->GetTextExtent(Cp1252ToUtf8(GetBeatEquals())).cx;
        music.DeselectFont(measuring.Get());
        if (GetExpressionWithBeatEquals()) {
            m_metrics.SetWidth(width + markWidth);
        } else {
            m_metrics = music.GetMusicMetrics(GLYPH_DEFAULT, FONT_CURRENT);
            m_metrics.SetWidth(markWidth);
        }
    }
    SetFrameDirty(0);
}

int DCctTempo::Draw(CDC* dc, CPoint point, CRect* clip) {
    SetSize(dc);
    const BYTE type = GetType();
    if (IsPause(type)) {
        FontColorScope keepColor(MCMusicFont::GetMusicFont());
        return DCctBase::Draw(dc, point, clip);
    }

    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    const COLORREF color = GetColor(dc);
    const int oldMode = dc->SetBkMode(TRANSPARENT);   // the text's cell reaches over the staff
    if (IsExpression(type)) {
        MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
        FontColorScope keepColor(font);
        font.SetFontColor(color);
        font.SelectFont(dc);
        const std::string text = GetExpression();
        dc->TextOut(p.x, p.y, text);
        p.x += dc->GetTextExtent(text).cx;
        font.DeselectFont(dc);
    }
    if (GetExpressionWithBeatEquals() || type == TEMPO_PLAIN) {
        MCMusicFont& music = MCMusicFont::GetMusicFont();
        LOGFONT savedFont;
        MCMusicFont::NoteMetrics savedMetrics;
        music.SaveLogFont(&savedFont, &savedMetrics);
        FontColorScope keepColor(music);
        music.SetFontHeight(-kMarkNoteheads * music.GetNoteheadHeight(FONT_CURRENT));
        music.SetFontColor(color);
        // The smaller size must not refill the glyph caches the score measures with.
        music.SetExtentDirty(0, FONT_ALL);
        music.SelectFont(dc, FONT_NORMAL);
        // The note's head sits half a (small) notehead above the line the mark
        // stands on: the text's foot beside it, or the mark's own position.
        int d = music.GetNoteheadHeight(FONT_CURRENT) / 2;
        if (GetExpressionWithBeatEquals())
            d -= static_cast<int>(m_metrics.GetHeight());
        dc->TextOut(p.x, p.y + music.GetAscent(FONT_CURRENT) + d, Cp1252ToUtf8(GetBeatEquals()));
        music.DeselectFont(dc);
        music.RestoreLogFont(savedFont, savedMetrics);
    }
    dc->SetBkMode(oldMode);
    return DRAW_DONE;
}

int DCctTempo::DrawInRect(CDC* dc, CRect* rect) {
    if (!IsExpression(GetType())) {
        FontColorScope keepColor(MCMusicFont::GetMusicFont());
        return DCctBase::DrawInRect(dc, rect);
    }
    MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
    LOGFONT saved;
    font.SaveLogFont(&saved);
    FontColorScope keepColor(font);
    font.SetFontHeight(AdjustForTextFont(rect->top - rect->bottom));
    font.SetFontColor(GetColor(dc));
    // Measured at the sample's size; the score measures again afterwards.
    SetFrameDirty(1);
    SetSize(dc);
    CRect frame;
    GetFrame(&frame, 0);
    SetPosition(rect->left + ((rect->right - rect->left) - (frame.right - frame.left)) / 2,
                rect->top + ((rect->bottom - rect->top) - (frame.bottom - frame.top)) / 2);
    Draw(dc, CPoint(0, 0), nullptr);
    font.RestoreLogFont(saved);
    SetFrameDirty(1);
    return 1;
}
