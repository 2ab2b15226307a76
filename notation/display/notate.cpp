// DCctNotate: values and bases, tick modes, the stem and the ledger lines.
#include "notation/display/notate.h"

#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/modifiers.h"
#include "notation/display/notateclef.h"
#include "notation/layout/pitchutils.h"
#include "platform/core/archive.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(DCctNotate, DCctBase, VERSIONABLE_SCHEMA | 2)

NotateClefLinks& GetNotateClefLinks() {
    // One set of links for the whole program, built on the first call; setting its entries
    // redirects every clef-line lookup in this file.
    static NotateClefLinks links;
    return links;
}

int ClefLinePitch(int (*entry)(DCctClef*), DCctClef* clef) {
    // -1 when the link or the clef is missing; every caller here stops on a negative answer and
    // leaves the element as it was.
    return entry && clef ? entry(clef) : -1;
}

namespace {
// An MCPitch spelled plainly from a MIDI key.
MCPitch PitchOfKey(int key) {
    MCPitch pitch;
    pitch.SetPitch(static_cast<uint8_t>(key), 0, 0);
    return pitch;
}

// The stored key of a spelling read back from an archive.
struct PitchKey : MCPitch {
    // Writes the archived key byte into the spelling through SetMidiPitch, called via a member
    // pointer named through this derived struct.
    static void Set(MCPitch& pitch, uint8_t key) { (pitch.*(&PitchKey::SetMidiPitch))(key); }
};
}  // namespace

DCctNotate::DCctNotate() {
    m_stem.SetDirection(0);
    m_stem.SetSide(1);
    m_stem.SetLength(7);
    m_stem.SetFraction(0);
    SetBit(BIT_HAS_STEM, 0);
    SetBit(BIT_STEM_HIDDEN, 0);
    SetBit(BIT_LEDGER_SPACE, 0);
    SetBit(BIT_LEDGER_BELOW, 0);
    m_value.SetValue(VALUE_QUARTER);
}

DCctNotate::DCctNotate(const DCctNotate& other)
    : DCctBase(other),
      m_stem(other.m_stem),   // values only: the flags start as in a new word
      m_base(other.m_base),
      m_borrowedBase(other.m_borrowedBase) {
    // Only the value code is carried over, into a fresh value word.
    m_value.SetValue(other.m_value.GetValue());
    // Whatever the DCctBase copy left in bits 22 and 23 is cleared, matching a ledger count that
    // starts at 0.
    SetBit(BIT_LEDGER_SPACE, 0);
    SetBit(BIT_LEDGER_BELOW, 0);
}

DCctNotate::~DCctNotate() = default;

void DCctNotate::Serialize(CArchive& ar) {
    DCctBase::Serialize(ar);
    if (ar.IsStoring()) {
        // Fields go out in the order and widths read back below; a change on one side must be made
        // on the other, or every later field is read shifted.
        ar << static_cast<WORD>(m_spelling.GetWord()) << static_cast<BYTE>(m_spelling.GetMidiPitch())
           << static_cast<WORD>(m_nTickStart) << static_cast<DWORD>(m_value.Word()) << m_base
           << m_borrowedBase << static_cast<DWORD>(m_stem.Word()) << static_cast<BYTE>(m_nLedgerLines);
        return;
    }
    WORD word = 0;
    BYTE key = 0;
    WORD start = 0;
    DWORD value = 0;
    DWORD stem = 0;
    BYTE ledger = 0;
    // The bases are single bytes read straight into the members; the other fields pass through
    // locals of their archived width.
    ar >> word >> key >> start >> value >> m_base >> m_borrowedBase >> stem >> ledger;
    m_spelling.SetWord(word);
    PitchKey::Set(m_spelling, key);
    m_nTickStart = start;
    m_value.SetWord(value);
    m_stem.SetWord(stem);
    m_nLedgerLines = ledger;
}

void DCctNotate::PostSerialize(CArchive& ar) {
    DCctBase::PostSerialize(ar);
    // Only what was read lacks its length. Saving must leave the piece in
    // memory as it was: a length the value does not tell (a whole-measure
    // rest of a bar shorter or longer than a whole) would change under it.
    if (ar.IsStoring())
        return;
    const WORD value = GetValue();
    // Example: a quarter (256) with a double dot gives 256 + 128 + 64 = 448; without a dot child
    // the duration is the value alone. The i < 16 bound keeps the shift inside 16 bits.
    unsigned duration = value;
    if (auto* dot = static_cast<ECDot*>(FindDotChild())) {
        for (int i = 1; i <= dot->GetDotType() && i < 16; ++i)
            duration += value >> i;
    }
    m_nTickDuration = static_cast<uint16_t>(duration);
}

