// DCctNote: construction, archive, values and glyphs, the stem's attachment,
// measuring, assembling, placing and the widths around the note.
#include "notation/display/note.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/staff.h"
#include "notation/display/measure.h"
#include "notation/display/measurelinks.h"
#include "notation/display/notateclef.h"
#include "notation/display/staff.h"
#include "notation/layout/pitchutils.h"
#include "notation/layout/rulerruler.h"
#include "platform/core/archive.h"

#include <algorithm>

// VERSIONABLE_SCHEMA lets an archive stored with another schema load without MFC throwing. The
// loader can read the stored number through GetObjectSchema.
IMPLEMENT_SERIAL(DCctNote, DCctNotate, VERSIONABLE_SCHEMA | 2)

namespace {

// Hit tests run on the notehead's box, not the note's whole frame: the base's
// tests ask GetFrame with this selector.
constexpr int kNoteheadFrame = -0x4E48;

// Top-line MIDI pitches of the clef-type codes 0-9.
constexpr BYTE kTopLine[] = {77, 89, 65, 57, 69, 45, 64, 67, 29, 30};

// One pitch, shared by every note and every call. GetYPositionForPitch overwrites it only for clef
// types 0-9, so any other type measures against whatever reference the previous call left.
MCPitch& ScratchPitch() {
    static MCPitch pitch;
    return pitch;
}

}  // namespace

// Clears the flag, unused and courtesy bits and zeroes the notehead word's position, style and
// kind, which gives a black, normal head. The flag type keeps its initializer, 6.
DCctNote::DCctNote() {
    SetBit(BIT_FLAG, 0);
    SetBit(BIT_UNUSED, 0);
    SetBit(BIT_COURTESY, 0);
    m_notehead.SetPosition(0);
    m_notehead.SetStyle(0);
    m_notehead.SetNotehead(0);
}

DCctNote::DCctNote(const DCctNote& other) : DCctNotate(other) {
    SetStateWord(other.GetStateWord());
}

DCctNote::~DCctNote() = default;

// The base's form comes first and the load mirrors the store exactly.
void DCctNote::Serialize(CArchive& ar) {
    DCctNotate::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_notehead.Word()) << static_cast<BYTE>(m_nFlagType);
        return;
    }
    DWORD word = 0;
    BYTE flagType = 0;
    // Reading into locals of the stored widths (4 bytes, then 1) keeps the stream in step whatever
    // the members' own types are.
    ar >> word >> flagType;
    m_notehead.SetWord(word);
    m_nFlagType = flagType;
}

// ---- values and glyphs ----------------------------------------------------------

void DCctNote::SetValue(WORD ticks, int unused) {
    DCctNotate::SetValue(ticks, unused);
    // The base has just set the value code, and the notehead kind follows it. Every code not named
    // here, the flagged ones included, gets the black head.
    const BYTE code = GetValueCode();
    switch (code) {
    case VALUE_DOUBLE_WHOLE:
        SetNotehead(HEAD_DOUBLE_WHOLE);
        break;
    case VALUE_WHOLE:
        SetNotehead(HEAD_WHOLE);
        break;
    case VALUE_HALF:
        SetNotehead(HEAD_HALF);
        break;
    case VALUE_NONE:
        SetNotehead(HEAD_NONE);
        break;
    default:
        SetNotehead(HEAD_BLACK);
        break;
    }
    // Only eighth through 128th carry a flag. A change here marks assembly dirty inside SetFlag.
    SetFlag(code >= VALUE_8TH && code <= VALUE_128TH);
    SetStemLength(7, 1, 0);
}

