// The note tool in a score window, as the user feels it: a real window
// offscreen, opened through its template as the tool tests open one
// (tests/notation/tools/insertview_support.h), with a quarter note as the
// palette's prototype in insert mode.
//
// PointerUpdate times the view's handling of one WM_MOUSEMOVE (the
// tool's update: the dotted line, the ghost note, the status text) on a page
// of 4 staves x 32 measures, the pointer stepping across the beats and
// pitches of the first staff's measures on screen; goal: median under 1 ms.
// PlaceNote times a note placed with the mouse end to end in a piece of
// 4 staves x 200 measures: the press and release, the command, the
// renotation, the layout of the pages and the view's repaint, from the press
// until the window has painted what changed; goal: median under 30 ms.
// Both report the median of the single events ("median ms") beside the mean
// google-benchmark prints; neither asserts a time.
//
// SelectAll and DeleteAll time Edit > Select All, and Delete of everything
// selected, in a score window holding the large seeded piece (midigen.h:
// 16 staves of 1,000 bars, about 126,000 notes), from the command until the
// window has painted the change; SelectAll/again selects all once more with
// everything selected. Goal for Select All: at most 0.5 s.
//
// HeldChords/cut and HeldChords/drag time Edit > Cut of everything selected
// by Select All, and a drag of that selection (pressed on the first note) a
// measure later, in a piece of chords held over many beats: two staves of
// four-note chords (2 or 6 a staff, the argument), each held 16 bars, so that
// every chord member heads a tie chain of 16 notes; from the command (the
// press) until the window has painted the change.
//
// LongestPaste times Edit > Paste of a copied quarter lengthened, on the
// clipboard, to reach the longest paste the reader takes (about 16,000 bars
// of 4/4), at beat 3 of measure 2 of a 4-staff piece of 4 measures: the
// measures that hold it made, the piece notated and the window painted,
// from the command until the window has painted the change (goal: a few
// seconds at most).
//
// PrintPage/N prints page N (1, 150 and 300; the "pages" counter says how
// many it has) of the same piece alone to a PDF file, the window's layout
// printed on its own paper: what a page costs wherever it stands in the
// score (goal: about what page 1 costs).
#include "bench/notation/midigen.h"
#include "interface/document/oledata.h"
#include "model/measurereach.h"
#include "model/appstates.h"
#include "model/notes.h"
#include "notation/tools/notecursor.h"
#include "notation/view/pagenate.h"
#include "notation/view/viewids.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/print.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/support/smf_support.h"

#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr UINT IDR_BENCH_TOOLS_MAIN = 29990;
constexpr UINT IDR_BENCH_TOOLS_DOC = 29991;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_BENCH_TOOLS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_BENCH_TOOLS_DOC, kDocMenu);

constexpr int kStaves = 4;
constexpr int kQuarter = 256;   // display ticks
constexpr int kGate = 66;       // the notes' gate, as the note tool's tests play them

// A piece of 4 staves in 4/4, treble and bass alternating: quarters on beats
// 1, 2 and 4 of every measure walking a scale, beat 3 resting (where the
// benchmark places its notes).
std::vector<uint8_t> FourStaffPiece(int bars) {
    constexpr int kDivision = tool_test::kDivision;
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int staff = 0; staff < kStaves; ++staff) {
        const int base = staff % 2 == 0 ? 67 : 48;   // G4 or C3
        smf_support::Track track;
        uint32_t rest = 0;   // ticks since the last event
        for (int bar = 0; bar < bars; ++bar) {
            for (int beat = 0; beat < 4; ++beat) {
                if (beat == 2) {
                    rest += kDivision;
                    continue;
                }
                const int key = base + kScale[(bar + beat + staff) % 8];
                track.NoteOn(rest, staff, key, 90).NoteOff(kDivision, staff, key);
                rest = 0;
            }
        }
        track.End(rest);
        file.Add(track);
    }
    return file.GetBytes();
}

// The note tool's window: the tool tests' fixture, run by hand.
class NoteToolWindow : public tool_test::InsertView {
public:
    NoteToolWindow() : InsertView(IDR_BENCH_TOOLS_MAIN, IDR_BENCH_TOOLS_DOC) {}
    ~NoteToolWindow() override {
        if (m_open)
            TearDown();
    }

