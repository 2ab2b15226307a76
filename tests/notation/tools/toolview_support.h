// A score window for the edit tools' tests: one treble staff in 4/4 read
// from a MIDI file into the window's document, attached and laid out as an
// opened file is, page view at the screen's zoom. Measure 2 holds quarters
// on beats 1, 2 and 4 (G4, B4, E4: beat 3 rests); measure 3 is empty;
// measure 4 begins a G4 that lasts into measure 6, notated as tied notes.
//
// Points are given to the view as the mouse gives them: device pixels of
// its client area, found from the laid-out display objects (a beat's x on
// the conductor measure's ruler, a note's head from its frame).
// UI thread (the test's).
#pragma once

#include "app/addmeasuresdlg.h"
#include "app/removemeasuresdlg.h"
#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/states.h"
#include "notation/display/base.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/findactions.h"
#include "notation/autonote/notekey.h"
#include "notation/display/measure.h"
#include "notation/display/tiechains.h"
#include "notation/tools/selectcursor.h"
#include "notation/view/cantrel.h"
#include "notation/view/viewids.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/view/scoreprogram_support.h"
#include "tests/platform/messaging_support.h"
#include "tests/support/smf_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tool_test {

inline constexpr int kDivision = 480;
inline constexpr int kG4 = 67, kB4 = 71, kE4 = 64;

// The piece's one trill, where it stands on the tied part `into` quarters
// into staff measure `number` of a lone note's chain that `key` strikes;
// null when it is not there, or the piece holds other trills.
inline ECBase* TrillOnTiedPart(ECConductor* conductor, int number, float into, int key) {
    const std::vector<ECBase*> trills = doc_support::FindEvents(conductor, ET_TRILL);
    ECMeasure* measure = conductor->GetMeasure(1, number);
    if (trills.size() != 1 || !measure)
        return nullptr;
    auto* note = dynamic_cast<ECNote*>(trills.front()->GetAncestor(ET_NOTE, 1));
    CTie ties;
    MCTime at = *measure->GetTime();
    at += MCTime(into);
    const bool placed = note && GetPlayedKey(note) < 0 && note->GetAncestor(ET_MEASURE, -1) == measure &&
                        *note->GetTime() == at && ties.GetHeadOfTie(note) &&
                        GetPlayedKey(ties.GetHeadOfTie(note)) == key;
    return placed ? trills.front() : nullptr;
}

