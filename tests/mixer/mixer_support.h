// What the mixer's tests share: a frame with a plain window standing for the
// MDI client (900 pixels wide), the image manager's palette as the main frame
// sets it, a document with the capture devices and the manual clock, and a
// fresh profile.
#pragma once

// Before any Qt header: the model's headers name parameters "slots".
#include "tests/interface/document/doc_support.h"
#include "tests/interface/controls/control_support.h"

#include "mixer/mixerwnd.h"
#include "platform/ui/frame.h"
#include "tests/support/fresh_profile.h"

#include <gtest/gtest.h>

namespace mixer_test {

// The rectangle of `child` in `parent`'s client coordinates.
inline CRect RectIn(const CWnd& parent, const CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    parent.ScreenToClient(&corners[0]);
    parent.ScreenToClient(&corners[1]);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// The profile is made first, so the mixer's settings are the test's alone.
struct ProfileFirst {
    FreshProfile profile;
};

class MixerFixture : public ::testing::Test, public ProfileFirst, public doc_support::DocumentParts {
protected:
    void SetUp() override {
        frame = new CFrameWnd;   // goes with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(client.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 500), frame, 1));
    }
    void TearDown() override {
        if (frame)
            frame->DestroyWindow();   // the mixer with it
    }
    // The frame (and the mixer with it) goes now.
    void CloseFrame() {
        frame->DestroyWindow();
        frame = nullptr;
    }
    CMixerWnd* MakeMixer() { return new CMixerWnd(frame, &client); }   // goes with its window

    // The states applied to the document's performance, by code, while `this` lives.
    static int OnState(ECBase*, int, void* data, void* user) {
        auto* state = static_cast<SCBase*>(data);
        static_cast<MixerFixture*>(user)->Record(*state);
        return 0;
    }
    virtual void Record(SCBase&) {}
    void ListenToDocument() { doc->GetBaseEvent()->AddStateHandler(&MixerFixture::OnState, this); }
    void StopListening() {
        if (doc && doc->GetBaseEvent())
            doc->GetBaseEvent()->RemoveStateHandler(&MixerFixture::OnState, this);
    }

    control_test::SharedPaletteScope palette;
    CFrameWnd* frame = nullptr;
    CWnd client;
};

}  // namespace mixer_test