    // The piece open in insert mode with a quarter as the prototype; false
    // when the window or the note tool is missing.
    bool Open(int bars) {
        SetUp();
        m_open = true;
        m_gate = std::make_unique<notation_test::DurationGate>(kGate);
        UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(1.0f)); });
        return main && OpenPiece(STATE_MODE_INSERT, FourStaffPiece(bars)) &&
               dynamic_cast<CNoteCursor*>(view->GetMusicCursor()) != nullptr;
    }

    // The first staff's measures whose beats all lie in the window.
    int MeasuresOnScreen() {
        CRect client;
        view->GetClientRect(&client);
        int count = 0;
        while (Measure(count + 1) && client.PtInRect(StaffPoint(count + 1, 3 * kQuarter)))
            ++count;
        return count;
    }

    // The notes of the first staff's first `measures` measures.
    int NotesIn(int measures) {
        int count = 0;
        for (int measure = 1; measure <= measures; ++measure)
            count += CountOf(measure, ET_NOTE);
        return count;
    }
    int MeasureCount() {
        int count = 0;
        while (Measure(count + 1))
            ++count;
        return count;
    }
    int PageCount() { return view->GetPagenate().GetPages().GetPageCount(); }
    // The status texts the tool has sent since the window opened.
    size_t StatusTexts() const { return log.statusTexts.size(); }

    using ToolView::Move;
    using InsertView::PitchPoint;
    using ToolView::Press;
    using ToolView::Release;
    using ToolView::Settle;
    CCantrel* View() { return view; }

protected:
    void TestBody() override {}
    void TearDown() override {
        InsertView::TearDown();
        m_gate.reset();
        m_open = false;
    }

private:
    std::unique_ptr<notation_test::DurationGate> m_gate;
    bool m_open = false;
};

double Median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    auto middle = samples.begin() + samples.size() / 2;
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void PointerUpdate(benchmark::State& state) {
    NoteToolWindow window;
    if (!window.Open(32)) {
        state.SkipWithError("the score window or its note tool did not open");
        return;
    }
    // Every beat of the measures on screen at pitches from below the staff
    // to above it, visited in order so each move changes beat or pitch.
    std::vector<CPoint> points;
    const int measures = window.MeasuresOnScreen();
    for (int measure = 1; measure <= measures; ++measure)
        for (int beat = 0; beat < 4; ++beat)
            for (int pitch : {57, 62, 67, 71, 74, 77, 81})
                points.push_back(window.PitchPoint(measure, beat * kQuarter, pitch));
    if (points.empty()) {
        state.SkipWithError("no measure on screen");
        return;
    }
    CCantrel* view = window.View();
    std::vector<double> samples;
    size_t next = 0;
    for (auto _ : state) {
        const CPoint point = points[next++ % points.size()];
        const auto start = std::chrono::steady_clock::now();
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        // What the update posted (the status text) is handled untimed.
        messaging_test::PumpPending();
    }
    if (window.StatusTexts() == 0)
        state.SkipWithError("the tool answered no move");
    state.counters["median ms"] = Median(samples) * 1e3;
    state.counters["staves"] = kStaves;
    state.counters["measures on screen"] = measures;
    state.counters["status texts"] = static_cast<double>(window.StatusTexts());
    state.counters["pages"] = window.PageCount();
}
BENCHMARK(PointerUpdate)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