namespace {

// The shape a stored style draws. Shapes share the style numbers except the
// three whose stored numbers are not in drawing order.
enum : BYTE { SHAPE_DIAMOND = 1, SHAPE_SQUARE = 2, SHAPE_X = 3 };

// Swaps the three stored numbers 1-3 into shape order: X 1→3, Diamond 2→1, Square 3→2. Every other
// style keeps its number, so Slash, 5, 6, None and 8 and above pass through.
BYTE ShapeOfStyle(BYTE style) {
    switch (style) {
    case DCctNote::STYLE_X:
        return SHAPE_X;
    case DCctNote::STYLE_DIAMOND:
        return SHAPE_DIAMOND;
    case DCctNote::STYLE_SQUARE:
        return SHAPE_SQUARE;
    default:
        return style;
    }
}

}  // namespace

// The glyph depends on the shape and on whether the head is open (half or whole). Style None still
// gets the normal head glyph, so SetSize measures a head width for it even though Draw skips the
// head. Styles 8 and above fall to 207.
UINT DCctNote::GetFontFromType() {
    const BYTE kind = GetNoteheadKind();
    const bool open = kind == HEAD_HALF || kind == HEAD_WHOLE;
    switch (ShapeOfStyle(GetNoteheadStyle())) {
    case 0:
    case STYLE_NONE:
        if (open)
            return kind == HEAD_HALF ? 250 : 119;
        return kind == HEAD_DOUBLE_WHOLE ? 87 : 207;
    case SHAPE_DIAMOND:
        return open ? 218 : 192;
    case SHAPE_SQUARE:
        return open ? 225 : 226;
    case SHAPE_X:
        return open ? 173 : 208;
    case STYLE_SLASH:
        return 243;
    case 5:
        return open ? 121 : 209;
    case 6:
        return open ? 239 : 246;
    default:
        return 207;
    }
}

// Counts the doublings needed to reach 256 ticks. 128 gives 1 and 64 gives 2. 96 goes to 192, then
// 384, and gives 2. 0 and anything over 256 give 0; the zero test also keeps the loop from running
// forever.
BYTE DCctNote::GetFlagFromValue() {
    unsigned t = GetValue();
    if (t == 0 || t > 256)
        return 0;
    BYTE flags = 0;
    while (t < 256) {
        t *= 2;
        ++flags;
    }
    return flags;
}

UINT DCctNote::GetFontFromFlagType() {
    // Index 0 means no flag and no glyph. Ticks of 1 double 8 times, which is more than 5, so the
    // result is 0.
    static constexpr UINT up[] = {0, 106, 156, 157, 158, 159};
    static constexpr UINT down[] = {0, 74, 136, 137, 138, 139};
    const BYTE flags = GetFlagFromValue();
    if (flags > 5)
        return 0;
    return GetStemDirection() ? down[flags] : up[flags];
}

int DCctNote::GetFlagLength() {
    // A stem pointing down (direction nonzero) gives a positive height, which puts the flag below
    // the stem's end in GetFlagFrame.
    return GetStemDirection() ? m_nFlagHeight : -m_nFlagHeight;
}

void DCctNote::SetFlag(int on) {
    // Both sides are reduced to truth values, so that on=2 with the bit already set is no change
    // and leaves assembly alone. The frame is marked dirty on every call.
    if ((Bit(BIT_FLAG) != 0) != (on != 0))
        SetAssembleDirty(1);   // the stem's length follows the flag (FlagRoom)
    SetBit(BIT_FLAG, on);
    SetFrameDirty(1);
}

void DCctNote::SetTieDirectionByPitch(DCctClef* clef) {
    const int middle = ClefLinePitch(GetNotateClefLinks().middleLinePitch, clef);
    // A negative line pitch leaves the tie direction as it was. A spelling above the middle line
    // gets 0; one on or below it gets 1.
    if (middle < 0)
        return;
    MCPitch line;
    line.SetPitch(static_cast<uint8_t>(middle), 0, 0);
    SetTieDirection(GetSpelling() > line ? 0 : 1);
}

// ---- notehead -----------------------------------------------------------------------

