// The whole program driven by commands in random order, as a restless user
// would: the main frame's and the score view's commands that their update
// handlers enable, the score bar's zoom, voice and track choices, play, stop
// and record on the manual clock, printing into a PDF, saving, closing and
// reopening; the score's tools (the modes, the palette's symbols, clicks,
// drags and keys in the score), the Edit menu, the Inspector's pages, the
// preference sheets, the mixer's strips and menus, and pastes of garbled
// clipboard data. Every dialog and every prompt is answered at random (OK,
// Cancel, Yes, No), a property sheet often after a few gestures on its
// controls, so no loop waits for a user. A seed fixes the run; the program
// must live through it and keep every file it wrote readable, and after
// every step each note of every open document stands in the score (a note
// held by a slur, tie or beam alone would still play, and be saved with no
// place in the score).
//
// Among the steps are the edits a musician makes in the score: the
// palette's tools clicked and dragged at random points and on notes, groups
// of notes dragged by any of their notes, cut, copy and paste, Remove
// Measures and Remove Staff over notes held across bar lines, and meters
// placed while the piece records. Each seed reports the slowest step it met.
//
// STAFFWRIGHT_RANDOM_SEEDS names other seeds than the suite's ("N" or
// "N-M"), STAFFWRIGHT_RANDOM_ROUNDS the steps of each seed (a longer run);
// STAFFWRIGHT_RANDOM_TRACE=1 writes each step to standard error. The long
// run, in the build under the sanitizers:
//     STAFFWRIGHT_RANDOM_SEEDS=1-36 STAFFWRIGHT_RANDOM_ROUNDS=1000 QT_QPA_PLATFORM=offscreen
//         build-sanitize/bin/app_tests --gtest_filter='Seeds/RandomCommands.*'
// (one command line).
#include "app/documents.h"
#include "app/gotodlg.h"
#include "app/mainbars.h"
#include "app/mainframe.h"
#include "app/removemeasuresdlg.h"
#include "app/removestaffdlg.h"
#include "app/staffwrightapp.h"
#include "app/timedisplay.h"
#include "interface/document/musicpage.h"
#include "interface/document/oledata.h"
#include "interface/document/opusdoc.h"
#include "interface/document/scrollview.h"
#include "interface/glyphbox/glyphbox.h"
#include "interface/inspector/inspector.h"
#include "mixer/mixerwnd.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/plugin.h"
#include "model/preferences.h"
#include "notation/display/base.h"
#include "notation/view/viewids.h"
#include "platform/core/clock.h"
#include "platform/core/window.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/commondlg.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/lists.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/print.h"
#include "platform/ui/prompt.h"
#include "platform/ui/propsheet.h"
#include "tests/app/app_support.h"
#include "tests/app/random_gestures.h"
#include "tests/support/seed_range.h"
#include "tests/support/smf_support.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The commands a seed runs, unless STAFFWRIGHT_RANDOM_ROUNDS says otherwise.
constexpr int kDefaultRounds = 300;
// The seeds the suite runs, unless STAFFWRIGHT_RANDOM_SEEDS says otherwise.
constexpr seed_range::Range kSuiteSeeds{1, 8};
// The seed whose run begins by going to the largest bar a person can type.
constexpr unsigned kLargestBarSeed = 3;
constexpr const char* kLargestBar = "2147483647:1:000";

// Commands the driver never gives: leaving the program ends the run.
const std::set<UINT> kNeverGiven = {ID_APP_EXIT};

// The modes of the score's tools, the tool windows, and the first
// preference sheet's command (one for each sheet follows it).
constexpr UINT kModeCommands[] = {33210, 33211, 33212};   // Select, Edit, Erase
constexpr UINT kViewPalette = 33280;
constexpr UINT kViewMixer = 33281;
constexpr UINT kViewInspector = 33282;
constexpr UINT kFirstPreferences = 11744;
constexpr UINT kPreferenceSheets = 4;
// The Edit menu's place in a score's menu bar.
constexpr int kEditMenu = 1;
// The items of the mixer's menus: a strip's, and the mixer's own.
const UINT kMixerMenuItems[] = {ID_TRACK_MUTE,      ID_TRACK_SOLO,        ID_TRACK_MUTE_ALL,    ID_TRACK_SOLO_ALL,
                                ID_TRACK_RESET_ALL, ID_TRACK_SELECT_ALL,  ID_MIXER_ADD_STAFF,   ID_MIXER_REMOVE_STAFF,
                                ID_MIXER_CHANGE_STAFF, ID_MIXER_ADD_MEASURES, ID_MIXER_REMOVE_MEASURES,
                                ID_MIXER_PROPERTIES};

// The palette's meters (4/4, 3/4, 2/4, 6/8), the commands that remove
// measures and staves, and Record.
constexpr UINT kMeterSymbols[] = {31980, 31981, 31982, 31983};
constexpr UINT kRemoveStaff = 39133;
constexpr UINT kRemoveMeasures = 39136;

// What the score's context menu is asked for: the Edit menu's commands it may hold.
const UINT kContextChoices[] = {ID_EDIT_CUT,   ID_EDIT_COPY,  ID_EDIT_PASTE,  ID_EDIT_DELETE,    ID_NOTES_TIE,
                                ID_NOTES_SLUR, ID_STEMS_UP,   ID_STEMS_DOWN,  ID_EDIT_PROPERTIES};

// The score view's own commands (its bar's buttons and keys), beside the menus'.
const UINT kScoreCommands[] = {ID_VIEW_TRACK, ID_VIEW_PAGE,  ID_VIEW_ZOOMIN,        ID_VIEW_ZOOMOUT,
                               ID_VIEW_RULER, ID_PAGE_UP,    ID_PAGE_DOWN,          ID_FILE_PRINT,
                               ID_FILE_PRINT_DIRECT,         ID_FILE_PRINT_PREVIEW};

