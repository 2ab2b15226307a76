// The spelling pass: the walk over a measure's voices, the scales, and the
// horizontal and vertical spelling. The accidental children are in
// spell_accidentals.cpp.
#include "notation/autonote/spell.h"

#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/chord.h"
#include "notation/display/key.h"
#include "notation/display/measure.h"
#include "notation/display/note.h"
#include "notation/display/staff.h"
#include "notation/layout/pitchutils.h"
#include "notation/display/tiechains.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The letters' pitch classes in the plain major scale on C: what
// alterations are measured from.
constexpr signed char kMajorSeed[ANSpell::LETTERS] = {0, 2, 4, 5, 7, 9, 11};
constexpr int SEMITONES = 12;
constexpr int DIATONIC_STEPS = 7;

// Grace notes are sought this deep under the notes and chords gathered.
constexpr unsigned char kGraceDepth = 3;
// Voices below this number read the upper half's key on a grand staff, and voices from it upward
// read the lower half's key.
constexpr int kVoicesPerStaffHalf = 4;

// The values of SetLikelyPitch's `vertical` argument: kHorizontal for a note after the reference
// in its line, kVertical for a note above it in a chord.
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
// SetPitch's last argument whenever a note is written as its scale gives it.
constexpr int kHidden = 0;

// Appends the events a search from each of `from` finds (the starting
// events themselves excluded); whether it found any.
bool AppendFound(MCEventList& out, MCEventList& from, const std::vector<int>& types, unsigned char depth) {
    ACFindEvents find;
    find.AddEvtTypes(types);
    find.SetDepth(depth);
    // The search is applied to each start's children, never to the start itself, so a start is not
    // counted among its own finds. One finder gathers over all starts, so the result is their
    // union.
    for (POSITION pos = from.GetHeadPosition(); pos;) {
        ECBase* start = from.GetNext(pos);
        MCEventList* children = start->GetChildren();
        if (!children)
            continue;
        for (POSITION child = children->GetHeadPosition(); child;)
            find.Apply(children->GetNext(child));
    }
    const bool found = !find.GetEvents().IsEmpty();
    out.AddEvents(&find.GetEvents(), UNSORTED);
    return found;
}

// Time order, equal times keeping their order in the list.
void StableSortByTime(MCEventList& list) {
    std::vector<ECBase*> events;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        events.push_back(list.GetNext(pos));
    // Events without a time sort before timed ones and are equal among themselves, which keeps the
    // comparison a strict weak ordering.
    std::stable_sort(events.begin(), events.end(), [](ECBase* a, ECBase* b) {
        MCTime* ta = a->GetTime();
        MCTime* tb = b->GetTime();
        if (!ta || !tb)
            return !ta && tb;
        return *ta < *tb;
    });
    MCEventList sorted;
    for (ECBase* event : events)
        sorted.AddEvent(event, UNSORTED);
    // The sorted order replaces the contents in place, so the caller's list object is the one that
    // ends up sorted.
    list.RemoveAll();
    list.AddEvents(&sorted, UNSORTED);
}

}  // namespace

bool ANSpell::IsNoteType(int type) {
    return type == ET_NOTE || type == ET_GRACENOTE;
}

// Null for a null event or for one whose notation data is not a note display; callers then pass
// the element over.
DCctNote* ANSpell::NoteDisplay(ECBase* event) {
    return event ? dynamic_cast<DCctNote*>(event->GetData(DK_NOTATION, 0)) : nullptr;
}

ECAccidental* ANSpell::AccidentalChild(ECBase* note) {
    MCEventList* children = note ? note->GetChildren() : nullptr;
    // Only the first accidental child is seen; FindEvent gives a null position when there is none.
    const POSITION pos = children ? children->FindEvent(ET_ACCIDENTAL) : nullptr;
    return pos ? static_cast<ECAccidental*>(children->GetAt(pos)) : nullptr;
}