ECBase* DCctNotate::FindDotChild() {
    // Null at each missing link: no owner, no child list, or no ET_DOT among the children; only
    // the first dot found counts.
    ECBase* owner = GetOwner();
    MCEventList* children = owner ? owner->GetChildren() : nullptr;
    const POSITION pos = children ? children->FindEvent(ET_DOT) : nullptr;
    return pos ? children->GetAt(pos) : nullptr;
}

DCctBase* DCctNotate::FindDotDisplay() {
    ECBase* dot = FindDotChild();
    // The dot's notation data at index 0, or null when that data is not a DCctBase.
    return dot ? dynamic_cast<DCctBase*>(dot->GetData(DK_NOTATION, 0)) : nullptr;
}

// ---- values and bases ----------------------------------------------------------

WORD DCctNotate::ValueToTicks(BYTE code) {
    // Each code halves the length: 0 is 2048 (double whole), 3 is 256 (quarter), 8 is 8 (128th);
    // VALUE_NONE and above give 0.
    return code < VALUE_NONE ? static_cast<WORD>(2048 >> code) : 0;
}

BYTE DCctNotate::TicksToValue(WORD ticks) {
    if (ticks == 0)
        return VALUE_NONE;
    // Only an exact match with one code's length returns that code.
    for (BYTE code = VALUE_DOUBLE_WHOLE; code < VALUE_NONE; ++code)
        if (ValueToTicks(code) == ticks)
            return code;
    return VALUE_DOUBLE_WHOLE;
}

WORD DCctNotate::BaseToTicks(VALUE_BASE base) {
    // Low nibble the value, high nibble the count: 0x34 is 3 x 128 = 384, a dotted quarter; a
    // count of 0 gives 0.
    return static_cast<WORD>(ValueToTicks(base & 0x0F) * (base >> 4));
}

DCctNotate::VALUE_BASE DCctNotate::TicksToBase(WORD ticks) {
    // Nothing to divide by: no value, no count.
    if (ticks == 0)
        return VALUE_NONE;
    // p becomes the largest power of two not above ticks, then is halved until it divides ticks:
    // 384 gives p 256, then 128, so count 3 and base 0x34.
    unsigned p = 1;
    while (p * 2 <= ticks)
        p *= 2;
    while (ticks % p != 0)
        p /= 2;
    const unsigned count = ticks / p;
    return static_cast<VALUE_BASE>(TicksToValue(static_cast<WORD>(p)) | ((count & 0x0F) << 4));
}

void DCctNotate::SetBase(WORD borrowedTicks, WORD baseTicks) {
    m_borrowedBase = TicksToBase(borrowedTicks);
    m_base = TicksToBase(baseTicks);
}

WORD DCctNotate::GetBase(WORD which) {
    // When not borrowed both bases have equal ticks, so for which 2 either branch gives the same
    // length.
    if (which == 1 || (which == 2 && IsBorrowed()))
        return BaseToTicks(m_borrowedBase);
    return BaseToTicks(m_base);
}

WORD DCctNotate::IsBorrowed() {
    // Compares lengths, not codes: 0x12 (one half) and 0x23 (two quarters) both come to 512 and
    // count as not borrowed.
    return BaseToTicks(m_borrowedBase) != BaseToTicks(m_base) ? 1 : 0;
}

void DCctNotate::SetValue(WORD ticks, int) {
    const BYTE code = TicksToValue(ticks);
    m_value.SetValue(code);
    const int stemmed = code >= VALUE_HALF && code <= VALUE_128TH;
    SetStem(stemmed);
    HideStem(!stemmed, 0);
}

WORD DCctNotate::GetValue() {
    return ValueToTicks(m_value.GetValue());
}

MCPitch& DCctNotate::GetSpelling() {
    return m_spelling;
}

int DCctNotate::GetYPositionForPitch(BYTE) {
    return 0;
}

// ---- ticks ----------------------------------------------------------------------

WORD DCctNotate::ScaleTicks(WORD stored) {
    // Converts from the borrowed division to the plain one by base/borrowed: with base 256 and
    // borrowed 384, a stored 384 reads as 256.
    const uint32_t base = BaseToTicks(m_base);
    const uint32_t borrowed = BaseToTicks(m_borrowedBase);
    if (base == borrowed)
        return stored;
    // A borrowed base of 0 ticks gives no ratio, so every tick count reads as 0.
    if (borrowed == 0)
        return 0;
    // In 32 bits: a 16-bit start times a base overflows 16.
    return static_cast<WORD>(uint32_t{stored} * base / borrowed);
}

