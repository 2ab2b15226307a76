// CLayoutBox: an editable tracks combo. Besides choosing "All Tracks" (item 0,
// put there by the caller as the score bar does) or a listed layout, the user
// types a list of track numbers and ranges ("1-3, 5") and confirms it with
// Enter; the parent frame is then told to read its track layout again
// (WM_TRACKLAYOUT, posted).
//
// The list: tokens separated by any of " ,:;". A token holding "-" is read as
// "%d-%d": one number gives its absolute value, two give every track between
// their absolute values, both ends included, in either order; nothing read
// gives nothing. Any other token gives its leading decimal number (0 when it
// has none). A track already listed is not listed again, so the order is that
// of first appearance.
//
// A number above the highest track number (2047) makes the whole text
// invalid: no range is ever expanded past it, and Enter then refuses the text
// (the asterisk sound, message 13352, the edit text selected) unless a listed
// item begins with it.
//
// No window of the program makes one; a caller subclasses an editable combo
// (CBS_DROPDOWN) with it. User-interface thread only.
#pragma once

#include "interface/controls/trackpickers.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr unsigned IDS_TRACK_LAYOUT_INVALID = 13352;
// Track numbers run from 0 to this; a voice/track word has 11 bits for them.
inline constexpr int kHighestTrackNumber = 2047;

class CLayoutBox : public MCTrackBox {
    DECLARE_DYNCREATE(CLayoutBox)
public:
    using TrackList = std::vector<std::uint16_t>;

    // -1 when item 0 ("All Tracks") is selected; else the selected item's
    // text parsed into `tracks`, and their number.
    int GetTracks(TrackList& tracks) const;
    // Empties `tracks` and fills it from `text`; answers the number of
    // tracks. An invalid text (see above) leaves it empty.
    static int ParseStringForTracks(const std::string& text, TrackList& tracks);
    // Whether `text` names no number above the highest track number.
    static bool IsValidTrackText(const std::string& text);
    // Makes the typed text the selection: an item of exactly that text is
    // selected; else a valid text is added as an item and selected, and an
    // invalid one selects the first item beginning with it. 0 when none did.
    int ValidateSelection();

    // Enter while the list is closed: ValidateSelection, then WM_TRACKLAYOUT
    // to the parent frame, or the refusal. Other messages go to the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;
};