void ANSpell::ForEachNote(ECBase* element, const std::function<void(ECBase*)>& visit) {
    if (IsNoteType(element->GetClassType())) {
        visit(element);
        return;
    }
    // Chords are looked into one level deep; any other element, a rest for example, visits
    // nothing.
    if (element->GetClassType() != ET_CHORD)
        return;
    MCEventList* children = element->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (IsNoteType(child->GetClassType()))
            visit(child);
    }
}

ANSpell::ANSpell() = default;

ANSpell::~ANSpell() = default;

// ---- the walk -------------------------------------------------------------------

void ANSpell::DoMeasure(ECStaff* staff, ECMeasure* measure) {
    if (!staff || !measure)
        return;
    auto* display = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0));
    // When the flag is clear, every stored spelling stays. The flag is cleared only after all
    // voices are done.
    if (!display || !display->SpellingDirty())
        return;

    MCEventList flat;
    FlattenList(measure, flat, 0);
    const int staffType = staff->GetStaffType();
    MCTime time = *measure->GetTime();
    // A copy: spelling changes no voice, but the table is the measure's.
    const std::vector<BYTE> voices = display->GetVoiceTable();
    for (BYTE voice : voices) {
        // Per-voice memory starts empty, so the first note of each voice has no previous note and
        // no earlier off-scale spellings, and one voice's spellings never steer another's.
        m_previous.SetDirty(1);
        for (MCPitch& spelled : m_offScale)
            spelled.SetDirty(1);
        MCEventList events;
        GetDataByVoice(events, flat, voice);
        if (events.IsEmpty())
            continue;
        // Example: on a grand staff, voice 5 reads the lower half's key (lower 1), while voice 3,
        // or any voice on another staff type, reads lower 0.
        const BYTE lower = staffType == DCctMeasure::STAFF_GRAND && voice >= kVoicesPerStaffHalf ? 1 : 0;
        ECKey* key = DCctStaff::GetKeyAtTime(staff, time, lower);
        // Drum staves get only the percussion placing: no neighbour bars, no horizontal or
        // vertical step and no accidental fix-up.
        if (staffType == DCctMeasure::STAFF_PERCUSSION) {
            SpellPercussion(events);
            continue;
        }
        ReadNeighbourBars(staff, measure, voice, lower, key);
        // Every horizontal spelling comes before any vertical one, because SpellVertical measures
        // from the bottom note that this loop spelled and recorded in m_bottoms.
        for (POSITION pos = events.GetHeadPosition(); pos;) {
            // `pos` has already moved past the event when it is handed to SpellHorizontal, so
            // NextKey's search starts at the following event.
            ECBase* event = events.GetNext(pos);
            if (InWindow(event))
                SpellHorizontal(event, key, events, pos);
        }
        for (POSITION pos = events.GetHeadPosition(); pos;) {
            ECBase* event = events.GetNext(pos);
            if (InWindow(event))
                SpellVertical(event, key);
        }
        // Accidentals are fixed only after both steps, when each note of the voice has its final
        // spelling.
        FixUpAccidentals(events, key);
        // Cleared per voice, so a chord's recorded bottom and the next bar's events never reach
        // another voice.
        m_bottoms.clear();
        m_following.RemoveAll();
    }
    display->SetSpellingDirty(0);
}