void DCctNotate::SetTickStart(WORD ticks) {
    m_nTickStart = ticks;
}

WORD DCctNotate::GetTickStart(int mode) {
    // Only mode 1 returns the stored count; every other mode, 0 included, scales it.
    return mode == 1 ? m_nTickStart : ScaleTicks(m_nTickStart);
}

void DCctNotate::SetTickDuration(WORD ticks) {
    m_nTickDuration = ticks;
}

WORD DCctNotate::GetTickDuration(int mode) {
    return mode == 1 ? m_nTickDuration : ScaleTicks(m_nTickDuration);
}

// ---- stem -------------------------------------------------------------------------

void DCctNotate::HideStem(int hide, int) {
    SetBit(BIT_STEM_HIDDEN, hide);
}

int DCctNotate::IsStemHidden() {
    return Bit(BIT_STEM_HIDDEN);
}

void DCctNotate::SetStemSide(int side, int override) {
    // An automatic call (override not 1) returns here once the user has fixed the side. Otherwise
    // the side and the override flag both take the call's values, and the element is marked for
    // reassembly.
    if (override != 1 && m_stem.IsSideOverride())
        return;
    m_stem.SetSide(side);
    m_stem.SetSideOverride(override);
    SetAssembleDirty(1);
}

int DCctNotate::GetStemSide() {
    return m_stem.GetSide();
}

void DCctNotate::SetStemSideOverride(int on) {
    m_stem.SetSideOverride(on);
}

int DCctNotate::IsStemSideOverride() {
    return m_stem.IsSideOverride();
}

void DCctNotate::SetStemLength(BYTE length, int add, int override) {
    if (override != 1 && m_stem.IsLengthOverride())
        return;
    // Example: a 64th given length 7 with add set stores 7 + 4 = 11 half-spaces; the fraction is
    // reset because the length is now whole half-spaces.
    const BYTE extra = add ? AddToStemLength() : 0;
    m_stem.SetLength(static_cast<uint8_t>(length + extra));
    m_stem.SetLengthOverride(override);
    m_stem.SetFraction(0);
    SetAssembleDirty(1);
}

BYTE DCctNotate::GetStemLength() {
    return m_stem.GetLength();
}

void DCctNotate::SetStemLengthDirty(int on) {
    m_stem.SetLengthDirty(on);
}

int DCctNotate::IsStemLengthDirty() {
    return m_stem.IsLengthDirty();
}

void DCctNotate::SetStemLengthOverride(int on) {
    m_stem.SetLengthOverride(on);
}

int DCctNotate::IsStemLengthOverride() {
    return m_stem.IsLengthOverride();
}

void DCctNotate::SetStemDirection(int direction, int override) {
    // Same override rule as SetStemSide.
    if (override != 1 && m_stem.IsDirectionOverride())
        return;
    m_stem.SetDirection(direction);
    m_stem.SetDirectionOverride(override);
    SetAssembleDirty(1);
}

int DCctNotate::GetStemDirection() {
    return m_stem.GetDirection();
}

void DCctNotate::SetStemDirectionDirty(int on) {
    m_stem.SetDirectionDirty(on);
}

int DCctNotate::IsStemDirectionDirty() {
    return m_stem.IsDirectionDirty();
}

void DCctNotate::SetStemDirectionOverride(int on) {
    m_stem.SetDirectionOverride(on);
}

int DCctNotate::IsStemDirectionOverride() {
    return m_stem.IsDirectionOverride();
}

void DCctNotate::SetStemDirectionByVoice() {
    ECBase* owner = GetOwner();
    MCVoiceTrack* word = owner ? owner->GetVoiceTrack() : nullptr;
    const int voice = word ? word->GetVoice() : 0;
    // No owner or voice track counts as voice 0. Both calls pass override 0, so a direction or
    // side the user set stays.
    const int down = voice & 1;
    SetStemDirection(down, 0);
    SetStemSide(!down, 0);
}

void DCctNotate::SetStemDirectionByPitch(DCctClef* clef) {
    const int middle = ClefLinePitch(GetNotateClefLinks().middleLinePitch, clef);
    if (middle < 0)
        return;
    // A spelling equal to the middle line's pitch is not above it, so its stem stays up.
    const int down = GetSpelling() > PitchOfKey(middle);
    SetStemDirection(down, 0);
    SetStemSide(!down, 0);
}

