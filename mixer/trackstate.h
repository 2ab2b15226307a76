// CTrackState: the three small buttons of a mixer strip, mute, solo and the
// play/record mode, in a black group with a sunken edge.
//
// The mode button shows "PLAY" or, in record mode, "RECORD"; it is lit in
// record mode, else while the track is active (sounds). A click goes out
// through the parent strip's SendTrackState: mute 3400 and solo 3401 with the
// button's new state, the mode 3402 with (not record mode). States coming
// back set the buttons without sending anything.
//
// Ownership: the buttons are members; their bitmaps are theirs.
// User-interface thread only.
#pragma once

#include "interface/controls/button.h"

#include <string>

inline constexpr int IDC_TRACK_MUTE = 5135;
inline constexpr int IDC_TRACK_SOLO = 5136;
inline constexpr int IDC_TRACK_MODE = 5137;

class CMixerTrackView;

// The three small buttons of a strip: mute, solo and the play/record mode
// (lit while the track sounds or records). A click goes out through the
// parent strip's SendTrackState: mute 3400 and solo 3401 with the button's
// new state, the mode 3402 with (not record mode).
class CTrackState : public CWnd {
    DECLARE_DYNCREATE(CTrackState)
public:
    CTrackState();
    ~CTrackState() override;

    // Takes the parent's placeholder `id` over and makes the buttons; 0 when
    // there is no such control.
    int SubclassTrackState(UINT id, CWnd* parent);

    int GetMuteState();
    int GetSoloState();
    int GetActiveState() const { return m_bActive; }
    int GetRecordMode() const { return m_bRecordMode; }
    // Set the button's state when it differs.
    void SetMuted(int muted);
    void SetSoloed(int soloed);
    // Stores the active state; the mode button is lit in record mode, else
    // when active.
    void SetActive(int active);
    // When it differs: the mode button shows "RECORD" (lit) or "PLAY" (lit
    // when active).
    void SetRecordMode(int recordMode);

    MCButton& GetMuteButton() { return m_mute; }
    MCButton& GetSoloButton() { return m_solo; }
    MCButton& GetModeButton() { return m_mode; }
    // "PLAY" or "RECORD": the faces the mode button shows.
    std::string GetModeFaces() const;

protected:
    // A group made as a window makes its buttons.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnMute();
    afx_msg void OnSolo();
    afx_msg void OnMode();
    // A tip is the first line of the string of the button's id.
    afx_msg BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // Creates the three buttons at their places.
    int InitWindow();
    void LightModeButton();
    void SendToStrip(unsigned code, int value);

    BYTE m_bRecordMode = 0;
    BYTE m_bActive = 1;
    bool m_bButtons = false;   // the buttons exist
    MCButton m_mute;
    MCButton m_solo;
    MCButton m_mode;
};