void ANSpell::ReadNeighbourBars(ECStaff* staff, ECMeasure* measure, unsigned voice, unsigned char lower, ECKey* key) {
    // Every pitch class starts unknown, and only unknown slots are filled below, so the nearest
    // bar that writes a class decides its spelling.
    for (MCPitch& spelled : m_barsBefore)
        spelled.SetDirty(1);
    m_following.RemoveAll();
    MCEventList* measures = staff->GetChildren();
    // A measure that is not among the staff's children leaves both memories empty.
    const POSITION here = measures ? measures->Find(measure) : nullptr;
    if (!here)
        return;
    DCctKey* keyDisplay = KeyDisplay(key);
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);

    // The bars before, nearest first: a pitch class takes the last spelling
    // of the nearest bar that writes it. The staff also holds ties.
    POSITION pos = here;
    // The first GetPrev returns the measure itself and moves the position to the child before it.
    measures->GetPrev(pos);
    // `read` counts measures only, so other staff children between bars neither use up
    // kRememberedBars nor end the walk.
    for (int read = 0; pos && read < kRememberedBars;) {
        ECBase* before = measures->GetPrev(pos);
        // Non-measures and timeless children are skipped without counting.
        if (before->GetClassType() != ET_MEASURE || !before->GetTime())
            continue;
        ++read;
        MCTime time = *before->GetTime();
        // Keys are compared as objects, so a bar under a different key event ends the walk even if
        // that key shows the same signature.
        if (DCctStaff::GetKeyAtTime(staff, time, lower) != key)
            break;   // written in another key: its spellings say nothing of this one's
        MCEventList flat;
        FlattenList(before, flat, 0);
        MCEventList events;
        GetDataByVoice(events, flat, voice);
        std::array<MCPitch, SEMITONES> bar;
        for (MCPitch& spelled : bar)
            spelled.SetDirty(1);
        // Within one bar, later notes overwrite earlier ones of their pitch class, so `bar` holds
        // each class's last off-scale spelling. Scale notes, percussion and unspelled notes leave
        // their slot untouched.
        for (POSITION at = events.GetHeadPosition(); at;) {
            ForEachNote(events.GetNext(at), [&](ECBase* note) {
                DCctNote* display = NoteDisplay(note);
                const MCPitch* pitch = display ? &display->GetSpelling() : nullptr;
                int alteration = 0;
                if (pitch && !pitch->IsDirty() && !pitch->IsPercussion() &&
                    !IsMidiPitchInIntervalVector(major, pitch->GetMidiPitch(), alteration))
                    bar[pitch->GetMidiPitch() % SEMITONES] = *pitch;
            });
        }
        // Merging only into unknown slots means a farther bar fills in pitch classes that nearer
        // bars never wrote.
        for (int pitchClass = 0; pitchClass < SEMITONES; ++pitchClass) {
            if (m_barsBefore[pitchClass].IsDirty())
                m_barsBefore[pitchClass] = bar[pitchClass];
        }
    }

    // The bar after: its first notes are the next of this bar's last.
    pos = here;
    // As above, the first GetNext returns the measure itself.
    measures->GetNext(pos);
    while (pos) {
        ECBase* after = measures->GetNext(pos);
        if (after->GetClassType() != ET_MEASURE)
            continue;
        MCEventList flat;
        FlattenList(after, flat, 0);
        GetDataByVoice(m_following, flat, voice);
        // Only the first measure after this one is read.
        break;
    }
}

const MCPitch* ANSpell::BarsBefore(int key) const {
    // The MIDI key maps to its pitch-class slot, so keys 61 and 73 share slot 1; a dirty slot
    // means nothing is known.
    const MCPitch& spelled = m_barsBefore[key % SEMITONES];
    return spelled.IsDirty() ? nullptr : &spelled;
}

void ANSpell::FlattenList(ECBase* measure, MCEventList& out, unsigned) {
    constexpr unsigned char kDirect = 1;
    MCEventList list;
    MCEventList top;
    top.AddEvent(measure, UNSORTED);
    // First the measure's direct notes and chords, then its tuplets (kept in the list as events),
    // then the notes and chords found under those tuplets.
    AppendFound(list, top, {ET_NOTE, ET_CHORD}, kDirect - 1);
    MCEventList tuplets;
    AppendFound(tuplets, top, {ET_TUPLET}, kDirect - 1);
    list.AddEvents(&tuplets, UNSORTED);
    bool appended = !tuplets.IsEmpty() && AppendFound(list, tuplets, {ET_NOTE, ET_CHORD}, kDirect - 1);
    MCEventList holders;
    // Grace notes are sought under every gathered event except tuplets, so a tuplet's grace notes
    // are reached through its notes and chords.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* event = list.GetNext(pos);
        if (event->GetClassType() != ET_TUPLET)
            holders.AddEvent(event, UNSORTED);
    }
    appended = AppendFound(list, holders, {ET_GRACENOTE}, kGraceDepth - 1) || appended;
    // A sort is needed only when tuplet contents or grace notes were appended after the direct
    // events; otherwise the list keeps its found order.
    if (appended)
        StableSortByTime(list);
    out.AddEvents(&list, UNSORTED);
}