// The piece described above, in C major, or with that many sharps.
inline std::vector<uint8_t> PieceFile(int sharps = 0) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    if (sharps != 0)
        staff.Meta(0, 0x59, {static_cast<uint8_t>(sharps), 0});
    const uint32_t bar = 4 * kDivision;
    // Measure 2: beats 1, 2 and 4.
    staff.NoteOn(bar, 0, kG4, 90).NoteOff(kDivision, 0, kG4);
    staff.NoteOn(0, 0, kB4, 90).NoteOff(kDivision, 0, kB4);
    staff.NoteOn(kDivision, 0, kE4, 90).NoteOff(kDivision, 0, kE4);
    // Measures 4 to 6: a note held nine quarters from beat 1.
    staff.NoteOn(bar, 0, kG4, 90).NoteOff(9 * kDivision, 0, kG4);
    staff.End(3 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

inline constexpr int kC4 = 60;

// One treble staff in 4/4 whose measure 2 holds a C4-E4-G4 chord, a quarter
// on beat 1; measure 3 is empty.
inline std::vector<uint8_t> ChordFile() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    const uint32_t bar = 4 * kDivision;
    staff.NoteOn(bar, 0, kC4, 90).NoteOn(0, 0, kE4, 90).NoteOn(0, 0, kG4, 90);
    staff.NoteOff(kDivision, 0, kC4).NoteOff(0, 0, kE4).NoteOff(0, 0, kG4);
    staff.End(10 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// One treble staff in 3/4 whose bar 1 ends in two eighth chords beamed
// together: Ab4-C5-Eb5 held from the bar's start to the and of beat 3
// (notated quarter, quarter, eighth, tied), then `keys` struck there and held
// a half, over the bar line; an F4 follows it into bar 3. Ab4-C5-Eb5 turns
// the beam's stems down. The system is full: bar 1's marks stand no further
// apart than their notes' room asks.
inline std::vector<uint8_t> BeamedChordsFile(const std::vector<int>& keys) {
    constexpr int held = 5 * kDivision / 2;
    std::vector<notation_test::PlayedNote> notes = {{68, 0, held}, {72, 0, held}, {75, 0, held},
                                                    {65, 9 * kDivision / 2, held}};
    for (int key : keys)
        notes.push_back({key, held, 2 * kDivision});
    return notation_test::MelodyFile(notes, kDivision, notation_test::Meter{3, 2});
}

// Every state the performance sends, by code, with status texts kept.
struct StateLog {
    std::vector<unsigned> codes;
    std::vector<std::string> statusTexts;
    static int Record(ECBase*, int, void* data, void* user) {
        auto* self = static_cast<StateLog*>(user);
        auto* state = static_cast<SCBase*>(data);
        self->codes.push_back(state->GetCode());
        if (auto* status = dynamic_cast<SCStatus*>(state); status && state->GetCode() == STATE_STATUS_TEXT)
            self->statusTexts.push_back(status->GetMessage());
        return 0;
    }
    int Count(unsigned code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    void Clear() {
        codes.clear();
        statusTexts.clear();
    }
};

class ToolView : public view_test::ScoreProgram {
protected:
    ToolView(UINT mainMenu, UINT documentMenu) : ScoreProgram(mainMenu, documentMenu) {}

    void TearDown() override {
        if (performance)
            performance->RemoveStateHandler(&StateLog::Record, &log);
        SCMode::s_nMode = STATE_MODE_SELECT;
        ScoreProgram::TearDown();
    }
    // Closes the piece OpenPiece opened, as File > Close does, and lets its
    // window go at once: a test that opens many pieces in turn holds one at a
    // time (with no event loop running, a closed window's widgets would wait
    // for the test's end).
    void ClosePiece() {
        if (performance)
            performance->RemoveStateHandler(&StateLog::Record, &log);
        app.CloseAllDocuments(TRUE);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MCOpusDoc::SetActiveDoc(nullptr);
        log.Clear();
        view = nullptr;
        document = nullptr;
        performance = nullptr;
        frame = nullptr;
    }

    // The piece (or another MIDI file) opened in a score window in `mode`;
    // false when it did not open. `read`, when given, sees the document once
    // the file is read and before the window notates it (to make a staff a
    // grand staff, as a file holding one opens).
    bool OpenPiece(int mode = STATE_MODE_SELECT, const std::vector<uint8_t>& bytes = PieceFile(),
                   const std::function<void(MCOpusDoc*)>& read = {}) {
        SCMode::s_nMode = mode;
        view = OpenScore();
        if (!view)
            return false;
        document = static_cast<MCOpusDoc*>(view->GetDocument());
        CMemFile source(bytes);
        CArchive ar(&source, CArchive::load | CArchive::bNoFlushOnDelete);
        MCMidiRead reader;
        if (reader.LoadMidiFile(ar, document) != 1)
            return false;
        if (read)
            read(document);
        if (!ShowOpened())
            return false;
        performance->AddStateHandler(&StateLog::Record, &log);
        return true;
    }
    // The piece saved natively at `path` and the saved file opened in a
    // score window of its own, which the test goes on in; false when either
    // fails.
    bool SaveAndReopen(const std::string& path) {
        document->GetHeader()->SetFormat(DF_NATIVE);
        if (!document->OnSaveDocument(path.c_str()))
            return false;
        view = OpenScore();
        document = view ? static_cast<MCOpusDoc*>(view->GetDocument()) : nullptr;
        return document && document->OnOpenDocument(path.c_str()) && ShowOpened();
    }
    // The document just read shown in its window as an opened file is: the
    // view told of the file, the performance taken, the window painted;
    // false when the view does not show the document's performance.
    bool ShowOpened() {
        messaging_test::PumpPending();
        MCOpusDoc::SetActiveDoc(document);
        SCBase closed(STATE_FILE_CLOSED), opened(STATE_FILE_OPENED);
        document->UpdateAllViews(nullptr, STATE_FILE_CLOSED, &closed);
        document->UpdateAllViews(nullptr, STATE_FILE_OPENED, &opened);
        performance = document->GetBaseEvent();
        if (!performance || view->GetBaseEvent() != performance)
            return false;
        view->SendMessage(WM_PAINT);
        view->UpdateWindow();
        return true;
    }

    ECConductor* Conductor() { return performance->GetConductor(); }
    ECMeasure* Measure(int number) { return Conductor()->GetMeasure(1, number); }
    DCctConductorMeasure* Column(int number) {
        ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, number);
        return measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    }
    // The notes of a measure, in time order.
    std::vector<ECNote*> Notes(int number) {
        std::vector<ECNote*> notes;
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(Measure(number));
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
            notes.push_back(static_cast<ECNote*>(find.GetEvents().GetNext(pos)));
        return notes;
    }
    int CountOf(int number, int type) {
        ACFindEvents find;
        find.AddEvtType(type);
        find.Apply(Measure(number));
        return static_cast<int>(find.GetEvents().GetCount());
    }
    // The first chord of a measure, or null.
    ECBase* ChordIn(int number) {
        ACFindEvents find;
        find.AddEvtType(ET_CHORD);
        find.Apply(Measure(number));
        return find.GetEvents().IsEmpty() ? nullptr : find.GetEvents().GetHead();
    }
    // The chord starting `tick` (256 a quarter) into a measure, or null.
    ECBase* ChordAt(int number, int tick) {
        ACFindEvents find;
        find.AddEvtType(ET_CHORD);
        find.Apply(Measure(number));
        const int start = Measure(number)->GetTime()->GetTicks(256);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
            ECBase* chord = find.GetEvents().GetNext(pos);
            if (chord->GetTime()->GetTicks(256) - start == tick)
                return chord;
        }
        return nullptr;
    }
    // The room the ruler of staff measure `number` keeps left and right of
    // its occupied mark at `tick` (256 a quarter); {-1, -1} when none is.
    static std::pair<int, int> RulerRoom(ECConductor* conductor, int number, int tick) {
        ECMeasure* measure = conductor ? conductor->GetMeasure(1, number) : nullptr;
        auto* display = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
        if (!display || display->GetRuler().GetRulerGroup().empty())
            return {-1, -1};
        for (const MCRuler::RulerDiv& mark : display->GetRuler().GetRulerGroup()[0].marks)
            if (mark.tick == tick && mark.IsOccupied())
                return {mark.GetLeftExtent(), mark.GetRightExtent()};
        return {-1, -1};
    }
    // The chord at `tick` of measure `number` has the room on the ruler that
    // a fresh notation of the piece read back gives it (laid out as the
    // window lays out), and its ink, accidentals included, starts right of
    // where the ink of the chord at `before` ends.
    ::testing::AssertionResult ChordRoomAsFresh(int number, int tick, int before) {
        const std::pair<int, int> room = RulerRoom(Conductor(), number, tick);
        std::pair<int, int> fresh(-1, -1);
        std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
        if (!renotation_check::ReadBack(*document, *copy))
            return ::testing::AssertionFailure() << "the piece did not read back";
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel&, ECPerformance& piece) {
            fresh = RulerRoom(piece.GetConductor(), number, tick);
        });
        // The frames as the window last drew them.
        view->Invalidate(FALSE);
        view->UpdateWindow();
        ECBase* chord = ChordAt(number, tick);
        ECBase* previous = ChordAt(number, before);
        if (!chord || !previous)
            return ::testing::AssertionFailure() << "no chord at " << before << " and " << tick;
        const CRect ink = FrameOf(chord);
        const CRect previousInk = FrameOf(previous);
        std::ostringstream why;
        if (room != fresh)
            why << " room left " << room.first << ", right " << room.second << " where a fresh notation gives left "
                << fresh.first << ", right " << fresh.second << ";";
        if (ink.left < previousInk.right)
            why << " its ink starts at " << ink.left << ", inside the previous chord's, which ends at "
                << previousInk.right << ";";
        if (why.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the chord at " << tick << " of bar " << number << ":" << why.str();
    }
    // Every head and rest the window draws stands where a fresh notation of
    // the piece read back draws it, both placed as a window places them, to
    // the view units two layouts' places may differ by in rounding; only
    // the heads when `headsOnly`.
    ::testing::AssertionResult DrawnAsAfresh(bool headsOnly = false, int slack = 2) {
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
        if (!renotation_check::ReadBack(*document, *copy))
            return ::testing::AssertionFailure() << "the piece did not read back";
        std::vector<drawn_places::Drawn> fresh;
        std::vector<std::pair<int, int>> freshSystems;
        renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& notated, ECPerformance& piece) {
            notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
            fresh = drawn_places::HeadsAndRests(&piece);
            freshSystems = drawn_places::Systems(piece.GetConductor());
        });
        copy->DeleteContents();
        std::vector<drawn_places::Drawn> shown = drawn_places::HeadsAndRests(document->GetBaseEvent());
        if (headsOnly) {
            const auto rest = [](const drawn_places::Drawn& d) { return d.type == ET_REST; };
            std::erase_if(shown, rest);
            std::erase_if(fresh, rest);
        }
        return drawn_places::SameHeadsAndRests(shown, drawn_places::Systems(Conductor()), fresh, freshSystems, slack);
    }
    // Music > Remove Measures, from measure `from`, `count` measures (on
    // the document `on` when given).
    void RemoveMeasure(int from, int count = 1, MCOpusDoc* on = nullptr) {
        CDialogScript script;
        script.Queue(IDD_REMOVE_MEASURES, [from, count](CWnd& dlg) {
            dlg.GetDlgItem(IDC_REMMEAS_FROM)->SetFocus();
            CDialogScript::SetText(dlg, IDC_REMMEAS_FROM, std::to_string(from).c_str());
            dlg.GetDlgItem(IDC_REMMEAS_COUNT)->SetFocus();
            CDialogScript::SetText(dlg, IDC_REMMEAS_COUNT, std::to_string(count).c_str());
            dlg.GetDlgItem(IDCANCEL)->SetFocus();
            CDialogScript::Click(dlg, IDOK);
        });
        CRemoveMeasuresDlg dialog;
        ASSERT_EQ(dialog.Run(on ? on : document), IDOK);
        Settle();
    }
    // Music > Add Measures, `count` measures before or after measure
    // `measure`, or at the end (CAddMeasuresDlg's positions; on the
    // document `on` when given).
    void AddMeasures(int count, int position, int measure, MCOpusDoc* on = nullptr) {
        CDialogScript script;
        script.Queue(IDD_ADD_MEASURES, [count, position, measure](CWnd& dlg) {
            dlg.GetDlgItem(IDC_ADDMEAS_COUNT)->SetFocus();
            CDialogScript::SetText(dlg, IDC_ADDMEAS_COUNT, std::to_string(count).c_str());
            CDialogScript::Click(dlg, IDC_ADDMEAS_BEFORE + position);
            if (position != CAddMeasuresDlg::POSITION_AT_END) {
                dlg.GetDlgItem(IDC_ADDMEAS_MEASURE)->SetFocus();
                CDialogScript::SetText(dlg, IDC_ADDMEAS_MEASURE, std::to_string(measure).c_str());
            }
            dlg.GetDlgItem(IDCANCEL)->SetFocus();
            CDialogScript::Click(dlg, IDOK);
        });
        CAddMeasuresDlg dialog;
        ASSERT_EQ(dialog.Run(on ? on : document), IDOK);
        Settle();
    }
    // `mark` put on the first chord of a measure as the note-modifier tool
    // puts it there: at the chord's time, in its voice and track.
    void MarkChord(int number, ECBase* mark) { MarkChord(ChordIn(number), mark); }
    void MarkChord(ECBase* chord, ECBase* mark) {
        if (!chord)
            return;
        if (mark->GetTime())
            mark->SetTime(chord->GetTime());
        if (mark->GetVoiceTrack())
            mark->SetVoiceTrack(chord->GetVoiceTrack());
        (new CCAddNoteModifier(mark, chord))->Apply(performance);
        Settle();
    }
    // The elements of a type in the whole piece.
    size_t CountInPiece(int type) { return doc_support::FindEvents(Conductor(), type).size(); }
    // The elements made the selection, as a click or a band makes it.
    void Select(const std::vector<ECBase*>& elements) {
        MCEventList list;
        for (ECBase* element : elements)
            list.AddTail(element);
        (new SCSelection(STATE_SELECTION_REPLACE, &list))->Apply(performance);
        Settle();
    }
    std::vector<ECBase*> Selected() {
        std::vector<ECBase*> selected;
        MCEventList& events = document->GetSelection(0).GetEvents(0);
        for (POSITION pos = events.GetHeadPosition(); pos;)
            selected.push_back(events.GetNext(pos));
        return selected;
    }

    // The staff's marks of a type (ties and slurs are children of the staff).
    std::vector<ECBase*> Marks(int type) {
        std::vector<ECBase*> found;
        ECBase* staff = Measure(1)->GetAncestor(ET_STAFF, -1);
        MCEventList* children = staff ? staff->GetChildren() : nullptr;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() == type)
                found.push_back(child);
        }
        return found;
    }
    static std::vector<ECBase*> Members(ECBase* mark) {
        std::vector<ECBase*> members;
        for (POSITION pos = mark->GetChildren()->GetHeadPosition(); pos;)
            members.push_back(mark->GetChildren()->GetNext(pos));
        return members;
    }
    // A band from left of `first` above the staff to right of `last` below
    // it, as the mouse drags it.
    void Band(ECBase* first, ECBase* last) {
        const CRect measure = FrameOf(first->GetAncestor(ET_MEASURE, -1));
        const CPoint from = ToDevice(CPoint(FrameOf(first).left - 20, measure.top + 600));
        const CPoint to = ToDevice(CPoint(FrameOf(last).right + 20, measure.bottom - 600));
        Move(from);
        Press(from);
        Move(to, MK_LBUTTON);
        Release(to);
        Settle();
    }
    // The notes slurred by the view's Slur Notes command; the selection is
    // the notes then.
    void SlurNotes(const std::vector<ECNote*>& notes) {
        MCEventList list;
        for (ECNote* note : notes)
            list.AddTail(note);
        (new SCSelection(STATE_SELECTION_REPLACE, &list))->Apply(performance);
        Settle();
        view->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
        Settle();
    }

    // ---- points ---------------------------------------------------------------------------
    CPoint ToDevice(CPoint viewPoint) {
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->VPtoDP(&dc, &viewPoint);
        return viewPoint;
    }
    CPoint ToView(CPoint devicePoint) {
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->DPtoVP(&dc, &devicePoint);
        return devicePoint;
    }
    // The element's frame in view units, normalised.
    static CRect FrameOf(ECBase* element) {
        auto* display = dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 0));
        CRect frame;
        if (display)
            display->GetVirtualFrame(&frame, 0);
        frame.NormalizeRect();
        return frame;
    }
    // Whether a click at the view point hits the element.
    bool Hits(ECBase* element, CPoint viewPoint) {
        ACFindInRect find;
        find.AddEvtType(element->GetClassType());
        find.SetHitSize(2, 2);
        find.SetTieExpansion(0);
        find.SetPoint(viewPoint.x, viewPoint.y);
        find.Apply(Conductor());
        return find.GetEvents().Find(element) != nullptr;
    }
    // The points where a click hits the element (a note's head, not its
    // stem), on a grid of ten view units over its frame, in view units.
    std::vector<CPoint> HitPoints(ECBase* element) {
        const CRect frame = FrameOf(element);
        constexpr int kStep = 10;
        std::vector<CPoint> points;
        for (int y = frame.top; y <= frame.bottom; y += kStep)
            for (int x = frame.left; x <= frame.right; x += kStep)
                if (Hits(element, CPoint(x, y)))
                    points.push_back(CPoint(x, y));
        return points;
    }
    // The same in device pixels, each once, and only those a press in the
    // window still hits (a pixel spans many view units: near the edge of
    // the element, the pixel's own view point may fall outside it).
    std::vector<CPoint> HeadPoints(ECBase* element) {
        std::vector<CPoint> points;
        for (const CPoint& viewPoint : HitPoints(element)) {
            const CPoint device = ToDevice(viewPoint);
            if (std::find(points.begin(), points.end(), device) == points.end() && Hits(element, ToView(device)))
                points.push_back(device);
        }
        return points;
    }
    // Whether a press at the device point takes the element: what the
    // view's own hit test (the select tool's) finds there first.
    bool Takes(ECBase* element, CPoint device) {
        MCEventList hits;
        FindClicked(*view, CSelectCursor::SelectTypes(), ToView(device), hits);
        view->FilterSelection(hits);
        return !hits.IsEmpty() && hits.GetHead() == element;
    }
    // The points of HeadPoints a press takes the element at (a neighbouring
    // head, a tie or a stem over the rest of it takes that instead).
    std::vector<CPoint> PressPoints(ECBase* element) {
        std::vector<CPoint> points = HeadPoints(element);
        std::erase_if(points, [&](const CPoint& point) { return !Takes(element, point); });
        return points;
    }
    // The middle of where a click hits the element, in device pixels; the
    // frame's middle when nothing hits.
    CPoint HeadPoint(ECBase* element) {
        const std::vector<CPoint> points = HitPoints(element);
        if (points.empty())
            return ToDevice(FrameOf(element).CenterPoint());
        long sumX = 0, sumY = 0;
        for (const CPoint& point : points) {
            sumX += point.x;
            sumY += point.y;
        }
        const long count = static_cast<long>(points.size());
        return ToDevice(CPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count)));
    }
    // The view x of a tick (256 a quarter) of measure `number`, and the
    // column's top and bottom y.
    CPoint BeatTop(int number, int tick) {
        CPoint top, bottom;
        Column(number)->CalcCursorPosition(static_cast<WORD>(tick), &top, &bottom, 1,
                                           DCctConductorMeasure::NO_BORROWED_PULSE);
        return top;
    }
    // A point on the staff (the middle line's height, B4) at a tick of a measure, device pixels.
    CPoint StaffPoint(int number, int tick) {
        const CRect measure = FrameOf(Measure(number));
        return ToDevice(CPoint(BeatTop(number, tick).x, measure.CenterPoint().y));
    }

    // ---- the mouse and keys, as the window gets them ----------------------------------
    void Move(CPoint point, UINT flags = 0) {
        view->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
        messaging_test::PumpPending();
    }
    void Press(CPoint point, UINT flags = 0) {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(point.x, point.y));
        messaging_test::PumpPending();
    }
    void Release(CPoint point, UINT flags = 0) {
        view->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
        messaging_test::PumpPending();
    }
    void Click(CPoint point, UINT flags = 0) {
        Move(point, flags);
        Press(point, flags);
        Release(point, flags);
    }
    void Key(UINT key) {
        view->SendMessage(WM_KEYDOWN, key, 1);
        messaging_test::PumpPending();
    }
    // The key with Ctrl held, then what it posted delivered.
    void CtrlKey(UINT key) {
        platform_detail::NoteModifiers(false, true, false);
        Key(key);
        platform_detail::NoteModifiers(false, false, false);
        Settle();
    }
    // Lets posted commands and states arrive.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            messaging_test::PumpPending();
    }

    // ---- drawings ---------------------------------------------------------------------------
    const QImage& Surface() { return *platform_detail::WindowSurface(*view); }
    // How many pixels of the column at x, from y0 to y1 (device), have the colour.
    int ColourRun(int x, int y0, int y1, QRgb colour) {
        const QImage& image = Surface();
        int count = 0;
        for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }
    // How many pixels of the rectangle (device) have the colour.
    int ColourIn(const CRect& rect, QRgb colour) {
        int count = 0;
        for (int x = rect.left; x <= rect.right; ++x)
            count += ColourRun(x, rect.top, rect.bottom, colour);
        return count;
    }
    // A COLORREF (0x00BBGGRR) as the surface's colour.
    static QRgb Rgb(uint32_t colorref) {
        return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
    }

    CCantrel* view = nullptr;
    MCOpusDoc* document = nullptr;
    ECPerformance* performance = nullptr;
    StateLog log;
};

}  // namespace tool_test