void DCctNote::SetNoteheadPosition(BYTE position) {
    m_notehead.SetPosition(position);
    // Position reads the place back, shifting x one notehead width right for 2 and left for 1.
    SetPositionDirty(1);
}

void DCctNote::SetNoteheadStyle(BYTE style, int override) {
    // Once a style is stored with override 1, calls with any other override are ignored. Calls
    // with 1 always apply: set(4,1) then set(2,0) keeps 4, and set(2,1) replaces it.
    if (override != 1 && m_notehead.IsStyleOverride())
        return;
    m_notehead.SetStyle(style);
    m_notehead.SetStyleOverride(override);
}

void DCctNote::GetNoteheadFrame(CRect* rect) {
    rect->left = GetX();
    rect->right = rect->left + m_nNoteheadWidth;
    rect->top = GetY() + m_nNoteheadHeight / 2;
    rect->bottom = GetY() - m_nNoteheadHeight / 2;
}

void DCctNote::GetFlagFrame(CRect* rect) {
    // The flag starts at the stem's end. Its bottom adds the signed flag length, so a down stem's
    // flag extends toward larger y.
    rect->left = GetX() + m_nStemX;
    rect->right = rect->left + m_nFlagWidth;
    rect->top = GetY() + m_nStemY + GetStemHeight();
    rect->bottom = rect->top + GetFlagLength();
}

void DCctNote::GetFrame(CRect* rect, int selector) {
    // Only the notehead selector gives the head box; every other selector gets the base frame
    // asked with 0.
    if (selector == kNoteheadFrame)
        GetNoteheadFrame(rect);
    else
        DCctBase::GetFrame(rect, 0);
}

int DCctNote::HitTest(CPoint point, CPoint offset, int) {
    // The selector passed in is ignored. A point on the stem or flag but outside the head does not
    // hit.
    return DCctBase::HitTest(point, offset, kNoteheadFrame);
}

int DCctNote::HitTest(CRect* rect, CPoint offset, int) {
    return IsIn(rect, offset, 1, kNoteheadFrame);
}

// ---- stem, size, assembly -------------------------------------------------------------

void DCctNote::AttachStem() {
    // Computes the stem's offset from the head's origin from the shape, the stem direction and the
    // side. For a normal head with an up stem on the right, x = W - sw and y = sw. The square
    // keeps y at 0, shape 5 picks x by direction rather than side, and styles 8 and above get 0,0.
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const BYTE size = GetFontSize();
    const int sw = font.GetStemWidth(size);
    const int h = font.GetNoteheadHeight(size);
    const int W = m_nNoteheadWidth;
    const int H = m_nNoteheadHeight;
    const int down = GetStemDirection();
    const bool right = GetStemSide() == 1;
    const bool black = GetNoteheadKind() == HEAD_BLACK;
    int x = 0;
    int y = 0;
    switch (ShapeOfStyle(GetNoteheadStyle())) {
    case 0:
    case SHAPE_X:
    case STYLE_NONE:
        y = down ? 0 : sw;
        x = right ? W - sw : 0;
        break;
    case SHAPE_DIAMOND:
    case STYLE_SLASH:
        y = black ? (down ? -(H / 2) : H / 2) : 0;
        x = right ? W - sw : 0;
        break;
    case SHAPE_SQUARE:
        x = right ? W - sw : 0;
        break;
    case 5:
        y = down ? -(h / 2) : sw;
        x = down ? 0 : W / 2;
        break;
    case 6:
        y = black ? sw : 0;
        x = black ? W / 2 : (right ? W - sw : 0);
        break;
    default:
        break;
    }
    m_nStemX = static_cast<int16_t>(x);
    m_nStemY = static_cast<int16_t>(y);
}