// The window is half-open: an event at m_timeRangeEnd is outside it, and an event without a time
// is never spelled.
bool ANSpell::InWindow(ECBase* event) const {
    MCTime* time = event->GetTime();
    return time && *time >= m_timeRangeStart && *time < m_timeRangeEnd;
}

DCctKey* ANSpell::KeyDisplay(ECKey* key) {
    if (!key)
        return nullptr;
    if (auto* display = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 0)))
        return display;
    // A key read without its display (a recording run before the displays
    // were made) is laid out from its event's fields.
    if (!m_madeKey)
        m_madeKey = std::make_unique<DCctKey>();
    // One made display serves every key that lacks its own and is reset from the event on each
    // call, so it reflects only the latest such key.
    m_madeKey->SetKey(key->GetAccidentals(), key->GetMode());
    return m_madeKey.get();
}

// ---- the scales -----------------------------------------------------------------

void ANSpell::CreateIntervalVector(IntervalVector out, DCctKey* key, int& tonic) {
    // An IntervalVector parameter is a pointer, so the copy fills the caller's array; a null key
    // gives C major with tonic 0.
    const signed char* keyed = key ? key->GetKeyVector() : kMajorSeed;
    std::copy(keyed, keyed + LETTERS, out);
    tonic = key ? key->GetKeyDegree() : 0;
}

int ANSpell::IsMidiPitchInIntervalVector(const IntervalVector vector, int key, int& alteration) {
    const int pitchClass = key % SEMITONES;
    for (int letter = 0; letter < LETTERS; ++letter) {
        int entry = vector[letter];
        // Entries may lie outside 0..11 when a letter is altered across C: -1 (C lowered) is class
        // 11, and 12 (B raised) is class 0.
        if (entry < 0)
            entry += SEMITONES;
        else if (entry >= SEMITONES)
            entry %= SEMITONES;
        if (entry == pitchClass) {
            // The alteration is the raw entry minus C major's: -1 - 0 gives -1 for that C, and 12
            // - 11 gives +1 for that B.
            alteration = vector[letter] - kMajorSeed[letter];
            // Letters are tried from C to B and the first match wins; the result is 1 or 0.
            return 1;
        }
    }
    return 0;
}