bool Tracing() {
    static const bool tracing = std::getenv("STAFFWRIGHT_RANDOM_TRACE") != nullptr;
    return tracing;
}

// The last steps of the run, kept so that a failure names what led to it
// without the trace, whose writing changes the run's timing.
constexpr std::size_t kStepsRecalled = 120;
std::deque<std::string>& RecentSteps() {
    static std::deque<std::string> steps;
    return steps;
}
std::string RecalledSteps() {
    std::string text = "the last steps:\n";
    for (const std::string& step : RecentSteps())
        text += "  " + step;
    return text;
}

// Records a step (as printf formats it), and writes it out when tracing.
__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (Tracing())
        std::fputs(line, stderr);
    std::deque<std::string>& steps = RecentSteps();
    steps.emplace_back(line);
    if (steps.size() > kStepsRecalled)
        steps.pop_front();
}

// The notes, rests and chords of the open documents that only a slur, tie
// or beam holds, no measure, chord or tuplet: they would still play, and be
// saved with no place in the score. Empty when there are none.
std::string NotesOutOfTheScore() {
    std::ostringstream found;
    ForEachOpenDocument([&](CDocument* open) {
        auto* doc = dynamic_cast<MCOpusDoc*>(open);
        if (!doc || !doc->GetBaseEvent())
            return;
        ACFindEvents find(3);
        for (int type : {ET_SLUR, ET_TIE, ET_BEAM})
            find.AddEvtType(type);
        find.Apply(doc->GetBaseEvent());
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
            ECBase* group = find.GetEvents().GetNext(pos);
            MCEventList* members = group->GetChildren();
            for (POSITION at = members ? members->GetHeadPosition() : nullptr; at;) {
                ECBase* member = members->GetNext(at);
                if (IsHeldByGroupsAlone(member))
                    found << doc->GetTitle() << ": " << ECBase::GetEventString(member->GetClassType()) << " at "
                          << (member->GetTime() ? member->GetTime()->GetSeconds() : -1.0f) << " held by a "
                          << ECBase::GetEventString(group->GetClassType()) << " alone\n";
            }
        }
    });
    return found.str();
}