void DCctNote::SetSize(CDC*) {
    // Glyph metrics are read only when the frame is dirty. A missing flag glyph (0) leaves the
    // flag at default-constructed metrics.
    if (FrameDirty()) {
        MCMusicFont& font = MCMusicFont::GetMusicFont();
        const BYTE size = GetFontSize();
        const MCMusicFont::MusicFontMetrics head = font.GetMusicMetrics(GetFontFromType(), size);
        m_nNoteheadWidth = static_cast<int16_t>(head.GetWidth());
        m_nNoteheadHeight = static_cast<int16_t>(head.GetHeight());
        const UINT flag = GetFontFromFlagType();
        const MCMusicFont::MusicFontMetrics box = flag ? font.GetMusicMetrics(flag, size) : MCMusicFont::MusicFontMetrics();
        m_nFlagWidth = static_cast<int16_t>(box.GetWidth());
        m_nFlagHeight = static_cast<int16_t>(box.GetHeight());
        SetFrameDirty(0);
    }
    // Assembly is forced on every call, so the stem offsets and metrics are rebuilt even when the
    // frame was clean.
    SetAssembleDirty(1);
    Assemble();
}

void DCctNote::Assemble() {
    if (!AssembleDirty())
        return;
    // The stem offsets must be current before the extents are built from them.
    AttachStem();
    int w = m_nNoteheadWidth;
    int v = m_nNoteheadHeight;
    const int down = GetStemDirection();
    if (GetFlag())
        w = down ? std::max<int>(m_nNoteheadWidth, m_nFlagWidth) : w + m_nFlagWidth;
    if (HasStem() && !IsStemHidden()) {
        const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(GetFontSize());
        const int length = GetStemLength() ? GetStemLength() + FlagRoom() : 0;
        // The stem length counts half notehead heights. With length 7, FlagRoom 0, h 20, fraction
        // 0 and head height 18: 70 + 0 + 9 = 79. A stem length of 0 keeps just the head height.
        v = length ? length * h / 2 + GetStemFraction() + m_nNoteheadHeight / 2 : m_nNoteheadHeight;
    }
    // The baseline lies at the head's centre: half a head from the top for a down stem, and the
    // head's half above the bottom for an up stem.
    const int baseline = down ? m_nNoteheadHeight / 2 : v - m_nNoteheadHeight / 2;
    m_metrics.SetWidth(w);
    m_metrics.SetHeight(v);
    m_metrics.SetTop(baseline);
    SetAssembleDirty(0);
}

// ---- placing ---------------------------------------------------------------------------

int DCctNote::GetYPositionForPitch(BYTE clefType) {
    MCPitch& reference = ScratchPitch();
    if (clefType < std::size(kTopLine))
        reference.SetPitch(kTopLine[clefType], 0, 0);
    MCPitchUtils utils;
    // The diatonic steps between the reference and the spelling, each half a notehead high: 3
    // steps with h 20 give 30.
    return utils.OrderedDiatonic(reference, GetSpelling()) * MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 2;
}

int DCctNote::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase*) {
    if (GetSpelling().GetMidiPitch() == 0)
        return 0;
    ECBase* owner = GetOwner();
    if (!owner)
        return 0;
    if (!measure)
        measure = static_cast<ECMeasure*>(owner->GetAncestor(ET_MEASURE, -1));
    if (!conductor)
        conductor = GetConductor();
    if (!measure || !conductor)
        return 0;

    // The x comes from the conductor's measure at this measure's time, through the ruler that its
    // notation display links to.
    ECMeasure* column = conductor->GetMeasure(0, *measure->GetTime(), 0, 1);
    DCBase* columnDisplay = column ? column->GetData(DK_NOTATION, 0) : nullptr;
    auto rulerOf = GetMeasureLinks().conductorRuler;
    MCRuler* ruler = columnDisplay && rulerOf ? rulerOf(columnDisplay) : nullptr;
    if (!ruler)
        return 0;
    int x = ruler->GetXPositionForTick(static_cast<short>(GetTickStart(1)), GetBase(2));
    const int w = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
    if (GetNoteheadPosition() == 2)
        x += w;
    else if (GetNoteheadPosition() == 1)
        x -= w;
    // x is set before the staff and clef are sought, so a note can receive its x yet answer 0 when
    // they are missing.
    SetX(x);

    MCVoiceTrack* word = owner->GetVoiceTrack();
    if (!staff && word)
        staff = static_cast<ECStaff*>(conductor->GetTrack(1, word->GetTrack(), 0));
    auto* measureDisplay = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0));
    if (!staff || !measureDisplay)
        return 0;
    // A time before the measure's start is raised to it, so the clef is read within the measure.
    MCTime time = owner->GetTime() ? *owner->GetTime() : *measure->GetTime();
    if (time < *measure->GetTime())
        time = *measure->GetTime();
    const int voice = word ? word->GetVoice() : 0;
    ECClef* clef = DCctStaff::GetClefAtTime(staff, time, voice >= 4 ? 1 : 0);
    if (!clef)
        return 0;
    SetY(measureDisplay->GetYPositionForPitch(GetSpelling(), voice, clef->GetClefType()));
    return 1;
}