MCPitch ANSpell::SetLikelyPitch(MCPitch& reference, uint8_t key, int vertical) {
    // `d` is the signed distance in semitones, and `base` holds the whole octaves as letter steps.
    // Division truncates toward zero, so `base` carries the sign: d = -13 gives s 1, dir -1, base
    // -7.
    const int d = key - reference.GetMidiPitch();
    const int s = std::abs(d) % SEMITONES;
    const int dir = d >= 0 ? 1 : -1;
    const int base = (d / SEMITONES) * DIATONIC_STEPS;
    MCPitchUtils::INTERVAL interval;
    // Each case picks a quality and the letter steps past `base` in `dir`'s direction. Example:
    // reference MIDI 60 and key 61 give an augmented unison horizontally (same letter raised) and
    // a minor second vertically (next letter up).
    switch (s) {
    case 0:
        if (vertical == kVertical && d == 0) {
            interval = {MCPitchUtils::DIMINISHED, base + 1};   // the same key on the next letter up
        } else {
            interval = {MCPitchUtils::PERFECT, base};
        }
        break;
    case 1:
        if (d > 0 && vertical == kHorizontal)
            interval = {MCPitchUtils::AUGMENTED, base};   // a chromatic step up on one letter
        else
            interval = {MCPitchUtils::MINOR, base + dir};
        break;
    case 2: interval = {MCPitchUtils::MAJOR, base + dir}; break;
    case 3: interval = {MCPitchUtils::MINOR, base + 2 * dir}; break;
    case 4: interval = {MCPitchUtils::MAJOR, base + 2 * dir}; break;
    case 5: interval = {MCPitchUtils::PERFECT, base + 3 * dir}; break;
    case 6: interval = {MCPitchUtils::AUGMENTED, base + 3 * dir}; break;   // never a diminished fifth
    case 7: interval = {MCPitchUtils::PERFECT, base + 4 * dir}; break;
    // A rise of 8 is an augmented fifth, keeping the fifth's letter; a fall of 8 is a minor sixth.
    case 8:
        interval = d > 0 ? MCPitchUtils::INTERVAL{MCPitchUtils::AUGMENTED, base + 4 * dir}
                         : MCPitchUtils::INTERVAL{MCPitchUtils::MINOR, base + 5 * dir};
        break;
    case 9: interval = {MCPitchUtils::MAJOR, base + 5 * dir}; break;
    // A rise of 10 is an augmented sixth; a fall of 10 is a minor seventh.
    case 10:
        interval = d > 0 ? MCPitchUtils::INTERVAL{MCPitchUtils::AUGMENTED, base + 5 * dir}
                         : MCPitchUtils::INTERVAL{MCPitchUtils::MINOR, base + 6 * dir};
        break;
    // Only s = 11 reaches this case: a major seventh either way.
    default: interval = {MCPitchUtils::MAJOR, base + 6 * dir}; break;
    }
    return MCPitchUtils().GetPitchFromInterval(reference, interval);
}

// ---- spelling -------------------------------------------------------------------

void ANSpell::SpellInLine(MCPitch& pitch, int key, DCctKey* keyDisplay, Surroundings& around) {
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);
    int alteration = 0;
    // A scale note takes its scale letter and ignores its surroundings. It is not remembered,
    // since only off-scale spellings steer later notes.
    if (IsMidiPitchInIntervalVector(major, key, alteration)) {
        pitch.SetPitch(static_cast<uint8_t>(key), static_cast<signed char>(alteration), kHidden);
        return;
    }
    // These point into m_offScale and m_barsBefore and are read before Remember may replace the
    // slot for this pitch class.
    around.earlier = Earlier(key);
    around.before = BarsBefore(key);
    pitch = SpellOffScale(key, keyDisplay, around);
    Remember(pitch, keyDisplay);
}

int ANSpell::NextKey(MCEventList& voice, POSITION from, const MCEventList& following, int key,
                     const MCPitch** written) {
    *written = nullptr;
    int found = -1;
    // Whether the event decides: it sounds another key (found: the nearest
    // of its keys, or -1 for two equally near).
    auto decides = [&found, written, key](ECBase* event) {
        std::vector<int> keys;
        std::vector<const MCPitch*> signed_;
        ForEachNote(event, [&keys, &signed_, key](ECBase* note) {
            const int played = GetPlayedKey(note);
            // Unplayed notes and repeats of the current key say nothing about direction.
            if (played < 0 || played == key)
                return;
            keys.push_back(played);
            // A sign holds its note to the spelling it has.
            DCctNote* display = NoteDisplay(note);
            const bool held = display && AccidentalChild(note) && !display->GetSpelling().IsDirty();
            signed_.push_back(held ? &display->GetSpelling() : nullptr);
        });
        if (keys.empty())
            return false;   // a repeated or held note: the line goes on after it
        size_t nearest = 0;
        bool even = false;
        // Example: from key 60, a chord of 59 and 61 is equally near both ways, so `even` is set
        // and the search stops with -1; a chord of 59 and 62 gives 59.
        for (size_t i = 1; i < keys.size(); ++i) {
            const int distance = std::abs(keys[i] - key);
            const int best = std::abs(keys[nearest] - key);
            if (distance < best) {
                nearest = i;
                even = false;
            } else if (distance == best && keys[i] != keys[nearest]) {
                even = true;   // as near above as below: no direction
            }
        }
        // On an even event `found` stays -1, yet the event still decides and ends the search.
        if (!even) {
            *written = signed_[nearest];
            found = keys[nearest];
        }
        return true;
    };
    // Events with no notes, such as rests, decide nothing and are passed over.
    for (POSITION pos = from; pos;) {
        if (decides(voice.GetNext(pos)))
            return found;
    }
    // Over the bar line: the next measure's first notes are the line's next.
    for (POSITION pos = following.GetHeadPosition(); pos;) {
        if (decides(following.GetNext(pos)))
            return found;
    }
    return -1;
}