int Rounds() {
    const char* rounds = std::getenv("STAFFWRIGHT_RANDOM_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : 0;
    return n > 0 ? n : kDefaultRounds;
}

// 3/4, two staves, a few bars of notes: enough for pages, playback and
// edits. The lower staff's notes, after a beat's rest, are held across the
// bar lines.
void WritePiece(const std::string& path) {
    smf_support::Track conductor;
    conductor.TimeSignature(0, 3, 2).Tempo(0, 500000).End();
    smf_support::Track upper;
    smf_support::Track lower;
    for (int bar = 0; bar < 6; ++bar) {
        upper.NoteOn(0, 0, 60 + bar, 90).NoteOff(96, 0, 60 + bar)
            .NoteOn(0, 0, 64 + bar, 90).NoteOff(192, 0, 64 + bar);
        if (bar < 5)
            lower.NoteOn(bar == 0 ? 96 : 0, 1, 48 + bar, 80).NoteOff(288, 1, 48 + bar);
    }
    upper.End();
    lower.End();
    const smf_support::Bytes bytes = smf_support::File(1, 96).Add(conductor).Add(upper).Add(lower).GetBytes();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The answer of every prompt: one of its buttons, at random.
class RandomPrompts : public CPromptHandler {
public:
    explicit RandomPrompts(std::mt19937& random) : m_random(random) { m_previous = SetPromptHandler(this); }
    ~RandomPrompts() override { SetPromptHandler(m_previous); }
    RandomPrompts(const RandomPrompts&) = delete;
    RandomPrompts& operator=(const RandomPrompts&) = delete;

    // Another thread's prompt takes its default button: the run's numbers
    // are the user-interface thread's alone.
    int Show(const PromptRequest& request) override {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return DefaultPromptAnswer(request.flags);
        const std::vector<int> buttons = PromptButtons(request.flags);
        const int answer = buttons.empty() ? IDOK : buttons[m_random() % buttons.size()];
        Trace("prompt \"%s\": %d\n", request.text.c_str(), answer);
        return answer;
    }

private:
    std::mt19937& m_random;       // borrowed: the run's
    CPromptHandler* m_previous;   // borrowed: restored at the end
};

// While it lives, a thread of the test moves the manual clock on whenever
// a thread waits with a timeout (a document closed while it plays waits for
// its player to rest; a relocation waits for the sequence): the manual clock
// stands in for the time that would pass meanwhile.
class ClockKeeper {
public:
    ClockKeeper(CManualClock& clock, CPortavel& portavel)
        : m_thread([this, &clock, &portavel] {
              while (!m_done.load()) {
                  if (CManualClock::GetTimedWaiterCount() > 0) {
                      clock.Advance(5);
                      portavel.WaitForDeviceThread();
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    ~ClockKeeper() {
        m_done.store(true);
        m_thread.join();
    }
    ClockKeeper(const ClockKeeper&) = delete;
    ClockKeeper& operator=(const ClockKeeper&) = delete;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// A probe of one command's update, as a menu item asks it.
struct EnabledProbe : CCmdUI {
    bool enabled = false;
    void Enable(BOOL on) override { enabled = on != FALSE; }
};

class RandomCommands : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        random.seed(GetParam());
        QGuiApplication::clipboard()->clear();   // a seed's run owes nothing to the seed before
        SetProgramFolder(STAFFWRIGHT_PROGRAM_FOLDER);   // with the notation plug-in
        source = folder.Path("piece.mid");
        WritePiece(source);
        files = {source};
        SaveIntPreference("Views\\Music Score", "Visible", 1);   // files open in the score window
        SetPrinterQuery([] { return std::vector<PrinterDescription>{}; });
        SetProgramPrinter({folder.Path("printed.pdf"), std::nullopt});
        app.SetCommandLine({source});
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        portavel = CPortavel::GetPortavel();
        ASSERT_NE(portavel, nullptr);
        capture = CCaptureBackend::Find(*portavel);
        keeper.emplace(clock, *portavel);
        frame->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
        Deliver();
    }
    void TearDown() override {
        SetPrinterQuery({});
        SetProgramPrinter({});
        if (frame && CWnd::FromHandle(frame->m_hWnd) == frame) {
            Stop();
            app.CloseAllDocuments(FALSE);
            frame->DestroyWindow();
        }
        app.ExitInstance();
        keeper.reset();
        SetProgramFolder({});
    }

    // Runs the program's loop while other threads send it messages (bounded, not timed).
    static void Deliver() {
        for (int idle = 0, n = 0; idle < 5 && n < 500; ++n) {
            QCoreApplication::processEvents();
            idle = DeliverSentMessages() ? 0 : idle + 1;
        }
    }
    // The clock moves on by `ms` in steps of 5, the devices and the loop keeping up.
    void RunClock(int ms) {
        Trace("clock %d ms\n", ms);
        for (int done = 0; done < ms; done += 5) {
            clock.Advance(5);
            portavel->WaitForDeviceThread();
            QCoreApplication::processEvents();
        }
        Deliver();
    }
    // Ends a performance, if one runs, and lets the player rest.
    void Stop() {
        MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
        if (!doc)
            return;
        if (doc->GetSequence()->GetState() & 0x30)
            Give(ID_TRANSPORT_STOP);
        for (int step = 0; step < 100 && (doc->GetSequence()->GetState() & 0x1001) != 0x1001; ++step)
            RunClock(10);
    }

    bool Enabled(UINT id) {
        EnabledProbe probe;
        probe.m_nID = id;
        probe.DoUpdate(frame, TRUE);
        return probe.enabled;
    }
    // The commands of `menu` and its submenus, asked as the menus ask when they open.
    void CollectEnabled(CMenu* menu, std::vector<UINT>& ids, int depth = 0) {
        if (!menu || depth > 4)
            return;
        RunMenuCmdUI(menu, frame, TRUE);
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            const UINT id = menu->GetMenuItemID(i);
            if (id == CMenu::NO_ITEM)
                CollectEnabled(menu->GetSubMenu(i), ids, depth + 1);
            else if (id && !kNeverGiven.count(id) && !(menu->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
                ids.push_back(id);
        }
    }
    // The commands enabled now: the menus' or, a third of the time, the score view's.
    std::vector<UINT> EnabledCommands() {
        std::vector<UINT> ids;
        if (random() % 3 == 0)
            for (UINT id : kScoreCommands)
                if (Enabled(id))
                    ids.push_back(id);
        if (ids.empty())
            CollectEnabled(frame->GetMenu(), ids);
        return ids;
    }

    // The score bar of the active score window; null when none.
    CWnd* ScoreBar() {
        CMDIChildWnd* child = frame->MDIGetActive();
        return child ? child->GetDlgItem(static_cast<int>(IDD_SCOREBAR)) : nullptr;
    }

    // What the user does in any dialog: fills a file dialog with one of the
    // run's files, types a bar into Go To, then presses one of its answers.
    void QueueUser(CDialogScript& script) {
        for (int i = 0; i < 4; ++i) {
            script.Queue(RUNTIME_CLASS(CWnd), [this](CWnd& dialog) { ActIn(dialog); });
        }
    }
    void ActIn(CWnd& dialog) {
        if (auto* file = DYNAMIC_DOWNCAST(CFileDialog, &dialog)) {
            const std::string name = FileName(file->IsOpenDialog());
            Trace("%s %s\n", file->IsOpenDialog() ? "open" : "save as", name.c_str());
            CDialogScript::SetText(dialog, edt1, name);
        }
        else if (DYNAMIC_DOWNCAST(CGotoDlg, &dialog))
            CDialogScript::SetText(dialog, IDC_GOTO_TIME, BarToType());
        else if (DYNAMIC_DOWNCAST(CRemoveMeasuresDlg, &dialog)) {
            CDialogScript::SetText(dialog, IDC_REMMEAS_FROM, std::to_string(1 + random() % 8));
            CDialogScript::SetText(dialog, IDC_REMMEAS_COUNT, std::to_string(1 + random() % 3));
        } else if (DYNAMIC_DOWNCAST(CPropertySheet, &dialog) || DYNAMIC_DOWNCAST(CRemoveStaffDlg, &dialog))
            for (int n = static_cast<int>(random() % 7); n > 0; --n) {
                random_gestures::Poke(dialog.GetWidget(), random);
                QCoreApplication::processEvents();
            }
        std::vector<int> answers;
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
            if (CWnd* button = dialog.GetDlgItem(id); button && button->IsWindowEnabled() && button->IsWindowVisible())
                answers.push_back(id);
        if (!answers.empty())
            CDialogScript::Click(dialog, answers[random() % answers.size()]);
    }
    std::string FileName(bool open) {
        if (open)
            return files[random() % files.size()];
        static const char* const names[] = {"one.mmm", "two.mmm", "three.mid", "printed.pdf"};
        const std::string path = folder.Path(names[random() % std::size(names)]);
        return path;
    }
    std::string BarToType() {
        static const char* const bars[] = {"1:1:000", "3:2:000", "999:1:000", kLargestBar, "0", "-5:1:0", "x"};
        return bars[random() % std::size(bars)];
    }

    // Gives command `id` as its menu item does, every dialog answered at random.
    void Give(UINT id) {
        CDialogScript script;
        QueueUser(script);
        ++given;
        Trace("command %u\n", id);
        frame->SendMessage(WM_COMMAND, id, 0);
        Deliver();
        shownDialogs += script.GetShown().size();
    }

    // The active score window's view; null when none.
    CView* ScoreView() {
        CMDIChildWnd* child = frame->MDIGetActive();
        return child ? child->GetActiveView() : nullptr;
    }

    // The score's tools: a mode or a palette symbol chosen, or a gesture in the score.
    void UseScoreTools() {
        CView* view = ScoreView();
        if (!view)
            return;
        switch (random() % 6) {
        case 0: Give(kModeCommands[random() % std::size(kModeCommands)]); break;
        case 1: ChooseSymbol(); break;
        default: GestureInScore(*view); break;
        }
    }
    // A symbol of the palette clicked on its page (the palette shown first).
    void ChooseSymbol() {
        CMusicWnd* palette = frame->GetMusicWnd();
        if (!palette || !palette->IsWindowVisible()) {
            Give(kViewPalette);
            return;
        }
        ChooseSymbol(IDC_SYMBOL_FIRST + static_cast<UINT>(random() % (IDC_SYMBOL_LAST - IDC_SYMBOL_FIRST + 1)));
    }
    // Symbol `id` of the palette clicked on its page, the palette shown first if need be.
    void ChooseSymbol(UINT id) {
        CMusicWnd* palette = frame->GetMusicWnd();
        if (!palette || !palette->IsWindowVisible()) {
            Give(kViewPalette);
            palette = frame->GetMusicWnd();
            if (!palette || !palette->IsWindowVisible())
                return;
        }
        CWnd* button = palette->FindButton(id);
        auto* tabs = palette->GetWidget()->findChild<QTabWidget*>();
        if (!button || !tabs)
            return;
        for (int i = 0; i < palette->GetPageCount(); ++i)
            if (CWnd* page = palette->GetPage(i); page && page->GetWidget() &&
                                                   page->GetWidget()->isAncestorOf(button->GetWidget()))
                tabs->setCurrentIndex(i);
        Trace("symbol %u\n", id);
        if (button->GetWidget()->isVisible())
            QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
        Deliver();
    }
    // A click, a double click, a drag, a context menu or a key in the score,
    // as its window receives them.
    void GestureInScore(CView& view) {
        CRect client;
        view.GetClientRect(&client);
        if (client.IsRectEmpty())
            return;
        const auto somewhere = [&] {
            return CPoint(static_cast<int>(random() % static_cast<unsigned>(client.Width())),
                          static_cast<int>(random() % static_cast<unsigned>(client.Height())));
        };
        const auto at = [](CPoint point) { return MAKELPARAM(point.x, point.y); };
        const unsigned modifier = random() % 8;
        const WPARAM held = modifier == 0 ? WPARAM{MK_CONTROL} : modifier == 1 ? WPARAM{MK_SHIFT} : WPARAM{0};
        const CPoint from = somewhere();
        const CPoint to = somewhere();
        CDialogScript script;
        QueueUser(script);
        CDragScript drag;   // a drag out of the score plays these steps
        drag.Detect(random() % 2 == 0);
        const unsigned kind = random() % 8;
        Trace("score gesture %u at %d,%d to %d,%d\n", kind, from.x, from.y, to.x, to.y);
        switch (kind) {
        case 0:
        case 1:
        case 2:   // a click: the release waits while the press is handled
            view.PostMessage(WM_LBUTTONUP, held, at(from));
            view.SendMessage(WM_LBUTTONDOWN, held | MK_LBUTTON, at(from));
            break;
        case 3:   // a drag, inside the score or out of it
            Drag(view, drag, from, to, held);
            break;
        case 4:   // a double click
            view.PostMessage(WM_LBUTTONUP, held, at(from));
            view.PostMessage(WM_LBUTTONDBLCLK, held | MK_LBUTTON, at(from));
            view.PostMessage(WM_LBUTTONUP, held, at(from));
            view.SendMessage(WM_LBUTTONDOWN, held | MK_LBUTTON, at(from));
            break;
        case 5: {   // the context menu, one of the Edit menu's commands chosen
            script.QueueMenuChoice(kContextChoices[random() % std::size(kContextChoices)]);
            CPoint screen = from;
            view.ClientToScreen(&screen);
            view.SendMessage(WM_RBUTTONDOWN, held | MK_RBUTTON, at(from));
            view.SendMessage(WM_RBUTTONUP, held, at(from));
            view.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.GetSafeHwnd()), at(screen));
            break;
        }
        default: {
            static const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                                           Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape,
                                           Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageDown, Qt::Key_Tab,
                                           Qt::Key_A,      Qt::Key_C,      Qt::Key_V,      Qt::Key_X,
                                           Qt::Key_Z,      Qt::Key_1,      Qt::Key_4,      Qt::Key_Period};
            QTest::keyClick(view.GetWidget(), keys[random() % std::size(keys)], random_gestures::Modifiers(random));
            break;
        }
        }
        Deliver();
    }

    // A drag from `from` to `to` in the score as its window receives it, the
    // release waiting while the press is handled; should it leave the score,
    // `drag` plays its steps (a drop or a leave).
    void Drag(CView& view, CDragScript& drag, CPoint from, CPoint to, WPARAM held) {
        const auto at = [](CPoint point) { return MAKELPARAM(point.x, point.y); };
        Trace("drag %d,%d to %d,%d\n", from.x, from.y, to.x, to.y);
        drag.Move(&view, to, MK_LBUTTON | held);
        if (random() % 3 == 0)
            drag.Leave();
        else
            drag.Drop();
        view.PostMessage(WM_MOUSEMOVE, held | MK_LBUTTON, at(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
        view.PostMessage(WM_MOUSEMOVE, held | MK_LBUTTON, at(to));
        view.PostMessage(WM_LBUTTONUP, held, at(to));
        view.SendMessage(WM_LBUTTONDOWN, held | MK_LBUTTON, at(from));
    }
    // The same, the drag detected as leaving the score or not, at random.
    void Drag(CView& view, CPoint from, CPoint to, WPARAM held = 0) {
        CDragScript drag;
        drag.Detect(random() % 2 == 0);
        Drag(view, drag, from, to, held);
    }
    // A click at `point` as the score window receives it: a press that
    // does not move (no drag detected).
    void Click(CView& view, CPoint point, WPARAM held = 0) {
        CDragScript still;
        still.Detect(false);
        const LPARAM at = MAKELPARAM(point.x, point.y);
        Trace("click %d,%d%s\n", point.x, point.y, held & MK_SHIFT ? " with Shift" : "");
        view.SendMessage(WM_MOUSEMOVE, held, at);
        view.PostMessage(WM_LBUTTONUP, held, at);
        view.SendMessage(WM_LBUTTONDOWN, held | MK_LBUTTON, at);
    }

    // ---- the edits of the score --------------------------------------------------------

    // The active view when it is the score's; null else.
    MCScrollView* Score() {
        CView* view = ScoreView();
        if (!view || view->GetRuntimeClass()->m_lpszClassName != std::string("CCantrel"))
            return nullptr;
        return static_cast<MCScrollView*>(view);
    }
    // The frames of the notes the score shows, in its window's pixels.
    std::vector<CRect> ShownNotes(MCScrollView& view) {
        std::vector<CRect> shown;
        auto* doc = dynamic_cast<MCOpusDoc*>(view.GetDocument());
        if (!doc || !doc->GetBaseEvent())
            return shown;
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        {
            auto tree = std::lock_guard(doc->GetBaseEvent()->GetLock());
            find.Apply(doc->GetBaseEvent());
        }
        CRect client;
        view.GetClientRect(&client);
        CClientDC dc(&view);
        view.OnPrepareDC(&dc);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
            // The notation plug-in's display object of the note: its frame
            // read through its own (virtual) call.
            CObject* data = find.GetEvents().GetNext(pos)->GetData(DK_NOTATION, 0);
            if (!data || data->GetRuntimeClass()->m_lpszClassName != std::string("DCctNote"))
                continue;
            CRect frame;
            static_cast<DCctBase*>(data)->GetVirtualFrame(&frame, 0);
            frame.NormalizeRect();
            view.VPtoDP(&dc, &frame);
            frame.NormalizeRect();
            if (frame.Width() > 0 && frame.Height() > 0 && client.PtInRect(frame.CenterPoint()))
                shown.push_back(frame);
        }
        return shown;
    }
    // A point of the score window: inside one of `notes` (when there is
    // one) or, one time in three, anywhere.
    CPoint PointInScore(CView& view, const std::vector<CRect>& notes) {
        if (!notes.empty() && random() % 3 != 0) {
            const CRect& note = notes[random() % notes.size()];
            return CPoint(note.left + static_cast<int>(random() % static_cast<unsigned>(note.Width())),
                          note.top + static_cast<int>(random() % static_cast<unsigned>(note.Height())));
        }
        CRect client;
        view.GetClientRect(&client);
        return CPoint(static_cast<int>(random() % static_cast<unsigned>(std::max(client.Width(), 1))),
                      static_cast<int>(random() % static_cast<unsigned>(std::max(client.Height(), 1))));
    }
    // Where a drag from `from` ends: a few pixels away (a drift), a few
    // staff steps and beats away, or anywhere in the window.
    CPoint TravelFrom(CView& view, CPoint from) {
        const auto within = [&](int reach) { return static_cast<int>(random() % (2 * reach + 1)) - reach; };
        switch (random() % 3) {
        case 0: return from + CSize(within(3), within(3));
        case 1: return from + CSize(within(80), within(40));
        default: return PointInScore(view, {});
        }
    }

    // One edit a musician makes in the score.
    void EditScore() {
        MCScrollView* view = Score();
        if (!view) {
            UseScoreTools();
            return;
        }
        CDialogScript script;
        QueueUser(script);
        switch (random() % 7) {
        case 0:
        case 1: UsePaletteTool(*view); break;
        case 2: DragGroup(*view); break;
        case 3: CutCopyPaste(*view); break;
        case 4: Give(random() % 3 == 0 ? kRemoveStaff : kRemoveMeasures); break;
        case 5: MetersWhileRecording(*view); break;
        default: Give(kModeCommands[random() % std::size(kModeCommands)]); break;
        }
    }
    // A symbol of the palette clicked, or dragged, at a random point or on a note.
    void UsePaletteTool(MCScrollView& view) {
        ChooseSymbol();
        const CPoint from = PointInScore(view, ShownNotes(view));
        Trace("palette tool at %d,%d\n", from.x, from.y);
        if (random() % 2 == 0) {
            Click(view, from);
        } else {
            Drag(view, from, TravelFrom(view, from), 0);
        }
        Deliver();
    }
    // Notes selected (all of them, a band, or a few clicked with Shift),
    // then dragged by one of the notes.
    void DragGroup(MCScrollView& view) {
        Give(kModeCommands[0]);   // Select
        std::vector<CRect> notes = ShownNotes(view);
        if (notes.empty())
            return;
        std::vector<CRect> group;
        switch (random() % 3) {
        case 0:
            Give(ID_EDIT_SELECT_ALL);
            group = notes;
            break;
        case 1: {
            const CRect& first = notes[random() % notes.size()];
            const CRect& last = notes[random() % notes.size()];
            CRect band(std::min(first.left, last.left) - 10, std::min(first.top, last.top) - 10,
                       std::max(first.right, last.right) + 10, std::max(first.bottom, last.bottom) + 10);
            Drag(view, band.TopLeft(), band.BottomRight(), 0);
            for (const CRect& note : notes)
                if (band.PtInRect(note.CenterPoint()))
                    group.push_back(note);
            break;
        }
        default:
            for (int n = 2 + static_cast<int>(random() % 3); n > 0; --n) {
                const CRect& note = notes[random() % notes.size()];
                Click(view, note.CenterPoint(), group.empty() ? WPARAM{0} : WPARAM{MK_SHIFT});
                group.push_back(note);
            }
            break;
        }
        Deliver();
        if (group.empty())
            return;
        const CPoint from = PointInScore(view, {group[random() % group.size()]});
        const CPoint to = TravelFrom(view, from);
        Trace("group of %zu dragged from %d,%d to %d,%d\n", group.size(), from.x, from.y, to.x, to.y);
        Drag(view, from, to);
        Deliver();
    }
    // Something selected (a note clicked, or everything), cut or copied,
    // and pasted where a click put the caret.
    void CutCopyPaste(MCScrollView& view) {
        Give(kModeCommands[0]);   // Select
        if (random() % 3 == 0)
            Give(ID_EDIT_SELECT_ALL);
        else
            Click(view, PointInScore(view, ShownNotes(view)));
        Deliver();
        const UINT take = random() % 2 == 0 ? ID_EDIT_CUT : ID_EDIT_COPY;
        if (Enabled(take))
            Give(take);
        for (int n = static_cast<int>(random() % 3); n > 0; --n) {
            Click(view, PointInScore(view, ShownNotes(view)));
            Deliver();
            if (Enabled(ID_EDIT_PASTE))
                Give(ID_EDIT_PASTE);
        }
    }
    // Record; one meter of the palette or two, each clicked at a few points
    // of the score; Stop.
    void MetersWhileRecording(MCScrollView& view) {
        if (!Enabled(ID_TRANSPORT_RECORD))
            return;
        Give(ID_TRANSPORT_RECORD);
        RunClock(5 * static_cast<int>(1 + random() % 40));
        for (int meters = 1 + static_cast<int>(random() % 2); meters > 0; --meters) {
            ChooseSymbol(kMeterSymbols[random() % std::size(kMeterSymbols)]);
            for (int clicks = 1 + static_cast<int>(random() % 3); clicks > 0; --clicks) {
                if (Score() != &view)
                    return;
                const CPoint point = PointInScore(view, ShownNotes(view));
                Trace("meter while recording at %d,%d\n", point.x, point.y);
                Click(view, point);
                Deliver();
            }
            RunClock(5 * static_cast<int>(1 + random() % 20));
        }
        Stop();
    }

    // One of the Edit menu's enabled commands.
    void GiveEditCommand() {
        if (!ScoreView())
            return;
        std::vector<UINT> ids;
        CMenu* bar = frame->GetMenu();
        CollectEnabled(bar ? bar->GetSubMenu(kEditMenu) : nullptr, ids);
        if (!ids.empty())
            Give(ids[random() % ids.size()]);
    }

    // The Inspector shown; then a tab chosen, a gesture on its page, Apply or Cancel.
    void UseInspector() {
        CPropertiesWnd* inspector = frame->GetPropertiesWnd();
        if (!inspector || !inspector->IsWindowVisible()) {
            Give(kViewInspector);
            return;
        }
        CDialogScript script;
        QueueUser(script);
        switch (random() % 5) {
        case 0:
            if (auto* tabs = inspector->GetWidget()->findChild<QTabWidget*>(); tabs && tabs->count() > 0)
                tabs->setCurrentIndex(static_cast<int>(random() % static_cast<unsigned>(tabs->count())));
            break;
        case 1: {
            const int id = random() % 3 == 0 ? IDCANCEL : static_cast<int>(ID_APPLY_NOW);
            if (CWnd* button = inspector->GetDlgItem(id); button && button->IsWindowEnabled())
                CDialogScript::Click(*inspector, id);
            break;
        }
        default:
            if (CPropertyPage* page = inspector->GetActivePage(); page && page->GetWidget())
                random_gestures::Poke(page->GetWidget(), random);
            break;
        }
        Deliver();
    }

    // A preference sheet opened (and worked in by the dialogs' answers).
    void OpenPreferences() {
        const UINT id = kFirstPreferences + static_cast<UINT>(random() % kPreferenceSheets);
        if (Enabled(id))
            Give(id);
    }

    // The mixer shown; then a gesture on it, or one of its menus' items.
    void UseMixer() {
        auto* mixer = dynamic_cast<CMixerWnd*>(frame->GetMixerWnd());
        if (!mixer || !mixer->IsWindowVisible()) {
            Give(kViewMixer);
            return;
        }
        CDialogScript script;
        QueueUser(script);
        if (random() % 3 == 0) {
            script.QueueMenuChoice(kMixerMenuItems[random() % std::size(kMixerMenuItems)]);
            CTrackStripList& strips = mixer->GetStripList();
            CWnd* target = mixer;
            if (strips.GetCount() > 0 && random() % 2 == 0)
                target = strips.GetStrip(static_cast<int>(random() % static_cast<unsigned>(strips.GetCount())));
            target->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target->GetSafeHwnd()), MAKELPARAM(20, 20));
        } else {
            random_gestures::Poke(mixer->GetWidget(), random);
        }
        Deliver();
    }

    // Play or Stop, and some time.
    void PlayOrStop() {
        const UINT id = random() % 2 == 0 ? ID_TRANSPORT_PLAY : ID_TRANSPORT_STOP;
        if (Enabled(id))
            Give(id);
        RunClock(5 * static_cast<int>(1 + random() % 40));
    }

    // What the score copied, garbled on the clipboard, then pasted.
    void PasteGarbled() {
        if (!ScoreView())
            return;
        if (!Enabled(ID_EDIT_COPY))
            Give(ID_EDIT_SELECT_ALL);
        if (Enabled(ID_EDIT_COPY))
            Give(ID_EDIT_COPY);
        COleDataObject clipboard;
        if (!clipboard.AttachClipboard())
            return;
        auto* garbled = new COleDataSource;   // the clipboard's once offered
        for (const char* name : {CF_MUSICFORMAT_NAME, CF_OBJECTINFO_NAME, CF_OBJECTDATA_NAME})
            if (const CLIPFORMAT format = RegisterClipboardFormat(name); clipboard.IsDataAvailable(format))
                if (std::unique_ptr<CMemFile> file = clipboard.GetFileData(format)) {
                    std::vector<std::uint8_t> bytes = file->Detach();
                    Garble(bytes);
                    garbled->CacheData(format, std::move(bytes));
                }
        clipboard.Release();
        garbled->SetClipboard();
        Trace("garbled clipboard\n");
        if (Enabled(ID_EDIT_PASTE))
            Give(ID_EDIT_PASTE);
    }
    void Garble(std::vector<std::uint8_t>& bytes) {
        const auto place = [&] { return bytes.empty() ? std::size_t{0} : random() % bytes.size(); };
        switch (random() % 4) {
        case 0:   // bytes changed here and there
            for (int n = 1 + static_cast<int>(random() % 8); n > 0 && !bytes.empty(); --n)
                bytes[place()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            break;
        case 1:   // cut short
            bytes.resize(place());
            break;
        case 2:   // bytes put in
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(place()), 1 + random() % 16,
                         static_cast<std::uint8_t>(random()));
            break;
        default: {   // a run overwritten with all ones or all zeros
            const std::size_t start = place();
            const std::uint8_t fill = random() % 2 == 0 ? 0xFF : 0x00;
            for (std::size_t i = start; i < bytes.size() && i < start + 8; ++i)
                bytes[i] = fill;
            break;
        }
        }
    }

    // One step of the user: mostly an enabled command, sometimes time passing,
    // a choice on the score bar, MIDI played in, closing and reopening, or
    // the score's tools, the Edit menu, the Inspector, the preferences, the
    // mixer, the transport or a garbled paste.
    void Step() {
        if (random() % 4 == 0) {
            EditScore();
            app.OnIdle(0);
            return;
        }
        const unsigned roll = random() % 100;
        if (roll >= 60) {
            StepInWindows(roll);
        } else if (roll < 30) {
            const std::vector<UINT> ids = EnabledCommands();
            if (!ids.empty())
                Give(ids[random() % ids.size()]);
        } else if (roll < 40) {
            RunClock(5 * static_cast<int>(1 + random() % 100));
        } else if (roll < 47) {
            if (CWnd* bar = ScoreBar()) {
                const int combos[] = {static_cast<int>(IDC_ZOOM), static_cast<int>(IDC_VOICE),
                                      static_cast<int>(IDC_TRACKS)};
                const int combo = combos[random() % std::size(combos)];
                auto* box = DYNAMIC_DOWNCAST(CComboBox, bar->GetDlgItem(combo));
                if (box && box->GetCount() > 0 && box->IsWindowEnabled()) {
                    CDialogScript script;
                    QueueUser(script);
                    const int item = static_cast<int>(random() % box->GetCount());
                    Trace("score bar %d: item %d\n", combo, item);
                    CDialogScript::Choose(*bar, combo, item);
                    Deliver();
                }
            }
        } else if (roll < 52) {
            if (capture) {
                const auto note = static_cast<std::uint8_t>(48 + random() % 24);
                Trace("key %u played\n", note);
                capture->InjectMidi(0, {0x90, note, 100});
                RunClock(50);
                capture->InjectMidi(0, {0x80, note, 0});
                Deliver();
            }
        } else if (roll < 55) {
            Give(ID_FILE_PRINT);
        } else {
            CloseAndReopen();
        }
        app.OnIdle(0);   // the bars ask their commands' states
    }
    void StepInWindows(unsigned roll) {
        if (roll < 75)
            UseScoreTools();
        else if (roll < 80)
            GiveEditCommand();
        else if (roll < 86)
            UseInspector();
        else if (roll < 88)
            OpenPreferences();
        else if (roll < 93)
            UseMixer();
        else if (roll < 96)
            PlayOrStop();
        else
            PasteGarbled();
    }

    // Closes every document as the user does (each asked to be saved), then
    // opens one of the run's files again: each must open.
    void CloseAndReopen() {
        Stop();
        {
            CDialogScript script;
            QueueUser(script);
            if (!app.SaveAllModified())
                return;
        }
        app.CloseAllDocuments(FALSE);
        Deliver();
        std::vector<std::string> present;
        for (const std::string& name : {std::string("one.mmm"), std::string("two.mmm"), std::string("three.mid")})
            if (QFileInfo(QString::fromStdString(folder.Path(name))).size() > 0)
                present.push_back(folder.Path(name));
        present.push_back(source);
        const std::string path = present[random() % present.size()];
        Trace("reopen %s\n", path.c_str());
        CDialogScript script;
        QueueUser(script);
        EXPECT_NE(app.OpenDocumentFile(path.c_str()), nullptr) << path << " written by the program does not open";
        Deliver();
    }

    CManualClock clock{1000};   // made first, gone last: the devices run on it
    AppTestFolder folder;
    std::mt19937 random;
    RandomPrompts prompts{random};
    CStaffwrightApp app;
    CMainFrame* frame = nullptr;          // the program's; goes with its window
    CPortavel* portavel = nullptr;        // the program's
    CCaptureBackend* capture = nullptr;   // the device library's
    std::optional<ClockKeeper> keeper;    // from start-up to the end
    std::string source;
    std::vector<std::string> files;       // what File Open may choose
    int given = 0;
    size_t shownDialogs = 0;
};

TEST_P(RandomCommands, TheProgramLivesThroughCommandsInRandomOrder) {
    ASSERT_NE(MCOpusDoc::GetActiveDoc(), nullptr);
    if (GetParam() == kLargestBarSeed) {
        // Go To the largest bar there is, then play from there.
        CDialogScript script;
        script.Queue(IDD_GOTO, [](CWnd& dialog) {
            CDialogScript::SetText(dialog, IDC_GOTO_TIME, kLargestBar);
            CDialogScript::Click(dialog, IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_TIME_GOTO, 0);
        Deliver();
        EXPECT_EQ(script.GetPending(), 0u);
        Give(ID_TRANSPORT_PLAY);
        RunClock(200);
        Stop();
    }
    const int rounds = Rounds();
    std::chrono::steady_clock::duration slowest{};
    int slowestRound = 0;
    RecentSteps().clear();
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        Trace("round %d\n", round);
        Step();
        if (const auto took = std::chrono::steady_clock::now() - start; took > slowest) {
            slowest = took;
            slowestRound = round;
        }
        ASSERT_EQ(AfxGetMainWnd(), frame) << "round " << round << "\n" << RecalledSteps();
        ASSERT_EQ(NotesOutOfTheScore(), "") << "round " << round << "\n" << RecalledSteps();
    }
    Stop();
    EXPECT_GT(given, rounds / 3);
    const auto slowestMs = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    RecordProperty("slowest_step_ms", static_cast<int>(slowestMs));
    std::cout << "seed " << GetParam() << ": the slowest of " << rounds << " steps took " << slowestMs
              << " ms (step " << slowestRound << ")" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCommands,
                         ::testing::ValuesIn(seed_range::FromEnvironment("STAFFWRIGHT_RANDOM_SEEDS", kSuiteSeeds)
                                                 .Seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

// Meters clicked into the score while it records, then measures removed:
// the piece's measures stand in time order, and the removal takes out of
// the conductor's list the very measures it frees (under the sanitizers a
// measure freed but still listed is read at once).
class MetersWhileRecording : public RandomCommands {
protected:
    // The start of each of the piece's measures, in list order.
    std::vector<float> MeasureTimes() {
        std::vector<float> times;
        MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
        ECConductor* conductor = doc ? doc->GetBaseEvent()->GetConductor() : nullptr;
        for (int number = 1; conductor && number <= conductor->GetMaxMeasureNumber(); ++number)
            if (ECMeasure* measure = conductor->GetMeasure(TRACK_CONDUCTOR, number))
                times.push_back(measure->GetTime()->GetSeconds());
        return times;
    }
};

TEST_P(MetersWhileRecording, KeepTheMeasuresInTimeOrderForRemoveMeasures) {
    constexpr UINT kFourFour = 31980, kThreeFour = 31981;
    // Each round records while two meters are each clicked at two points
    // of the score (in this window, over its systems and below them).
    const struct {
        UINT meter;
        std::vector<CPoint> points;
    } rounds[][2] = {
        {{kFourFour, {{529, 718}, {211, 485}}}, {kFourFour, {{743, 453}, {233, 677}}}},
        {{kThreeFour, {{368, 409}, {686, 506}}}, {kThreeFour, {{712, 233}, {6, 726}}}},
    };
    for (const auto& round : rounds) {
        Give(ID_TRANSPORT_RECORD);
        for (const auto& meter : round) {
            ChooseSymbol(meter.meter);
            for (const CPoint& point : meter.points) {
                CView* view = ScoreView();
                ASSERT_NE(view, nullptr);
                Click(*view, point);
                Deliver();
            }
        }
        Stop();
        const std::vector<float> times = MeasureTimes();
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << ::testing::PrintToString(times);
    }

    const size_t before = MeasureTimes().size();
    CDialogScript script;
    script.Queue(IDD_REMOVE_MEASURES, [](CWnd& dialog) {
        dialog.GetDlgItem(IDC_REMMEAS_COUNT)->SetFocus();
        CDialogScript::SetText(dialog, IDC_REMMEAS_COUNT, "2");
        dialog.GetDlgItem(IDC_REMMEAS_FROM)->SetFocus();
        CDialogScript::SetText(dialog, IDC_REMMEAS_FROM, "1");
        dialog.GetDlgItem(IDCANCEL)->SetFocus();
        CDialogScript::Click(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, kRemoveMeasures, 0);
    Deliver();
    EXPECT_EQ(script.GetPending(), 0u);
    const std::vector<float> times = MeasureTimes();
    EXPECT_EQ(times.size(), before - 2);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << ::testing::PrintToString(times);
    Give(ID_FILE_PRINT);   // the pages laid out again over the measures left
}

INSTANTIATE_TEST_SUITE_P(Piece, MetersWhileRecording, ::testing::Values(1u));

}  // namespace