// ---- widths ------------------------------------------------------------------------------

short DCctNote::GetTotalWidthLeft() {
    ECBase* owner = GetOwner();
    // Only accidentals and grace notes count. Hidden accidentals are skipped but hidden grace
    // notes are not. The result is never below 0.
    MCEventList* children = owner ? owner->GetChildren() : nullptr;
    if (!children)
        return 0;
    int reach = 0;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child ? child->GetClassType() : -1;
        if (type != ET_ACCIDENTAL && type != ET_GRACENOTE)
            continue;
        DCctBase* display = NotationDisplayOf(child);
        if (!display || (type == ET_ACCIDENTAL && display->IsHidden()))
            continue;
        if (type == ET_ACCIDENTAL) {
            // Positioned first so that the frame read next is current.
            display->Position(nullptr, nullptr, nullptr, nullptr);
            // A glyph may ink left of its origin (the flat does): the sign
            // reaches as far as its frame.
            CRect frame;
            display->GetFrame(&frame, 0);
            if (frame.left != frame.right) {
                // A frame from -14 to 6 gives a reach of 14. A zero-width frame falls back to the
                // accidental's x.
                reach = std::max(reach, -static_cast<int>(std::min(frame.left, frame.right)));
                continue;
            }
        }
        reach = std::max(reach, -display->GetX());
    }
    return static_cast<short>(reach);
}

short DCctNote::GetTotalWidthRight() {
    DCctBase* dot = FindDotDisplay();
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    // With a dot, an up-stem flagged note adds the dot and half a head height to its width.
    // Otherwise the dot follows one head height past the head: h 20, head 16 and dot 6 give 42.
    int right = GetWidth();
    if (dot && GetStemDirection() == 0 && GetFlag())
        right = GetWidth() + dot->GetWidth() + h / 2;
    else if (dot)
        right = h + m_nNoteheadWidth + dot->GetWidth();
    // The ledger lines reach past the head: the sign of the note after keeps
    // clear of them as of the head.
    if (GetLedgerLineCount() != 0) {
        const MCMusicFont::MusicFontMetrics ledger = MCMusicFont::GetMusicFont().GetMusicMetrics(GetLedgerGlyph(), GetFontSize());
        right = std::max(right, ledger.GetLeft() + static_cast<int>(ledger.GetWidth()));
    }
    return static_cast<short>(right);
}

UINT DCctNote::GetLedgerGlyph() {
    const WORD value = GetValue();
    // Only values 1024 and 2048 take the wide line.
    return value == 1024 || value == 2048 ? GLYPH_WIDE_LEDGER : GLYPH_LEDGER;
}

short DCctNote::GetTotalWidth() {
    // The two sides are added as int and then narrowed to short.
    return static_cast<short>(GetTotalWidthLeft() + GetTotalWidthRight());
}