std::vector<MCPitch> ANSpell::ScaleNotesOfChord(ECBase* chord, DCctNote* except, DCctKey* keyDisplay) {
    std::vector<MCPitch> notes;
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);
    MCEventList* children = chord->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        // `except` is the note being spelled in the line, so the chord context holds only the
        // chord's other notes.
        if (!IsNoteType(child->GetClassType()) || NoteDisplay(child) == except)
            continue;
        const int played = GetPlayedKey(child);
        int alteration = 0;
        // Members off the scale or without a played key are left out; the rest are spelled with
        // their scale letter.
        if (played >= 0 && IsMidiPitchInIntervalVector(major, played, alteration)) {
            MCPitch pitch;
            pitch.SetPitch(static_cast<uint8_t>(played), static_cast<signed char>(alteration), kHidden);
            notes.push_back(pitch);
        }
    }
    return notes;
}

void ANSpell::Remember(const MCPitch& pitch, DCctKey* keyDisplay) {
    // Only spelled off-scale notes are kept, one per pitch class, and a later one replaces an
    // earlier one.
    if (pitch.IsDirty())
        return;
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);
    int alteration = 0;
    if (!IsMidiPitchInIntervalVector(major, pitch.GetMidiPitch(), alteration))
        m_offScale[pitch.GetMidiPitch() % SEMITONES] = pitch;
}

const MCPitch* ANSpell::Earlier(int key) const {
    const MCPitch& spelled = m_offScale[key % SEMITONES];
    return spelled.IsDirty() ? nullptr : &spelled;
}

void ANSpell::SpellHorizontal(ECBase* event, ECKey* key, MCEventList& voice, POSITION next) {
    const int type = event->GetClassType();
    if (type != ET_CHORD && !IsNoteType(type))
        return;
    if (!event->GetData(DK_NOTATION, 0))
        return;
    DCctNote* note = nullptr;
    // A chord is spelled in the line through its bottom note, recorded so that SpellVertical
    // measures from that same note.
    if (type == ET_CHORD) {
        auto* chord = dynamic_cast<DCctChord*>(event->GetData(DK_NOTATION, 0));
        note = chord ? chord->GetBottomNote() : nullptr;
        if (note)
            m_bottoms[event] = note;
    } else {
        note = NoteDisplay(event);
    }
    ECBase* noteEvent = note ? note->GetOwner() : nullptr;
    // Without a bottom note, or a note display without an owner, the spelling comes from the tie's
    // head.
    if (!noteEvent) {
        SpellByTiePartner(event);
        return;
    }
    DCctKey* keyDisplay = KeyDisplay(key);
    if (ECAccidental* accidental = AccidentalChild(noteEvent)) {
        SpellByAccidentalChild(note, accidental, key);
        // The written note, the user's or one spelled before, leads the
        // line on.
        if (!note->GetSpelling().IsDirty()) {
            Remember(note->GetSpelling(), keyDisplay);
            m_previous = note->GetSpelling();
        }
        return;
    }
    const int midi = GetPlayedKey(noteEvent);
    // A note without a played key takes its tie head's spelling instead.
    if (midi < 0) {
        SpellByTiePartner(event);
        return;
    }
    Surroundings around;
    // A dirty m_previous, as at the voice's first note, gives no previous note.
    around.previous = m_previous.IsDirty() ? nullptr : &m_previous;
    around.nextKey = NextKey(voice, next, m_following, midi, &around.nextWritten);
    if (type == ET_CHORD)
        around.chord = ScaleNotesOfChord(event, note, keyDisplay);
    MCPitch& pitch = note->GetSpelling();
    SpellInLine(pitch, midi, keyDisplay, around);
    // Every note spelled here, on the scale or off it, becomes the next note's previous.
    m_previous = pitch;
}

