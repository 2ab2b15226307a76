/*
 * Implements the base shared by the clef and meter pages: a time edit and a vector of music
 * buttons sized at construction. UpdatePage merges every selected element's time and hands each
 * element to MergeSign. ShowButtons then shows the merged button while the page counts as filling,
 * so only the user's own presses and time edits mark fields changed.
 */
#include "notation/pages/signpages.h"

#include "interface/controls/ddx.h"
#include "model/event.h"
#include "model/lists.h"
#include "model/plugin.h"

IMPLEMENT_DYNAMIC(PCctSignPage, MCInspectorPage)

PCctSignPage::PCctSignPage(UINT nIDTemplate, int timeId, int firstButtonId, int buttonCount)
    : MCInspectorPage(nIDTemplate), m_nTimeId(timeId), m_nFirstButtonId(firstButtonId),
      m_buttons(static_cast<size_t>(buttonCount)) {}

void PCctSignPage::InitTimeEdit() {
    m_timeEdit.SubclassTimeEdit(static_cast<UINT>(m_nTimeId), this, 1, 1);
    m_timeEdit.SetTimeFormat(TIMEFMT_BAR_BEAT_TICK);
}

// Notation data is made for the sample before the button draws it. The page's Ref and Unref
// bracket the takeover so the sample outlives SubclassMusicButton, and the page holds no reference
// afterwards.
void PCctSignPage::InitButton(int index, ECBase* sample) {
    sample->GetData(DK_NOTATION, 1);
    sample->Ref();
    GetButton(index).SubclassMusicButton(static_cast<UINT>(m_nFirstButtonId + index), this, sample);
    sample->Unref(1);
}

void PCctSignPage::UpdatePage() {
    MCInspectorPage::UpdatePage();
    if (m_timeEdit.GetSafeHwnd())
        m_timeEdit.SetIndeterminate(0);
    m_nButton = -1;
    m_states.Reset();
    if (!m_pEventList)
        return;
    // The loop ends early once both fields are mixed, because no further element can change what
    // is shown.
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(kFields);) {
        ECBase* event = m_pEventList->GetNext(pos);
        if (const MCTime* time = event->GetTime())
            if (m_states.MergeKeepFirst(FIELD_TIME, m_time, *time) && m_timeEdit.GetSafeHwnd())
                m_timeEdit.SetIndeterminate(1);
        MergeSign(event);
    }
}

void PCctSignPage::MergeSign(ECBase*) {}

void PCctSignPage::PressButton(int index) {
    for (int other = 0; other < GetButtonCount(); ++other)
        if (GetButton(other).GetSafeHwnd())
            GetButton(other).SetButtonState(other == index ? 1 : 0);
    m_nButton = index;
    if (!m_bFilling) {
        m_states.Set(FIELD_BUTTON, FIELD_CHANGED);
        SetModifiedFlag(TRUE);
    }
}

void PCctSignPage::ShowButtons() {
    // The old flag is restored rather than cleared, so a call made while the page is already
    // filling leaves it filling.
    const bool filling = m_bFilling;
    m_bFilling = true;
    if (m_nButton >= 0)
        PressButton(m_nButton);
    else
        for (MCMusicButton& button : m_buttons)
            if (button.GetSafeHwnd())
                button.SetButtonState(0);
    m_bFilling = filling;
}

BOOL PCctSignPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == MCTEN_CHANGE) {
        if (LOWORD(wParam) == m_nTimeId && !m_bFilling) {
            m_states.Set(FIELD_TIME, FIELD_CHANGED);
            SetModifiedFlag(TRUE);
        }
        return TRUE;
    }
    return MCInspectorPage::OnCommand(wParam, lParam);
}

void PCctSignPage::OnSignButton(UINT id) {
    // Button ids run on from the first, so id first + 3 presses button 3.
    PressButton(static_cast<int>(id) - m_nFirstButtonId);
}
