// The mixer tool window: a bar docked at the bottom of the main frame with one
// strip per staff track of the active document (CTrackStripList, scrolling)
// and the master strip at its right (CMixerMasterView). It follows the active
// document through the states the frame routes to OnUpdate.
//
// Its floating width is kept as "Components\Mixer" / "FloatWidth". The meter
// timer (6144, every 50 ms on the process's timer service) runs while the
// window is shown: it feeds the strips' meters from the sequence's current
// levels and puts the MIDI In lamp out every second tick. MIDI input is
// watched from layout to destruction when there is a device library.
//
// Threads: MidiInputProc runs on the device library's thread and only sets an
// atomic flag, which the timer reads on the user-interface thread to light
// the lamp. Everything else is user-interface thread only.
//
// Ownership: made with new by the main frame; the object goes with its window
// (MCToolWnd). The strip container is a member; the master strip and each
// track strip are form views that delete themselves with their windows, so
// the mixer only borrows them. The frame, the MDI client and the bound
// document are borrowed.
#pragma once

#include "interface/document/toolwnd.h"
#include "mixer/trackstrip.h"

#include <atomic>

class CMixerMasterView;
class CPVEventData;
class CSequence;
class ECConductor;
class MCOpusDoc;
class SCEventEdit;

inline constexpr UINT IDD_MIXER = 5120;
inline constexpr int IDC_MIXER_MASTER = 5121;   // where the master strip goes
inline constexpr int IDC_MIXER_STRIP = 5122;    // the size of one strip
inline constexpr int IDC_MIXER_STRIPS = 5123;   // the strip container
inline constexpr UINT IDS_MIXER_TRACK = 5125;   // "Track %d"
inline constexpr UINT IDR_MIXER_MENU = 5191;    // the mixer's context menu
inline constexpr UINT_PTR MIXER_TIMER = 6144;
inline constexpr UINT MIXER_TIMER_MS = 50;

class CMixerWnd : public MCToolWnd {
public:
    // Builds the whole window at once under `frame`; `mdiClient` (may be null)
    // gives the docked width.
    CMixerWnd(CWnd* frame, CWnd* mdiClient);
    ~CMixerWnd() override;

    // The routed states (see mixerwnd.cpp for the table).
    virtual void OnUpdate(long code, CObject* state);

    CSequence* GetSequence() const { return m_pSequence; }
    MCOpusDoc* GetDocument() const { return m_pDocument; }
    int GetState() const { return m_nState; }
    bool IsReady() const { return m_bReady; }
    int GetBarWidth() const { return m_nBarWidth; }
    int GetBarHeight() const { return m_nBarHeight; }
    // One strip's size (the placeholder's), and the master strip's place.
    CSize GetStripSize() const { return m_sizeStrip; }
    const CRect& GetMasterRect() const { return m_rectMaster; }
    CTrackStripList& GetStripList() { return m_trackList; }
    // Null once its window went.
    CMixerMasterView* GetMasterView() const { return m_pMasterView; }
    bool IsTimerRunning() const { return m_nTimer != 0; }
    int GetMonitorTag() const { return m_nMonitorTag; }
    // How often the strips were rebuilt (UpdateTracks), for tests and diagnostics.
    int GetRebuildCount() const { return m_nRebuilds; }

    int InitToolLayout(CWnd* pParent, UINT nID) override;
    // "FloatWidth" (the default width when absent), then docked at the bottom.
    void LoadPrefs(const char* section) override;
    void SavePrefs(const char* section) override;
    // The MDI client's width (the bar's own without one) and the bar's height.
    virtual CSize SizeToMdi();
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Docked: the MDI client's width (SizeToMdi); LM_MRUWIDTH: the floating
    // width; else a width asked (not a height, LM_LENGTHY) becomes the
    // floating width, at least the master strip's and one strip's beside it
    // with their margins; -1 asks none. The height is always the bar's.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

    // Binds `doc` (may be null) with its sequence and conductor; with
    // `rebuild`, rebuilds the strips (or clears them without a document).
    void UpdateDocument(MCOpusDoc* doc, bool rebuild);
    // As many strips as staff tracks, each refreshed; the master's speed.
    // Asked for while the strips are being made again (a strip going away
    // moves the focus, which may activate another score window), a rebuild
    // waits until that one is done, then follows the document bound by then.
    void UpdateTracks();
    // No strips; the master at speed 1.0 with a blank tempo. Waits as UpdateTracks.
    void ClearTracks();
    // Strip i - 1 from staff track i; during a rebuild, the rebuild runs once more.
    void UpdateTrack(int track);

    // Device thread: the input callback of the MIDI input monitoring.
    static void MidiInputProc(void* user, int tag, CPVEventData* event);

protected:
    afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnMainWindowCommand(UINT nID);
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StartTimer();
    void StopTimer();
    // The strips' staves edited (1200).
    void OnEventsEdited(SCEventEdit& edit);
    // Every meter to zero (3300, 3301).
    void ResetMeters();
    // The selected staves' strips marked.
    void MarkSelection();
    // False, with another rebuild noted, while one runs.
    bool BeginRebuild();
    // Runs the rebuild noted meanwhile.
    void EndRebuild();
    void RemoveStrips();
    void FillStrip(int track);

    CWnd* m_pMDIClient;                 // borrowed, may be null
    int m_nBarWidth = 0;                // the floating width, pixels
    int m_nBarHeight = 0;
    CSize m_sizeDocked;                 // kept for docking requests
    bool m_bReady = false;              // the layout is complete
    int m_nState = 1;
    UINT_PTR m_nTimer = 0;              // the meter timer; 0 when stopped
    int m_nLampTicks = 0;
    CSize m_sizeStrip{66, 117};         // before the first mixer is built
    CRect m_rectMaster;
    CTrackStripList m_trackList;
    CMixerMasterView* m_pMasterView = nullptr;   // deletes itself with its window
    MCOpusDoc* m_pDocument = nullptr;   // borrowed, may be null
    CSequence* m_pSequence = nullptr;   // the document's
    ECConductor* m_pConductor = nullptr;
    int m_nMonitorTag = 0;              // MIDI input monitoring; 0 for none
    std::atomic<bool> m_bInput{false};  // input came since the timer last looked
    int m_nRebuilds = 0;
    bool m_bRebuilding = false;         // the strips are being made again
    bool m_bRebuildAgain = false;       // another rebuild was asked meanwhile
};