void ANSpell::SpellVertical(ECBase* event, ECKey* key) {
    if (event->GetClassType() != ET_CHORD)
        return;
    auto* chord = dynamic_cast<DCctChord*>(event->GetData(DK_NOTATION, 0));
    if (!chord)
        return;
    const auto found = m_bottoms.find(event);
    // This is the bottom the horizontal step used; the chord's current bottom is used only when
    // that step recorded none.
    DCctNote* bottom = found != m_bottoms.end() ? found->second : chord->GetBottomNote();
    if (!bottom) {
        SpellByTiePartner(event);
        return;
    }
    DCctKey* keyDisplay = KeyDisplay(key);
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);
    // The chord's written notes, the bottom first; a note on a key one of
    // them has is that note again (a line doubled), written as it is.
    std::vector<MCPitch> written;
    auto keep = [&written](const MCPitch& pitch) {
        if (!pitch.IsDirty())
            written.push_back(pitch);
    };
    auto onWrittenKey = [&written](MCPitch& pitch, int midi) {
        for (MCPitch& other : written) {
            if (other.GetMidiPitch() == midi) {
                pitch = other;
                return true;
            }
        }
        return false;
    };
    // The bottom, already spelled in the line, heads the written notes only when its spelling is
    // clean.
    keep(bottom->GetSpelling());
    // The scale's notes first: the notes off it are spelled against them.
    std::vector<DCctNote*> offScale;
    MCEventList* children = event->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (!IsNoteType(child->GetClassType()))
            continue;
        DCctNote* note = NoteDisplay(child);
        if (!note)
            continue;
        // A held note is spelled by its sign even when it is the bottom, but the bottom is never
        // kept twice.
        if (ECAccidental* accidental = AccidentalChild(child)) {
            SpellByAccidentalChild(note, accidental, key);
            // As in the line: the written note leads the measure's later
            // notes of its pitch class, as it did when the pass spelled it.
            Remember(note->GetSpelling(), keyDisplay);
            if (note != bottom)
                keep(note->GetSpelling());
            continue;
        }
        const int midi = GetPlayedKey(child);
        if (midi < 0) {
            SpellByTiePartner(child);
            continue;
        }
        // The bottom keeps its horizontal spelling.
        if (note == bottom)
            continue;
        MCPitch& pitch = note->GetSpelling();
        int alteration = 0;
        // A key already written in the chord copies that note (a doubled line); otherwise a scale
        // note takes its scale letter, and any other note waits for the off-scale loop.
        if (onWrittenKey(pitch, midi)) {
        } else if (IsMidiPitchInIntervalVector(major, midi, alteration)) {
            pitch.SetPitch(static_cast<uint8_t>(midi), static_cast<signed char>(alteration), kHidden);
        } else {
            offScale.push_back(note);
            continue;
        }
        keep(pitch);
    }
    // Spelled in turn, a note off the scale sees the chord's notes spelled
    // before it; it is spelled once more against all the others, as it is
    // when a sign holds them (a chord read again keeps the signs its notes
    // show, and those are spelled first).
    struct Spelled {
        DCctNote* note;
        std::optional<MCPitch> earlier;
        std::optional<MCPitch> before;
        size_t at;   // in `written`
    };
    std::vector<Spelled> spelled;
    // Copies, not pointers: `earlier` and `before` point into m_offScale, which Remember rewrites
    // as the loop goes on, and the second pass needs the values the first pass saw.
    const auto copy = [](const MCPitch* pitch) { return pitch ? std::optional<MCPitch>(*pitch) : std::nullopt; };
    for (DCctNote* note : offScale) {
        const int midi = GetPlayedKey(note->GetOwner());
        MCPitch& pitch = note->GetSpelling();
        if (onWrittenKey(pitch, midi)) {
            keep(pitch);
            continue;
        }
        Surroundings around;
        around.chord = written;
        around.earlier = Earlier(midi);
        around.before = BarsBefore(midi);
        // `at` is where keep will place this note: with the bottom and two scale notes written,
        // the first off-scale note gets index 3.
        Spelled first{note, copy(around.earlier), copy(around.before), written.size()};
        pitch = SpellOffScale(midi, keyDisplay, around);
        Remember(pitch, keyDisplay);
        keep(pitch);
        // Recorded only when keep actually added it; a note left dirty is neither in `written` nor
        // spelled again.
        if (written.size() > first.at)
            spelled.push_back(std::move(first));
    }
    for (const Spelled& again : spelled) {
        MCPitch& pitch = again.note->GetSpelling();
        Surroundings around;
        // The second pass sees every other written note, later off-scale ones included, but not
        // the note itself.
        for (size_t i = 0; i < written.size(); ++i)
            if (i != again.at)
                around.chord.push_back(written[i]);
        around.earlier = again.earlier ? &*again.earlier : nullptr;
        around.before = again.before ? &*again.before : nullptr;
        const MCPitch respelled = SpellOffScale(GetPlayedKey(again.note->GetOwner()), keyDisplay, around);
        // The first spelling is replaced only when the staff degree changes, and `written` is
        // updated so later respellings see the new note.
        if (respelled.GetStaffDegree() != pitch.GetStaffDegree()) {
            pitch = respelled;
            written[again.at] = respelled;
            Remember(respelled, keyDisplay);
        }
    }
    // Runs last, after every note of the chord has a spelling.
    JoinUnisons(event);
}

