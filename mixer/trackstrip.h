// The mixer's track strips: one CMixerTrackView per staff track, side by side
// in a scrolling CTrackStripList; each strip carries the track's name, a
// volume fader, a level meter and a CTrackState group (mute, solo, and the
// play/record mode).
//
// What the user does on a strip goes out as track states (SCTrack, made
// synchronous) to the performance of the mixer's sequence, and as selection
// states (SCSelection 1701, or 1702 with Ctrl) to the active document's
// performance. Track states coming back through the mixer move the controls
// (CTrackStripList::OnTrackState). The mixer is the container's parent; a
// container under any other window, or a mixer with no document bound, sends
// its track states to no performance (the main window routes them).
//
// Volumes: a fader value runs 0 (top) to 1 (bottom); volume = (1 - value) x 127
// truncated, and a volume shown is first clamped to 0 .. 127.
//
// Ownership: a strip is a form view and deletes itself when its window goes;
// the container destroys the windows and drops the pointers (never deletes a
// strip). The staff events are the document's, borrowed.
// User-interface thread only.
#pragma once

#include "interface/controls/slider.h"
#include "mixer/trackstate.h"
#include "platform/ui/formview.h"
#include "platform/ui/scrollctrl.h"

#include <memory>
#include <string>
#include <vector>

class CDC;
class CLevelMeter;
class CMixerWnd;
class CSequence;
class CTrackStripList;
class ECBase;
class MCOpusDoc;
class SCTrack;

inline constexpr UINT IDD_MIXER_TRACK = 5130;
inline constexpr int IDC_TRACK_NAME = 5131;
inline constexpr int IDC_TRACK_VOLUME = 5132;
inline constexpr int IDC_TRACK_METER = 5133;
inline constexpr int IDC_TRACK_STATE = 5134;

// The strip's context menu and its commands.
inline constexpr UINT IDR_MIXER_TRACK_MENU = 5190;
inline constexpr UINT ID_TRACK_MUTE = 34840;
inline constexpr UINT ID_TRACK_SOLO = 34841;
inline constexpr UINT ID_TRACK_MUTE_ALL = 34842;
inline constexpr UINT ID_TRACK_SOLO_ALL = 34843;
inline constexpr UINT ID_TRACK_RESET_ALL = 34844;
inline constexpr UINT ID_TRACK_SELECT_ALL = 34845;
// The staff, measure and properties items of the mixer's menus: not the
// mixer's to carry out, they are sent on to the main window.
inline constexpr UINT ID_MIXER_ADD_STAFF = 39132;
inline constexpr UINT ID_MIXER_REMOVE_STAFF = 39133;
inline constexpr UINT ID_MIXER_CHANGE_STAFF = 39134;
inline constexpr UINT ID_MIXER_ADD_MEASURES = 39135;
inline constexpr UINT ID_MIXER_REMOVE_MEASURES = 39136;
inline constexpr UINT ID_MIXER_PROPERTIES = 39111;

// One track's strip: the form view on dialog 5130, a child of the container.
class CMixerTrackView : public CFormView {
    DECLARE_DYNCREATE(CMixerTrackView)
public:
    CMixerTrackView();
    ~CMixerTrackView() override;

    // Makes the window at `rect` in `list` and takes its controls over.
    BOOL CreateStrip(CTrackStripList* list, const CRect& rect, UINT id);

    // An SCTrack of `code` for this strip's track (kind staff) with `value`,
    // synchronous, applied to the mixer's sequence's performance.
    void SendTrackState(unsigned code, int value);

    // Binds track number `track` (from 1) and its staff event (may be null).
    void SetTrack(int track, ECBase* staff);
    int GetTrack() const { return m_nTrack; }
    ECBase* GetStaff() const { return m_pStaff; }