void PlaceNote(benchmark::State& state) {
    NoteToolWindow window;
    if (!window.Open(200)) {
        state.SkipWithError("the score window or its note tool did not open");
        return;
    }
    const int measures = window.MeasuresOnScreen();
    if (measures == 0) {
        state.SkipWithError("no measure on screen");
        return;
    }
    CCantrel* view = window.View();
    const int notesBefore = window.NotesIn(measures);
    std::vector<double> samples;
    int placed = 0;
    for (auto _ : state) {
        // Beat 3 of the measures on screen in turn, a new pitch each round;
        // the point is found on the layout as it stands after the last note,
        // and the pointer is there before the press, as the user's would be.
        const int measure = 1 + placed % measures;
        const int pitch = 60 + 2 * (placed / measures) % 20;
        const CPoint point = window.PitchPoint(measure, 2 * kQuarter, pitch);
        window.Move(point);
        window.Settle();
        const auto start = std::chrono::steady_clock::now();
        window.Press(point);
        window.Release(point);
        window.Settle();
        view->UpdateWindow();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        ++placed;
    }
    // A press that placed nothing would time nothing.
    if (window.NotesIn(measures) - notesBefore != placed)
        state.SkipWithError("not every press placed its note");
    state.counters["median ms"] = Median(samples) * 1e3;
    state.counters["staves"] = kStaves;
    state.counters["measures"] = window.MeasureCount();
    state.counters["pages"] = window.PageCount();
}
BENCHMARK(PlaceNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// A score window in select mode on a MIDI file: the tool tests' fixture, run by hand.
class EditWindow : public tool_test::ToolView {
public:
    EditWindow() : ToolView(IDR_BENCH_TOOLS_MAIN, IDR_BENCH_TOOLS_DOC) {}
    ~EditWindow() override {
        if (m_open)
            TearDown();
    }

    // False when the window did not open or the file did not read.
    bool Open(const std::vector<uint8_t>& bytes) {
        SetUp();
        m_open = true;
        return main && OpenPiece(STATE_MODE_SELECT, bytes);
    }
    // The menu command as the window gets it, until the window has painted.
    void Command(UINT id) {
        view->SendMessage(WM_COMMAND, id);
        Settle();
        view->UpdateWindow();
    }
    int Selected() { return document->GetSelection(0).GetEvents(0).GetCount(); }
    int MeasureCount() { return Conductor()->GetMaxMeasureNumber(); }
    int PageCount() { return view->GetPagenate().GetPages().GetPageCount(); }
    CCantrel* View() { return view; }
    int Notes() {
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(Conductor());
        return find.GetEvents().GetCount();
    }
    // The first staff's first note in measure `number`, or null.
    ECNote* FirstNote(int number) {
        const std::vector<ECNote*> notes = ToolView::Notes(number);
        return notes.empty() ? nullptr : notes.front();
    }
    using ToolView::BeatTop;
    using ToolView::Click;
    using ToolView::HeadPoint;
    using ToolView::Select;
    using ToolView::StaffPoint;
    using ToolView::Press;
    using ToolView::Release;
    using ToolView::Settle;
    using ToolView::ToDevice;

protected:
    void TestBody() override {}
    void TearDown() override {
        ToolView::TearDown();
        m_open = false;
    }

private:
    bool m_open = false;
};

const std::vector<uint8_t>& LargePiece() {
    static const midigen::Piece piece = midigen::Generate(midigen::Size::Large, 27);
    return piece.bytes;
}

// Select All on the large piece; with `again`, once more over a selection of
// everything.
void SelectAll(benchmark::State& state, bool again) {
    EditWindow window;
    if (!window.Open(LargePiece())) {
        state.SkipWithError("the score window did not open the piece");
        return;
    }
    if (again)
        window.Command(ID_EDIT_SELECT_ALL);
    const int notes = window.Notes();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.Command(ID_EDIT_SELECT_ALL);
        state.SetIterationTime(Seconds(start));
    }
    if (window.Selected() != notes)
        state.SkipWithError("Select All did not select every note");
    state.counters["notes"] = notes;
}
BENCHMARK_CAPTURE(SelectAll, first, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(SelectAll, again, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Delete of every note of the large piece, selected by Select All (untimed).
void DeleteAll(benchmark::State& state) {
    EditWindow window;
    if (!window.Open(LargePiece())) {
        state.SkipWithError("the score window did not open the piece");
        return;
    }
    const int notes = window.Notes();
    for (auto _ : state) {
        window.Command(ID_EDIT_SELECT_ALL);
        const auto start = std::chrono::steady_clock::now();
        window.Command(ID_EDIT_DELETE);
        state.SetIterationTime(Seconds(start));
    }
    if (window.Notes() != 0)
        state.SkipWithError("notes remain after the delete");
    state.counters["notes deleted"] = notes;
}
BENCHMARK(DeleteAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The held-chord piece: two staves in 4/4 (treble and bass), each playing
// `chords` four-note chords in turn, every chord held 16 bars.
std::vector<uint8_t> HeldChordPiece(int chords) {
    constexpr int kDivision = tool_test::kDivision;
    constexpr uint32_t kHeld = 16 * 4 * kDivision;
    static const int kShape[] = {0, 4, 7, 11};
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    for (int staff = 0; staff < 2; ++staff) {
        const int base = staff == 0 ? 60 : 36;
        smf_support::Track track;
        for (int chord = 0; chord < chords; ++chord) {
            const int root = base + 2 * (chord % 4);
            for (int key : kShape)
                track.NoteOn(0, staff, root + key, 90);
            track.NoteOff(kHeld, staff, root + kShape[0]);
            for (size_t i = 1; i < std::size(kShape); ++i)
                track.NoteOff(0, staff, root + kShape[i]);
        }
        track.End();
        file.Add(track);
    }
    return file.GetBytes();
}

// Select All, then Cut, or a drag of the selection a measure later.
void HeldChords(benchmark::State& state, bool drag) {
    EditWindow window;
    if (!window.Open(HeldChordPiece(static_cast<int>(state.range(0))))) {
        state.SkipWithError("the score window did not open the piece");
        return;
    }
    const int notes = window.Notes();
    ECNote* first = window.FirstNote(1);
    if (!first) {
        state.SkipWithError("no note in the first measure");
        return;
    }
    for (auto _ : state) {
        window.Command(ID_EDIT_SELECT_ALL);
        std::chrono::steady_clock::time_point start;
        if (drag) {
            const CPoint head = window.HeadPoint(first);
            // A measure's width in device pixels (the beats' places are view units).
            const int measure = window.ToDevice(window.BeatTop(2, 0)).x - window.ToDevice(window.BeatTop(1, 0)).x;
            const CPoint target = head + CSize(measure, 0);
            CDragScript script;
            script.Move(window.View(), target + CSize(3, 0));
            script.Move(window.View(), target);
            script.Drop();
            start = std::chrono::steady_clock::now();
            window.Press(head);
            window.Release(head);
            window.Settle();
            window.View()->UpdateWindow();
        } else {
            start = std::chrono::steady_clock::now();
            window.Command(ID_EDIT_CUT);
        }
        state.SetIterationTime(Seconds(start));
    }
    if (!drag && window.Notes() != 0)
        state.SkipWithError("notes remain after the cut");
    if (drag && window.FirstNote(1))
        state.SkipWithError("the first measure still holds a note after the drag");
    state.counters["notes"] = notes;
}
BENCHMARK_CAPTURE(HeldChords, cut, false)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(HeldChords, drag, true)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Measure 1's first note copied, lengthened on the clipboard to reach the
// longest paste, and pasted at beat 3 of measure 2.
void LongestPaste(benchmark::State& state) {
    EditWindow window;
    if (!window.Open(FourStaffPiece(4))) {
        state.SkipWithError("the score window did not open the piece");
        return;
    }
    for (auto _ : state) {
        ECNote* first = window.FirstNote(1);
        if (!first) {
            state.SkipWithError("no note in the first measure");
            return;
        }
        window.Select({first});
        window.Command(ID_EDIT_COPY);
        {
            COleDataIn reader(DYNAMIC_DOWNCAST(MCOpusDoc, window.View()->GetDocument()));
            MCEventList copied;
            if (!reader.GetOurData(&copied, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS) ||
                copied.GetCount() != 1) {
                state.SkipWithError("the copy did not read back");
                return;
            }
            const MCTime longest(kLongestPaste - 8.0f);
            copied.GetHead()->SetDuration(&longest);
            auto* source = new COleDataOut;   // the clipboard's from here
            if (!source->SetEvents(copied) || !source->SetClipboard()) {
                state.SkipWithError("the lengthened copy did not go on the clipboard");
                return;
            }
            copied.GetHead()->RemoveChildren(1);
        }
        window.Click(window.StaffPoint(2, 2 * kQuarter));
        const int before = window.MeasureCount();
        const auto start = std::chrono::steady_clock::now();
        window.Command(ID_EDIT_PASTE);
        state.SetIterationTime(Seconds(start));
        state.counters["measures added"] = window.MeasureCount() - before;
    }
}
BENCHMARK(LongestPaste)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Page N of the large piece alone, printed to a PDF file.
void PrintPage(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    EditWindow window;
    if (!window.Open(LargePiece())) {
        state.SkipWithError("the score window did not open the piece");
        return;
    }
    if (window.PageCount() < page) {
        state.SkipWithError("the piece has fewer pages");
        return;
    }
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("page.pdf"));
    printer.setPageSize(page_check::LayoutPaper());
    printer.setFromTo(page, page);
    bool printed = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        printed = PrintViewOn(*window.View(), printer) && printed;
        state.SetIterationTime(Seconds(start));
    }
    if (!printed)
        state.SkipWithError("the page did not print");
    state.counters["pages"] = window.PageCount();
}
BENCHMARK(PrintPage)->Arg(1)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