void ANSpell::JoinUnisons(ECBase* chord) {
    // The notes the pass spelled and those a sign holds to theirs.
    struct Member {
        DCctNote* note;
        bool held;
    };
    std::vector<Member> members;
    ForEachNote(chord, [&members](ECBase* child) {
        DCctNote* note = NoteDisplay(child);
        // Notes without a played key or a clean spelling take no part.
        if (note && GetPlayedKey(child) >= 0 && !note->GetSpelling().IsDirty())
            members.push_back({note, AccidentalChild(child) != nullptr});
    });
    // A note the pass spelled on the key of one a sign holds (a chord's note
    // before it, or its bottom note, spelled on its own): one key at one time
    // is one note, written as the sign writes it.
    for (const Member& held : members) {
        // Only unheld notes take a held note's spelling, so two held notes on one key both stay as
        // they are.
        if (!held.held)
            continue;
        const MCPitch& spelling = held.note->GetSpelling();
        for (Member& other : members) {
            if (!other.held && other.note->GetSpelling().GetMidiPitch() == spelling.GetMidiPitch())
                other.note->GetSpelling() = spelling;
        }
    }
}

void ANSpell::SpellByTiePartner(ECBase* event) {
    CTie ties;
    auto copyHead = [&ties](ECBase* element, bool inChord) {
        if (!IsNoteType(element->GetClassType()))
            return;
        auto* note = static_cast<ECNote*>(element);
        ECNote* head = ties.GetHeadOfTie(note);
        DCctNote* display = NoteDisplay(note);
        DCctNote* headDisplay = NoteDisplay(head);
        // Skipped when the note heads its own tie, has no head, or either display is missing.
        if (!head || head == note || !display || !headDisplay)
            return;
        display->GetSpelling() = headDisplay->GetSpelling();
        // A chord's note stays to be spelled again while its head is.
        if (!inChord || !display->GetSpelling().IsDirty())
            display->SetSpellingDirty(0);
    };
    // A lone note or grace note is copied directly; for a chord, each member note that has a
    // separate tie head is copied.
    if (event->GetClassType() != ET_CHORD) {
        copyHead(event, false);
        return;
    }
    MCEventList* children = event->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;)
        copyHead(children->GetNext(pos), true);
}
