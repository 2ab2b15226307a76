// The clef and key tools' shared lookups and replacement (see staffmarks.h).
#include "notation/tools/staffmarks.h"

#include "model/basiccommands.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/autonote.h"
#include "notation/tools/toolhost.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Staff type whose track is drawn as two staves, so a clef or key there belongs to one of two
// hands.
constexpr unsigned char kGrandStaff = 1;
constexpr int kLastUpperVoice = 3;
constexpr unsigned char kUpperHand = 0;
constexpr unsigned char kLowerHand = 1;
// ACFindTime: both ends of the range included.
constexpr int kClosedRange = 0;

// Reads the hand from a clef or key; any other mark counts as the upper hand, so it matches only
// when hand is 0.
unsigned char HandOf(ECBase* mark) {
    if (auto* clef = dynamic_cast<ECClef*>(mark))
        return clef->GetHand();
    if (auto* key = dynamic_cast<ECKey*>(mark))
        return key->GetHand();
    return kUpperHand;
}

}  // namespace

// Takes the track from the measure's voice/track word; a measure without one, or no conductor
// staff, gives null.
ECStaff* StaffOfMeasure(ECConductorStaff* conductorStaff, ECBase* measure) {
    const MCVoiceTrack* word = measure ? measure->GetVoiceTrack() : nullptr;
    if (!conductorStaff || !word)
        return nullptr;
    return conductorStaff->GetStaff(word->GetTrack(), 0);
}

// On a grand staff voice 3 gives 0 and voice 4 gives 1; on any other staff, or with no staff,
// every voice gives 0.
unsigned char HandForVoice(const ECStaff* staff, int voice) {
    return staff && staff->GetStaffType() == kGrandStaff && voice > kLastUpperVoice ? kLowerHand : kUpperHand;
}

// Types other than ET_CLEF and ET_KEY give null.
ECBase* MarkInForce(ECPerformance* performance, ECStaff* staff, int type, const MCTime& time, unsigned char hand) {
    if (!performance || !staff)
        return nullptr;
    std::lock_guard lock(performance->GetLock());
    if (type == ET_CLEF)
        return staff->GetClefAtTime(time, hand);
    if (type == ET_KEY)
        return staff->GetKeyAtTime(time, hand);
    return nullptr;
}

int RemoveMarksAt(CToolHost& view, ECPerformance* performance, const std::vector<ECMeasure*>& measures, int type,
                  const MCTime& time, unsigned char hand) {
    if (!performance)
        return 0;
    std::unique_ptr<CCRemove> remove;
    int taken = 0;
    {
        // The marks are only gathered under the lock; the command is applied after the lock is let
        // go.
        std::lock_guard lock(performance->GetLock());
        // Each measure is searched once, even when the list names it twice.
        std::vector<ECMeasure*> searched;
        for (ECMeasure* measure : measures) {
            if (!measure || std::find(searched.begin(), searched.end(), measure) != searched.end())
                continue;
            searched.push_back(measure);
            // Start and end are both `time`, so only marks standing exactly there are found.
            ACFindTime find(time, time, kClosedRange);
            find.AddEvtType(type);
            find.Apply(measure);
            for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
                ECBase* mark = find.GetEvents().GetNext(pos);
                if (HandOf(mark) != hand)
                    continue;
                // The command is made at the first match, so nothing is sent when no mark
                // qualifies.
                if (!remove) {
                    remove = std::make_unique<CCRemove>();
                    remove->SetSynchronous(1);
                    remove->SetStateNotify(0);
                    // The new mark prepares the span both would redraw.
                    view.GetAutoNote().SetReplaceEvent(1);
                }
                remove->Remove(mark);
                ++taken;
            }
        }
    }
    if (remove)
        remove.release()->Apply(performance);   // carried out before Apply returns
    return taken;
}