    void SetName(const std::string& text);
    std::string GetName() const;
    // Clamped to 0 .. 127, shown as the value 1 - volume / 127.
    void SetVolume(int volume);
    // (1 - value) x 127, truncated.
    int GetVolume() const;
    // Redraws the edge at once when the flag changes.
    void SetMarked(int marked);
    int IsMarked() const { return m_bMarked; }
    // Passed to the state group; then the meter's colour follows.
    void SetActive(int active);
    void SetRecordMode(int recordMode);
    // 255 in record mode, else 65280 when active, 8224125 when not.
    COLORREF GetMeterColour() const;

    // The level fed by the mixer's timer (0 .. 1), and zero (with redraw).
    void SetLevel(float level);
    void ResetLevel();

    MCSlider& GetSlider() { return m_volume; }
    CLevelMeter& GetMeter() { return *m_meter; }
    CTrackState& GetTrackState() { return m_state; }
    CTrackStripList* GetStripList() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A tip is the first line of the string of the control's id.
    afx_msg BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMute();
    afx_msg void OnSolo();
    afx_msg void OnMuteAll();
    afx_msg void OnSoloAll();
    afx_msg void OnResetAll();
    afx_msg void OnSelectAll();
    afx_msg void OnMainWindowCommand(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    // The meter's lit colour from the record mode and the active state.
    void UpdateMeterColour();
    // 1701 (or 1702 with Ctrl) holding this strip's staff, to the active
    // document's performance.
    void SendSelection();
    // Sunken while marked, else raised.
    void DrawStripEdge(CDC& dc);

    int m_nTrack = 1;
    BYTE m_bMarked = 0;
    ECBase* m_pStaff = nullptr;   // borrowed, may be null
    MCSlider m_volume;
    std::unique_ptr<CLevelMeter> m_meter;   // owned; never null
    CTrackState m_state;
};

// The scrolling row of strips: strip i shows track i + 1.
class CTrackStripList : public CWnd {
    DECLARE_DYNCREATE(CTrackStripList)
public:
    CTrackStripList();
    ~CTrackStripList() override;

    // A visible child of `parent` with a horizontal scroll bar and a sunken
    // client edge.
    BOOL CreateList(CWnd* parent, const CRect& rect, UINT id);
    // The strip size: the line step is its width, the page step 5 widths.
    void SetStripSize(CSize size);
    CSize GetStripSize() const { return m_sizeStrip; }

    // The strip at `index`, or null outside 0 .. count - 1.
    CMixerTrackView* GetStrip(int index) const;
    int GetCount() const { return static_cast<int>(m_strips.size()); }
    // Adds strips at the end, or removes them from the end, until there are n.
    void SetCount(int count);
    // Destroys every strip; the scroll position and the extent become empty.
    void RemoveAll();
    // Marks exactly the strips whose staff is among `doc`'s selection.
    void MarkSelection(MCOpusDoc* doc);
    // 3400, 3401, 3403, 3404 and 3405 for staff tracks; others change nothing.
    void OnTrackState(long code, SCTrack* state);
    // Every strip's level to zero.
    void ResetLevels();

    // The bar from the extent and the scroll position.
    void UpdateScrollBar();
    // Scrolls to `x` (clamped to the last full page and to 0).
    void ScrollTo(int x);
    CPoint GetScrollPosition() const { return m_ptScroll; }
    const CRect& GetExtent() const { return m_rectExtent; }

    // The mixer this container belongs to (its parent), or null.
    CMixerWnd* GetMixer() const;
    // The mixer's sequence, or null.
    CSequence* GetSequence() const;

protected:
    afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // False when the strip's window could not be made.
    bool AddStrip();
    void RemoveLastStrip();

    // The bar under the strips; its height is taken from the client area.
    int ClientWidth() const;
    void LayoutBar();

    std::vector<CMixerTrackView*> m_strips;   // each deletes itself with its window
    CScrollBar m_bar;
    CPoint m_ptScroll{0, 0};
    CRect m_rectExtent{0, 0, 0, 0};
    CSize m_sizeStrip{66, 117};
};
