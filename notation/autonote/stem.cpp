// ANStem: directions, lengths, ledger lines, ties and flags of a measure's
// stems.
#include "notation/autonote/stem.h"

#include "model/event.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/staff.h"
#include "notation/display/notatelinks.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/staff.h"

namespace {

constexpr int STEM_UP = 0;
constexpr int NOT_OVERRIDE = 0;
constexpr int SHOW = 0;
constexpr int FLAG_ON = 1;
// Values shorter than a quarter carry a flag (unless a beam takes it).
constexpr unsigned FLAGGED_BELOW = 256;

DCctNotate* NotateOf(ECBase* element) {
    return dynamic_cast<DCctNotate*>(GetNotateData(element));
}

bool HasGraceChild(ECBase* element) {
    MCEventList* children = element->GetChildren();
    return children && children->FindEvent(ET_GRACENOTE) != nullptr;
}

// A member of a beam: the beam stands for its flag, also when the stems are
// made again without the beams (a beam broken in place).
bool InBeam(ECBase* element) {
    MCEventList* parents = element->GetParents();
    return parents && parents->FindEvent(ET_BEAM) != nullptr;
}

}  // namespace

// The stem-dirty flag is cleared once CalculateStems returns, whether or not the walk reached the
// last child, so the measure is not walked again until something marks it dirty.
void ANStem::DoMeasure(ECStaff* staff, ECMeasure* measure) {
    auto* display = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display || !display->StemDirty())
        return;
    CalculateStems(display->GetNumberOfVoices(), staff, display, measure);
    display->SetStemDirty(0);
}

// Only the direct children of parent are walked, plus one level into tuplets; the grace notes
// under notes are reached by recursion through StemGraceChildren with that note as the new parent.
void ANStem::CalculateStems(int /*voices*/, ECStaff* staff, DCctMeasure* measure, ECBase* parent) {
    MCEventList* children = parent ? parent->GetChildren() : nullptr;
    if (!measure || !children)
        return;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* element = children->GetNext(pos);
        switch (element->GetClassType()) {
        case ET_TUPLET: {
            MCEventList* members = element->GetChildren();
            // A tuplet with no child list is passed over, because the position starts null.
            for (POSITION at = members ? members->GetHeadPosition() : nullptr; at;) {
                ECBase* member = members->GetNext(at);
                const int type = member->GetClassType();
                if (type != ET_NOTE && type != ET_REST && type != ET_CHORD)
                    continue;
                // This is a return, not a break: a tuplet member without a display stops the
                // remaining tuplets and elements of the parent as well.
                if (!StemElement(member, staff, measure))
                    return;   // a member without a display ends the whole walk
                StemGraceChildren(member, staff, measure);
            }
            break;
        }
        case ET_NOTE:
        case ET_REST:
        case ET_CHORD:
        // Grace notes are met here when parent is a note reached through StemGraceChildren.
        case ET_GRACENOTE:
            if (!StemElement(element, staff, measure))
                return;
            StemGraceChildren(element, staff, measure);
            break;
        default:
            break;
        }
    }
}

bool ANStem::StemElement(ECBase* element, ECStaff* staff, DCctMeasure* measure) {
    DCctNotate* display = NotateOf(element);
    if (!display)
        return false;
    // The voice picks the staff half, so the clef and the single-voice test are read for the half
    // that voice sits on.
    const BYTE lower = measure->StaffHalfOfVoice(static_cast<int>(GetVoice(element)));
    MCTime time = *element->GetTime();
    ECClef* clef = DCctStaff::GetClefAtTime(staff, time, lower);
    const bool single = measure->IsSingleVoice(lower) != 0;

    // In a single-voice half, a grace note stems up and any other element goes by pitch against
    // the clef. In a half with several voices, every element, grace notes included, goes by voice.
    if (element->GetClassType() == ET_GRACENOTE && single)
        display->SetStemDirection(STEM_UP, NOT_OVERRIDE);
    else if (single && element->GetClassType() != ET_GRACENOTE)
        measure->SetStemDirectionByPitch(display, clef);
    else
        display->SetStemDirectionByVoice();
    measure->SetVoiceStemLength(display, element, staff);

    measure->SetLedgerLines(display, clef);
    measure->SetTieDirectionByPitch(display, clef);
    display->HideStem(SHOW, 0);
    // A value of 255 or less gets a flag unless some parent is a beam; 256 or more gets none here.
    // The flag is only ever set, never cleared, in this pass.
    if (display->GetValue() < FLAGGED_BELOW && !InBeam(element))
        display->SetFlag(FLAG_ON);
    return true;
}

void ANStem::StemGraceChildren(ECBase* element, ECStaff* staff, DCctMeasure* measure) {
    // Rests and grace notes stop here, so grace notes under grace notes are not walked.
    if (element->GetClassType() == ET_NOTE) {
        if (HasGraceChild(element))
            CalculateStems(0, staff, measure, element);
        return;
    }
    if (element->GetClassType() != ET_CHORD)
        return;
    MCEventList* notes = element->GetChildren();
    for (POSITION pos = notes ? notes->GetHeadPosition() : nullptr; pos;) {
        ECBase* note = notes->GetNext(pos);
        if (note->GetClassType() == ET_NOTE && HasGraceChild(note))
            CalculateStems(0, staff, measure, note);
    }
}