BYTE DCctNotate::AddToStemLength() {
    const WORD ticks = GetValue();
    // Thresholds in ticks: 64 (16th) and longer add nothing, 32 (32nd) adds 2, 16 (64th) adds 4,
    // and 8 (128th) or 0 (no value) adds 6.
    if (ticks > 32)
        return 0;
    if (ticks > 16)
        return 2;
    if (ticks > 8)
        return 4;
    return 6;
}

BYTE DCctNotate::FlagRoom() {
    constexpr int kLoneVoiceStem = 7;   // half-spaces
    constexpr WORD kQuarter = 256;
    const WORD ticks = GetValue();
    if (!GetFlag() || ticks == 0 || ticks >= kQuarter || m_stem.IsLengthOverride())
        return 0;
    int flags = 0;
    // Counts flags by doubling up to a quarter: 128 (8th) gives 1, 64 (16th) gives 2, 32 (32nd)
    // gives 3.
    for (unsigned t = ticks; t < kQuarter; t *= 2)
        ++flags;
    const int wanted = kLoneVoiceStem + 2 * (flags - 1);
    // wanted is 7 plus 2 per extra flag: a 16th wants 9, so a stored length of 5 gets 4
    // half-spaces of room, and a length of 9 or more gets none.
    return static_cast<BYTE>(std::max(0, wanted - static_cast<int>(m_stem.GetLength())));
}

void DCctNotate::SetStemEnd(int y) {
    if (m_stem.IsLengthOverride())
        return;
    // s is one half-space in logical units, half the notehead height at the element's font size.
    const int s = MCMusicFont::GetMusicFont().GetNoteheadHeight(GetFontSize()) / 2;
    if (s == 0)
        return;   // no font measured yet: no length to give
    const int d = std::abs(GetY() - y);
    // Example: s 60 and a distance of 450 give length 7 and fraction 30; the distance is unsigned,
    // so the direction is left to SetStemDirection.
    m_stem.SetLength(static_cast<uint8_t>(d / s));
    m_stem.SetFraction(static_cast<uint8_t>(d % s));
    SetAssembleDirty(1);
}

int DCctNotate::GetStemHeight() {
    const int s = MCMusicFont::GetMusicFont().GetNoteheadHeight(GetFontSize()) / 2;
    // The inverse of SetStemEnd plus the flag room: length 7, fraction 30, s 60 and no flag give
    // 450, or -450 with direction 1.
    const int k = s * (m_stem.GetLength() + FlagRoom()) + m_stem.GetFraction();
    return m_stem.GetDirection() ? -k : k;
}

void DCctNotate::GetStemFrame(CRect* rect) {
    // The left edge is the element's X plus its stem offset; the bottom is the stem's far end
    // measured from the element's Y, not from the offset.
    rect->left = GetX() + m_nStemX;
    rect->right = rect->left + MCMusicFont::GetMusicFont().GetStemWidth(GetFontSize());
    rect->top = GetY() + m_nStemY;
    rect->bottom = GetY() + GetStemHeight();
}

CPoint DCctNotate::GetStemPosition() {
    // Reassembles first so the stem offsets reflect any setter that marked the element dirty.
    if (AssembleDirty())
        Assemble();
    CRect frame;
    GetStemFrame(&frame);
    // A non-zero direction takes the left edge, zero the right.
    return CPoint(GetStemDirection() ? frame.left : frame.right, frame.bottom);
}

// ---- ledger lines ---------------------------------------------------------------------

void DCctNotate::SetLedgerLines(DCctClef* clef) {
    NotateClefLinks& links = GetNotateClefLinks();
    const int middle = ClefLinePitch(links.middleLinePitch, clef);
    if (middle < 0)
        return;
    MCPitchUtils utils;
    // The note is measured against the outer line on its side of the middle: the top line above,
    // the bottom line otherwise.
    const int above = PitchOfKey(middle) < GetSpelling();
    const int line = ClefLinePitch(above ? links.topLinePitch : links.bottomLinePitch, clef);
    if (line < 0)
        return;
    // Above the middle the line comes first, below it the note comes first, so a note outside the
    // staff counts positive steps either way.
    const int d = above ? utils.OrderedDiatonic(PitchOfKey(line), GetSpelling())
                        : utils.OrderedDiatonic(GetSpelling(), PitchOfKey(line));
    if (d <= 1) {
        // On the staff or one step off it: no line, and the side bits stay.
        m_nLedgerLines = 0;
        return;
    }
    // Two diatonic steps per ledger line: d 2 gives one line with the note on it, d 3 one line
    // with the note in the space beyond, d 4 two lines.
    m_nLedgerLines = static_cast<uint8_t>(d / 2);
    SetBit(BIT_LEDGER_SPACE, d % 2);
    SetLedgerLineDirection(!above);
}
