#include "notation/view/layoutbox.h"

#include "notation/view/viewids.h"
#include "platform/core/beep.h"
#include "platform/core/resources.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

STRING_TABLE({IDS_TRACK_LAYOUT_INVALID,
              "Please enter a valid combination of track numbers such as 1, 2, 3 or 1-3, 4, 5-10"});

constexpr const char* kSeparators = " ,:;";
// Larger than any track number: what a longer run of digits reads as.
constexpr long long kTooLarge = kHighestTrackNumber + 1LL;

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number as "%d" does (blanks, a sign, digits) from `at`,
// moving past it; its absolute value, held at kTooLarge. False when there
// are no digits (`at` is then left where it was).
bool ReadNumber(const char*& at, long long& value) {
    const char* p = at;
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!IsDigit(*p))
        return false;
    value = 0;
    for (; IsDigit(*p); ++p)
        value = std::min(value * 10 + (*p - '0'), kTooLarge);
    at = p;
    return true;
}

// The tracks of one token, in order, as numbers that may be too large.
// A range reaching past the highest track is given by its two ends only, so
// nothing is ever expanded beyond it.
struct TokenTracks {
    long long first = 0;
    long long last = -1;   // empty when last < first
};

TokenTracks ReadToken(const std::string& token) {
    TokenTracks tracks;
    const char* at = token.c_str();
    if (token.find('-') != std::string::npos) {
        long long a = 0, b = 0;
        if (!ReadNumber(at, a))
            return tracks;
        if (*at == '-') {
            ++at;
            if (ReadNumber(at, b)) {
                tracks.first = std::min(a, b);
                tracks.last = std::max(a, b);
                return tracks;
            }
        }
        tracks.first = tracks.last = a;
        return tracks;
    }
    long long value = 0;
    if (!ReadNumber(at, value))
        value = 0;
    tracks.first = tracks.last = value;
    return tracks;
}

std::vector<std::string> SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(kSeparators, start);
        const std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!token.empty())
            tokens.push_back(token);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return tokens;
}

}  // namespace

IMPLEMENT_DYNCREATE(CLayoutBox, MCTrackBox)

bool CLayoutBox::IsValidTrackText(const std::string& text) {
    for (const std::string& token : SplitTokens(text)) {
        const TokenTracks tracks = ReadToken(token);
        if (tracks.last > kHighestTrackNumber)
            return false;
    }
    return true;
}

int CLayoutBox::ParseStringForTracks(const std::string& text, TrackList& tracks) {
    tracks.clear();
    if (!IsValidTrackText(text))
        return 0;
    std::vector<bool> listed(kHighestTrackNumber + 1, false);
    for (const std::string& token : SplitTokens(text)) {
        const TokenTracks range = ReadToken(token);
        for (long long track = range.first; track <= range.last; ++track) {
            if (listed[static_cast<size_t>(track)])
                continue;
            listed[static_cast<size_t>(track)] = true;
            tracks.push_back(static_cast<std::uint16_t>(track));
        }
    }
    return static_cast<int>(tracks.size());
}

int CLayoutBox::GetTracks(TrackList& tracks) const {
    tracks.clear();
    const int selected = GetCurSel();
    if (selected == 0)
        return -1;
    std::string text;
    if (selected < 0 || GetLBText(selected, text) == CB_ERR)
        return 0;
    return ParseStringForTracks(text, tracks);
}

int CLayoutBox::ValidateSelection() {
    std::string text;
    GetWindowText(text);
    const int exact = FindStringExact(-1, text.c_str());
    if (exact != CB_ERR) {
        SetCurSel(exact);
        return 1;
    }
    if (IsValidTrackText(text)) {
        SetCurSel(AddString(text.c_str()));
        return 1;
    }
    // A text naming no track there can be: the first item that begins with
    // it, when there is one, else a refusal.
    return SelectString(-1, text.c_str()) != CB_ERR ? 1 : 0;
}

BOOL CLayoutBox::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !GetDroppedState()) {
        if (ValidateSelection()) {
            if (CFrameWnd* frame = GetParentFrame())
                frame->PostMessage(WM_TRACKLAYOUT, 0, 0);
        } else {
            MessageBeep(MB_ICONASTERISK);
            ShowPrompt(IDS_TRACK_LAYOUT_INVALID, MB_OK);
            SetEditSel(0, -1);
        }
        return TRUE;
    }
    return MCTrackBox::PreTranslateMessage(pMsg);
}
