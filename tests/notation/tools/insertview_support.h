// The insert tools' tests: the tool-view fixture with a palette prototype
// made by the test, and the points and bands the insert tools are looked
// at by: a pitch's height in a measure, a measure's column on the page,
// the ink in a rectangle of the window.
// UI thread (the test's).
#pragma once

#include "model/conductorstaff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/measure.h"
#include "tests/notation/tools/toolview_support.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tool_test {

class InsertView : public ToolView {
protected:
    using ToolView::ToolView;

    void TearDown() override {
        SCMode::SetEventFunc(nullptr, nullptr);
        ToolView::TearDown();
    }

    // The palette answers a new element from `make` for every request.
    void UsePrototype(std::function<ECBase*()> make) {
        m_make = std::move(make);
        SCMode::SetEventFunc(&InsertView::MakePrototype, this);
    }

    // The element's frame on the window, device pixels, normalised.
    CRect DeviceFrame(ECBase* element) {
        const CRect frame = FrameOf(element);
        CRect box(ToDevice(frame.TopLeft()), ToDevice(frame.BottomRight()));
        box.NormalizeRect();
        return box;
    }
    // The staff measure's band in device pixels, normalised.
    CRect ColumnBand(int number) { return DeviceFrame(Measure(number)); }
    // A point at a tick of the measure where the measure reads `pitch`
    // (the middle of that step), device pixels; the staff's middle when no
    // height reads it. A grand staff reads the keys around middle C on
    // ledger lines of both staves: C4 and up are taken on the upper staff,
    // the keys under it on the lower.
    CPoint PitchPoint(int number, int tick, int pitch) {
        constexpr int kMiddleC = 60;
        return KeyPoint(number, tick, pitch, pitch < kMiddleC).value_or(StaffPoint(number, tick));
    }
    // As PitchPoint, on the staff of track `track` (from 1).
    CPoint PitchPointOn(int track, int number, int tick, int pitch) {
        return KeyPoint(number, tick, pitch, false, track).value_or(StaffPoint(number, tick));
    }
    // Whether some height of the measure at the tick reads `pitch`.
    bool ReadsKey(int number, int tick, int pitch) { return KeyPoint(number, tick, pitch, false).has_value(); }
    // A point at a tick of the measure on the staff degree the note's head
    // is drawn on (the middle of that step), on the note's own staff of a
    // grand staff, device pixels. The degree is the one its spelling writes
    // it on: a key the staff gives no degree of its own (F sharp where the
    // key has no sharp, written on F's degree; E flat on E's) is aimed at
    // where its head stands, not at a neighbour's degree.
    CPoint SpelledPoint(int number, int tick, ECBase* note) {
        const MCVoiceTrack* word = note->GetVoiceTrack();
        UINT voice = word ? word->GetVoice() : 0;
        const bool lower = voice >= kLowerVoices;
        ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
        auto* display = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
        const std::vector<CPoint> head = HitPoints(note);
        if (!display || head.empty())
            return KeyPoint(number, tick, GetNoteKey(note), lower).value_or(StaffPoint(number, tick));
        long sumY = 0;
        for (const CPoint& point : head)
            sumY += point.y;
        const CPoint middle(head.front().x, static_cast<int>(sumY / static_cast<long>(head.size())));
        return KeyPoint(number, tick, display->GetMidiPitchForYPosition(middle, voice), lower)
            .value_or(StaffPoint(number, tick));
    }
    // Dark grey to black pixels of the window's surface in a device
    // rectangle: the music's ink, not the insert line's colour.
    int InkIn(const CRect& rect) {
        const QImage& image = Surface();
        int ink = 0;
        for (int y = rect.top; y <= rect.bottom; ++y)
            for (int x = rect.left; x <= rect.right; ++x) {
                if (!image.valid(x, y))
                    continue;
                const QRgb pixel = image.pixel(x, y);
                const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                                   std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
                ink += qGray(pixel) < 128 && spread < 40;
            }
        return ink;
    }
    // The first and the last row of a device rectangle with ink in it.
    std::pair<int, int> InkRows(const CRect& rect) {
        std::pair<int, int> rows{INT_MAX, INT_MIN};
        for (int y = rect.top; y <= rect.bottom; ++y)
            if (InkIn(CRect(rect.left, y, rect.right, y)) > 0)
                rows = {std::min(rows.first, y), std::max(rows.second, y)};
        return rows;
    }
    // The first tempo mark over the staves, or null.
    ECBase* TempoMark() {
        auto* marks = dynamic_cast<ECBase*>(Conductor()->GetTrack(TRACK_CONDUCTOR, 0, 0));
        const std::vector<ECBase*> tempos = marks ? doc_support::FindEvents(marks, ET_TEMPO) : std::vector<ECBase*>{};
        return tempos.empty() ? nullptr : tempos.front();
    }
    // The element's display position, view units.
    static CPoint PositionOf(ECBase* element) {
        auto* display = dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 0));
        return display ? display->GetPosition() : CPoint(0, 0);
    }

private:
    static constexpr UINT kLowerVoices = 4;   // a grand staff's lower staff's first voice

    // The middle of the heights of the measure at the tick that read `pitch`,
    // on the lower staff when `lower` (the upper one when the lower reads it
    // nowhere, and back), device pixels; none when no height reads it.
    std::optional<CPoint> KeyPoint(int number, int tick, int pitch, bool lower, int track = 1) {
        const int x = BeatTop(number, tick).x;
        ECMeasure* measure = Conductor()->GetMeasure(track, number);
        auto* display = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0));
        const CRect frame = FrameOf(measure);
        long sum[2] = {0, 0}, count[2] = {0, 0};   // on the upper staff, on the lower
        const int reach = frame.Height();   // ledger lines above and below
        for (int y = frame.top - reach; y <= frame.bottom + reach; ++y) {
            UINT voice = CCantrel::VOICE_ALL;
            if (display && display->GetMidiPitchForYPosition(CPoint(x, y), voice) == pitch) {
                const int hand = voice >= kLowerVoices ? 1 : 0;
                sum[hand] += y;
                ++count[hand];
            }
        }
        int hand = lower ? 1 : 0;
        if (count[hand] == 0)
            hand = 1 - hand;
        if (count[hand] == 0)
            return std::nullopt;
        return ToDevice(CPoint(x, static_cast<int>(sum[hand] / count[hand])));
    }

    static ECBase* MakePrototype(void* data) {
        auto* self = static_cast<InsertView*>(data);
        return self->m_make ? self->m_make() : nullptr;
    }

    std::function<ECBase*()> m_make;
};

}  // namespace tool_test
