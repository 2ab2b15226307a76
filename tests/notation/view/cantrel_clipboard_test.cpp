// The notation view's clipboard in score windows: Copy in one document and
// Paste at the pointer in another, where Paste is offered, and Cut; a slur
// cut or copied with its notes, a note's grace note pasted with it, and
// data the tools refuse.
#include "app/removestaffdlg.h"
#include "interface/document/oledata.h"
#include "interface/document/oledatainfo.h"
#include "model/basiccommands.h"
#include "model/frame.h"
#include "model/markings.h"
#include "model/measurereach.h"
#include "model/modifiers.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/tiechains.h"
#include "notation/tools/musiccursor.h"
#include "notation/view/viewids.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/view/earlychord_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr UINT IDR_CLIPBOARD_MAIN = 29971;
constexpr UINT IDR_CLIPBOARD_DOC = 29972;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_CLIPBOARD_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_CUT, "Cu&t"},
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_CLIPBOARD_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks
constexpr int kC4 = 60;

// One treble staff in 4/4 (two sharps when asked): measure 2 holds C4 on
// beat 1 and E4 on beat 2.
std::vector<uint8_t> TwoNotesFile(int sharps = 0) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    if (sharps != 0)
        staff.Meta(0, 0x59, {static_cast<uint8_t>(sharps), 0});
    const uint32_t bar = 4 * tool_test::kDivision;
    staff.NoteOn(bar, 0, kC4, 90).NoteOff(tool_test::kDivision, 0, kC4);
    staff.NoteOn(0, 0, tool_test::kE4, 90).NoteOff(tool_test::kDivision, 0, tool_test::kE4);
    staff.End(10 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// Two treble staves in 4/4: measure 2 holds C4 on beat 1 of the upper one
// and E4 on beat 1 of the lower one.
std::vector<uint8_t> TwoStavesFile() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    const uint32_t bar = 4 * tool_test::kDivision;
    smf_support::Track upper;
    upper.NoteOn(bar, 0, kC4, 90).NoteOff(tool_test::kDivision, 0, kC4).End(10 * tool_test::kDivision);
    smf_support::Track lower;
    lower.NoteOn(bar, 0, tool_test::kE4, 90).NoteOff(tool_test::kDivision, 0, tool_test::kE4);
    lower.End(10 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(upper);
    file.Add(lower);
    return file.GetBytes();
}

// One treble staff in 3/4: measure 1 holds `copied` (keys struck together)
// for `eighths` eighths, measure 2 A4 for a dotted quarter on beat 1.
constexpr int kA4 = 69;
std::vector<uint8_t> LongerNoteFile(const std::vector<int>& copied, uint32_t eighths = 1) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 3, 2).End();
    smf_support::Track staff;
    const uint32_t eighth = tool_test::kDivision / 2;
    for (int key : copied)
        staff.NoteOn(0, 0, key, 90);
    for (size_t i = 0; i < copied.size(); ++i)
        staff.NoteOff(i == 0 ? eighths * eighth : 0, 0, copied[i]);
    staff.NoteOn(3 * tool_test::kDivision - eighths * eighth, 0, kA4, 90).NoteOff(3 * eighth, 0, kA4);
    staff.End(9 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

class ClipboardTest : public tool_test::InsertView {
protected:
    ClipboardTest() : InsertView(IDR_CLIPBOARD_MAIN, IDR_CLIPBOARD_DOC) {}

    void SetUp() override {
        ToolView::SetUp();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    // Whether each Edit command is enabled, asked as the menu asks when it opens.
    std::map<UINT, bool> Enabled() {
        std::unique_ptr<CMenu> menu = LoadMenu(IDR_CLIPBOARD_DOC);
        CMenu* popup = menu->GetSubMenu(0);
        RunMenuCmdUI(popup, view);
        std::map<UINT, bool> enabled;
        for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
            enabled[id] = (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
        return enabled;
    }
    // What the clipboard holds of the program's elements, by type.
    std::vector<int> ClipboardTypes() {
        COleDataIn reader(document);
        MCEventList read;
        std::vector<int> types;
        if (reader.GetOurData(&read, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS))
            for (POSITION pos = read.GetHeadPosition(); pos;) {
                ECBase* element = read.GetNext(pos);
                types.push_back(element->GetClassType());
                element->RemoveChildren(1);   // children and parents hold each other
            }
        return types;
    }
    // Pixels of the selection's colour around a point, the view drawn afresh.
    int SelectedInkAround(CPoint point, int reach) {
        view->Invalidate(FALSE);
        view->UpdateWindow();
        return ColourIn(CRect(point.x - reach, point.y - reach, point.x + reach, point.y + reach),
                        Rgb(SCSelection::GetColor()));
    }
    // The elements selected, then Copy (Ctrl+C) or Cut (Ctrl+X).
    void SelectAndCopy(const std::vector<ECBase*>& elements, UINT key) {
        Select(elements);
        CtrlKey(key);
    }
    // Measure 1's one note copied and pasted at `tick` of measure 2, clicked
    // on a line away from the heads there.
    void PasteTheFirstNoteAt(int tick) {
        const std::vector<ECNote*> copied = Notes(1);
        ASSERT_EQ(copied.size(), 1u);
        SelectAndCopy({copied[0]}, 'C');
        Click(StaffPoint(2, tick) + CSize(0, -40));
        CtrlKey('V');
    }
    // Measure 2's three notes slurred; the slur and the notes.
    std::vector<ECBase*> SlurredGroup() {
        const std::vector<ECNote*> notes = Notes(2);
        SlurNotes(notes);
        const std::vector<ECBase*> slurs = Marks(ET_SLUR);
        if (slurs.size() != 1)
            return {};
        return {slurs[0], notes[0], notes[1], notes[2]};
    }
    // The times and keys of measure `number`'s notes.
    std::vector<std::pair<float, int>> Placed(int number) {
        std::vector<std::pair<float, int>> placed;
        for (ECNote* note : Notes(number))
            placed.emplace_back(note->GetTime()->GetSeconds(), GetPlayedKey(note));
        return placed;
    }
    // The file's staff made a grand staff before the window notates it, as
    // a file holding one opens.
    bool OpenOnGrandStaff(const std::vector<uint8_t>& file) {
        return OpenPiece(STATE_MODE_SELECT, file, [](MCOpusDoc* read) {
            static constexpr unsigned char kGrandStaff = 1;
            if (auto* staff = dynamic_cast<ECStaff*>(
                    read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
                staff->SetStaffType(kGrandStaff);
        });
    }
    // The note of measure `number` played on `key`; null where none is.
    ECNote* NoteOfKey(int number, int key) {
        for (ECNote* note : Notes(number))
            if (GetPlayedKey(note) == key)
                return note;
        return nullptr;
    }
    ECBase* First(int number, int type) {
        ACFindEvents find;
        find.AddEvtType(type);
        find.Apply(number == 0 ? static_cast<ECBase*>(Conductor()) : Measure(number));
        return find.GetEvents().IsEmpty() ? nullptr : find.GetEvents().GetHead();
    }
};

TEST_F(ClipboardTest, NotesCopiedInOneDocumentArePastedAtThePointerInAnother) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile()));
    CCantrel* viewA = view;
    MCOpusDoc* documentA = document;
    const std::vector<ECNote*> originals = Notes(2);
    ASSERT_EQ(originals.size(), 2u);
    EXPECT_FALSE(Enabled()[ID_EDIT_COPY]) << "nothing selected";
    Select({originals[0], originals[1]});
    EXPECT_TRUE(Enabled()[ID_EDIT_COPY]);
    EXPECT_TRUE(Enabled()[ID_EDIT_CUT]);
    CtrlKey('C');
    EXPECT_EQ(ClipboardTypes(), (std::vector<int>{ET_NOTE, ET_NOTE}));

    ASSERT_TRUE(OpenPiece());   // the second document: measure 3 empty
    ASSERT_NE(view, viewA);
    ASSERT_TRUE(Notes(3).empty());
    Click(StaffPoint(3, 0));
    EXPECT_TRUE(Enabled()[ID_EDIT_PASTE]);
    CtrlKey('V');

    const std::vector<ECNote*> pasted = Notes(3);
    ASSERT_EQ(pasted.size(), 2u);
    const struct {
        float time;
        int key;
    } expected[] = {{8.0f, kC4}, {9.0f, tool_test::kE4}};
    for (size_t i = 0; i < pasted.size(); ++i) {
        EXPECT_EQ(*pasted[i]->GetTime(), MCTime(expected[i].time)) << i;
        EXPECT_EQ(GetPlayedKey(pasted[i]), expected[i].key) << i;
        EXPECT_GT(SelectedInkAround(HeadPoint(pasted[i]), 3), 0) << "drawn selected " << i;
    }
    const std::vector<ECBase*> selected = Selected();
    EXPECT_EQ(selected, (std::vector<ECBase*>{pasted[0], pasted[1]}));
    EXPECT_TRUE(document->IsModified());

    // The first document kept its notes, unchanged.
    std::vector<ECBase*> left = doc_support::FindEvents(documentA->GetBaseEvent()->GetConductor(), ET_NOTE);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(*left[0]->GetTime(), MCTime(4.0f));
    EXPECT_EQ(*left[1]->GetTime(), MCTime(5.0f));
    EXPECT_FALSE(documentA->IsModified());
}

// Pasted onto a longer note, an eighth or an eighth chord sounds with it
// while both sound, and so does an eighth pasted inside it: the paste takes
// the next voice up, where nothing cuts it, so the longer note is shown for
// as long as it sounds and each voice adds up. A note as long as the one it
// lands on joins it as a chord, in its voice.
TEST_F(ClipboardTest, ANotePastedOntoALongerNoteLeavesItShownAsItSounds) {
    const struct {
        const char* name;
        std::vector<int> copied;
        uint32_t eighths;
        int tick;   // in measure 2, where the paste goes
        bool ownVoice;
    } cases[] = {
        {"a note", {tool_test::kB4}, 1, 0, false},
        {"a chord", {tool_test::kB4, 74}, 1, 0, false},
        {"a note inside it", {tool_test::kB4}, 1, 128, false},
        {"a note as long", {tool_test::kB4}, 3, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LongerNoteFile(c.copied, c.eighths)));
        const std::vector<ECNote*> copied = Notes(1);
        ASSERT_EQ(copied.size(), c.copied.size());
        SelectAndCopy(std::vector<ECBase*>(copied.begin(), copied.end()), 'C');
        // In measure 2, on a line away from the A4's head.
        Click(StaffPoint(2, c.tick) + CSize(0, -40));
        CtrlKey('V');

        ECNote* held = nullptr;
        std::vector<ECNote*> pasted;
        MCTime at(3.0f);
        at.AddTicks(c.tick, 256);
        for (ECNote* note : Notes(2)) {
            if (GetPlayedKey(note) == kA4 && *note->GetTime() == MCTime(3.0f))
                held = note;
            else if (*note->GetTime() == at)
                pasted.push_back(note);
        }
        ASSERT_EQ(pasted.size(), c.copied.size());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(*held->GetDuration(), MCTime(1.5f)) << "still sounds a dotted quarter";
        for (ECNote* note : {held, pasted.front()})
            EXPECT_TRUE(notation_check::ShownAsItSounds(note));
        for (ECNote* note : pasted)
            EXPECT_EQ(note->GetVoiceTrack()->GetVoice() == held->GetVoiceTrack()->GetVoice(), c.ownVoice);
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    }
}

// A half pasted on beat 4, where a half held from beat 3 runs a quarter
// into it and it runs a quarter into the next measure's whole note: each
// overlap is longer than a note played short, so the paste takes a voice
// of its own and all three are shown for as long as they sound, the pasted
// note tied over the bar line.
TEST_F(ClipboardTest, ANotePastedOverPartOfItsNeighboursLeavesThemShownAsTheySound) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kD5 = 74;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::MelodyFile({{kD5, 0, 2 * kBeat},
                                                     {tool_test::kG4, 6 * kBeat, 2 * kBeat},
                                                     {kA4, 8 * kBeat, 4 * kBeat}},
                                                    tool_test::kDivision, notation_test::Meter{})));
    PasteTheFirstNoteAt(3 * kQuarter);   // on beat 4
    ASSERT_FALSE(HasFatalFailure());

    ECNote* pasted = nullptr;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == kD5)
            pasted = note;
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(*pasted->GetTime(), MCTime(7.0f));
    EXPECT_EQ(*pasted->GetDuration(), MCTime(2.0f)) << "sounds a half";
    const std::vector<ECNote*> held = Notes(2);
    const std::vector<ECNote*> next = Notes(3);
    std::vector<ECNote*> played = {pasted};
    for (ECNote* note : held)
        if (GetPlayedKey(note) == tool_test::kG4)
            played.push_back(note);
    for (ECNote* note : next)
        if (GetPlayedKey(note) == kA4)
            played.push_back(note);
    ASSERT_EQ(played.size(), 3u);
    for (ECNote* note : played) {
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
        if (note != pasted) {
            EXPECT_NE(note->GetVoiceTrack()->GetVoice(), pasted->GetVoiceTrack()->GetVoice());
        }
    }
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
}

// An eighth pasted on beat 3 where a dotted quarter held from beat 2 ends
// with it sounds in its chord, the held note tied on into it, where nothing
// follows. Where the next note of the voice follows where they end, the
// voice would cut the held note at the paste (read back through the view's
// gate, both sound on a little past where the next note is struck), so the
// eighth takes a voice of its own and the held note is shown as long as
// before.
TEST_F(ClipboardTest, AnEighthPastedIntoTheEndOfAHeldNoteLeavesItShownAsLongAsBefore) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kD5 = 74;
    const notation_test::DurationGate gate(66);
    // Where the G4 on beat 2 of measure 2 is shown to end, ties merged.
    const auto heldEnd = [this] {
        MCTime start;
        MCTime end;
        for (ECNote* note : Notes(2))
            if (GetPlayedKey(note) == tool_test::kG4 && *note->GetTime() == MCTime(5.0f))
                CTie().GetTieRange(note, start, end);
        return end;
    };
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "a note follows" : "nothing follows");
        std::vector<notation_test::PlayedNote> notes = {{kD5, 0, kBeat / 2}, {tool_test::kG4, 5 * kBeat, 3 * kBeat / 2}};
        if (follows)
            notes.push_back({kA4, 13 * kBeat / 2, kBeat / 2});
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kBeat, notation_test::Meter{})));
        const MCTime before = heldEnd();
        ASSERT_GE(before, MCTime(6.5f)) << "shown a dotted quarter at least";
        PasteTheFirstNoteAt(2 * kQuarter);   // on beat 3
        ASSERT_FALSE(HasFatalFailure());

        ECNote* held = nullptr;
        ECNote* pasted = nullptr;
        for (ECNote* note : Notes(2)) {
            if (GetPlayedKey(note) == tool_test::kG4 && *note->GetTime() == MCTime(5.0f))
                held = note;
            else if (GetPlayedKey(note) == kD5)
                pasted = note;
        }
        ASSERT_NE(held, nullptr);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(*pasted->GetTime(), MCTime(6.0f)) << "on beat 3";
        EXPECT_EQ(pasted->GetVoiceTrack()->GetVoice() != held->GetVoiceTrack()->GetVoice(), follows);
        EXPECT_EQ(heldEnd(), before) << "the held note is shown as long as before";
        MCTime shownFrom;
        MCTime shownTo;
        CTie().GetTieRange(pasted, shownFrom, shownTo);
        EXPECT_GE(shownTo, MCTime(6.5f)) << "the pasted note is shown an eighth at least";
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// On a grand staff a half pasted onto an eighth chord of the treble, or onto
// an eighth of the bass, takes a voice of its own in that hand, shown a
// half as it sounds. The file keeps that voice: the piece saved and read
// back is notated as the page shows it, the pasted note still a half of
// its own voice and not an eighth inside the chord.
TEST_F(ClipboardTest, ANotePastedInAVoiceOfItsOwnOnAGrandStaffKeepsItWhenReadBack) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kFSharp4 = 66, kD3 = 50, kA2 = 45, kF2 = 41;
    constexpr int kFirstLowerVoice = 4;
    const struct {
        const char* name;
        int copied;   // a half of measure 2, pasted at measure 1's start
        int struck;   // the eighth (lowest of the chord) it lands on
    } cases[] = {
        {"onto a treble chord", kFSharp4, kC4},
        {"onto a bass note", kA2, kD3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = notation_test::MelodyFile(
            {{kC4, 0, kBeat / 2}, {tool_test::kE4, 0, kBeat / 2}, {tool_test::kG4, 0, kBeat / 2},
             {kD3, 0, kBeat / 2}, {kFSharp4, 3 * kBeat, 2 * kBeat}, {kA2, 3 * kBeat, 2 * kBeat},
             {kF2, 5 * kBeat, kBeat}},
            tool_test::kDivision, notation_test::Meter{3, 2});
        ASSERT_TRUE(OpenOnGrandStaff(file));
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        ECNote* source = nullptr;
        for (ECNote* note : Notes(2))
            if (GetPlayedKey(note) == c.copied)
                source = note;
        ASSERT_NE(source, nullptr);
        SelectAndCopy({source}, 'C');
        // A line of the hand no head stands near.
        const int height = c.copied < kC4 ? kF2 + 12 : 79;
        Click(PitchPoint(1, 0, height));
        CtrlKey('V');

        ECNote* pasted = nullptr;
        ECNote* struck = nullptr;
        for (ECNote* note : Notes(1)) {
            if (GetPlayedKey(note) == c.copied)
                pasted = note;
            else if (GetPlayedKey(note) == c.struck)
                struck = note;
        }
        ASSERT_NE(pasted, nullptr);
        ASSERT_NE(struck, nullptr);
        const int voice = pasted->GetVoiceTrack()->GetVoice();
        EXPECT_NE(voice, struck->GetVoiceTrack()->GetVoice());
        EXPECT_EQ(voice >= kFirstLowerVoice, c.copied < kC4) << "in the hand of its staff";
        EXPECT_TRUE(notation_check::ShownAsItSounds(pasted));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// On a grand staff a whole note pasted at the start of a 3/4 bass, onto a
// dotted half, takes a voice of its own and is tied over the bar line into
// the next measure, where the bass's half and quarter stand in the first
// voice. The file keeps the pasted note's voice, and a fresh notation ties
// it over in that voice too: its continuation is no note of the first
// voice, which would give way to the half struck there.
TEST_F(ClipboardTest, ANotePastedInAVoiceOfItsOwnOverABarLineKeepsItsTieWhenReadBack) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kD3 = 50, kC3 = 48, kF2 = 41, kE3 = 52;
    const std::vector<uint8_t> file = notation_test::MelodyFile(
        {{tool_test::kG4, 0, 3 * kBeat}, {kD3, 0, 3 * kBeat}, {kF2, 3 * kBeat, 2 * kBeat}, {kE3, 5 * kBeat, kBeat},
         {kC3, 7 * kBeat, 4 * kBeat}},
        tool_test::kDivision, notation_test::Meter{3, 2});
    ASSERT_TRUE(OpenOnGrandStaff(file));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    ECNote* source = NoteOfKey(3, kC3);
    ASSERT_NE(source, nullptr);
    SelectAndCopy({source}, 'C');
    Click(PitchPoint(1, 0, kF2 + 12));
    CtrlKey('V');

    ECNote* pasted = NoteOfKey(1, kC3);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(*pasted->GetDuration(), MCTime(4.0f));
    EXPECT_TRUE(notation_check::ShownAsItSounds(pasted));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A half pasted on the last beat of the piece sounds on past the last bar
// line: the piece gains the measure that holds it, as a file read with the
// note there would, and the note is shown tied over the bar line, the page
// as a fresh notation of the piece shows it.
TEST_F(ClipboardTest, ANotePastedOnTheLastBeatAddsTheMeasureThatHoldsIt) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kD5 = 74;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::MelodyFile({{kD5, 0, 2 * kBeat}, {tool_test::kG4, 14 * kBeat, kBeat}},
                                                    tool_test::kDivision, notation_test::Meter{})));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    const std::vector<ECNote*> copied = Notes(1);
    ASSERT_EQ(copied.size(), 1u);
    SelectAndCopy({copied[0]}, 'C');
    // On beat 4 of measure 4, on a line away from the G4's head.
    Click(StaffPoint(4, 3 * kQuarter) + CSize(0, -40));
    CtrlKey('V');
    Settle();

    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    ECNote* pasted = nullptr;
    for (ECNote* note : Notes(4))
        if (GetPlayedKey(note) == kD5)
            pasted = note;
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(*pasted->GetTime(), MCTime(15.0f));
    EXPECT_EQ(*pasted->GetDuration(), MCTime(2.0f)) << "sounds a half";
    EXPECT_TRUE(notation_check::ShownAsItSounds(pasted));
    EXPECT_FALSE(Notes(5).empty()) << "tied on into the new measure";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A half pasted on the last beat of a 3/4 piece whose last bar opens with
// an eighth chord struck a little before the bar line, beamed on: the bar
// added for the half, and for the last note reading back past the old end,
// is notated with the whole last bar, the early chord valued again with its
// beam (an eighth, as a fresh notation shows it), on one staff and on a
// grand staff.
TEST_F(ClipboardTest, AHalfPastedOnTheLastBeatLeavesAnEarlyStruckChordOfTheLastBarValued) {
    const notation_test::DurationGate gate(66);
    for (const bool grandStaff : {false, true}) {
        SCOPED_TRACE(grandStaff ? "grand staff" : "one staff");
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, early_chord::Piece(grandStaff),
                              grandStaff ? early_chord::MakeGrandStaff : nullptr));
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        ECNote* copied = NoteOfKey(1, early_chord::kD5);
        ASSERT_NE(copied, nullptr);
        SelectAndCopy({copied}, 'C');
        // On beat 3 of the last bar, on a line above the heads there.
        Click(PitchPoint(3, 512, 84));
        CtrlKey('V');
        Settle();
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
        EXPECT_TRUE(notation_check::NotesAreNotated(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// Measure 1 holds an eighth chord E flat 4, G4, B flat 4 and then a quarter
// chord G flat 4, B flat 4, D flat 5 (measure 2 is empty, measure 3 holds a
// D flat 5), the B flat 4s joined by Tie Notes: the
// first is shown an eighth tied on. A note copied without the note it is
// tied to goes as the page shows it: the eighth chord pasted is three
// eighths in one chord, sounding as shown (the tie's first note went as
// long as the whole tie sounds, and its chord showed it shorter). Copied
// with the note it is tied to, the first note goes as the whole tie.
TEST_F(ClipboardTest, ANoteCopiedWithoutTheNoteItIsTiedToIsPastedAsItIsShown) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kEFlat4 = 63, kGFlat4 = 66, kBFlat4 = 70, kDFlat5 = 73;
    const std::vector<uint8_t> file = notation_test::MelodyFile(
        {{kEFlat4, 0, kBeat / 2}, {tool_test::kG4, 0, kBeat / 2}, {kBFlat4, 0, kBeat / 2},
         {kGFlat4, kBeat / 2, kBeat}, {kBFlat4, kBeat / 2, kBeat}, {kDFlat5, kBeat / 2, kBeat},
         {kDFlat5, 8 * kBeat, kBeat}},
        tool_test::kDivision, notation_test::Meter{});
    enum Copied { kFirstChord, kBothTiedNotes };
    const struct {
        const char* name;
        Copied copied;
        int shownTicks;   // each pasted note, its tied parts merged
    } cases[] = {
        {"the tie's first note with its chord mates", kFirstChord, kQuarter / 2},
        {"both tied notes", kBothTiedNotes, 3 * kQuarter / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file));
        std::vector<ECNote*> first;
        std::vector<ECNote*> tied;   // the two B flat 4s
        for (ECNote* note : Notes(1)) {
            if (*note->GetTime() == *Notes(1).front()->GetTime())
                first.push_back(note);
            if (GetPlayedKey(note) == kBFlat4)
                tied.push_back(note);
        }
        ASSERT_EQ(first.size(), 3u);
        ASSERT_EQ(tied.size(), 2u);
        Select({tied[0], tied[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(tied[0], TIE_FORWARD), tied[1]) << "tied";
        const MCTime wholeTie = *tied[0]->GetDuration();

        std::vector<ECBase*> selection;
        switch (c.copied) {
        case kFirstChord: selection.assign(first.begin(), first.end()); break;
        case kBothTiedNotes: selection = {tied[0], tied[1]}; break;
        }
        SelectAndCopy(selection, 'C');
        EXPECT_EQ(*tied[0]->GetDuration(), wholeTie) << "the copy leaves the tie as it was";
        Click(StaffPoint(2, 0) + CSize(0, -40));
        CtrlKey('V');
        Settle();

        const std::vector<ECNote*> pasted = Notes(2);
        ASSERT_EQ(pasted.size(), c.copied == kFirstChord ? 3u : 1u);
        for (ECNote* note : pasted) {
            SCOPED_TRACE(GetPlayedKey(note));
            EXPECT_EQ(*note->GetTime(), MCTime(4.0f)) << "on measure 2's first beat";
            MCTime from;
            MCTime to;
            CTie().GetTieRange(note, from, to);
            MCTime shown = from;
            shown.AddTicks(c.shownTicks, 256);
            EXPECT_EQ(to, shown);
            EXPECT_TRUE(notation_check::ShownAsItSounds(note));
            if (c.copied == kBothTiedNotes)
                EXPECT_EQ(*note->GetDuration(), wholeTie) << "as long as the whole tie";
        }
        if (c.copied == kFirstChord) {
            ECBase* chord = pasted[0]->GetAncestor(ET_CHORD, 1);
            EXPECT_NE(chord, nullptr);
            for (ECNote* note : pasted)
                EXPECT_EQ(note->GetAncestor(ET_CHORD, 1), chord) << "one chord";
        }
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

TEST_F(ClipboardTest, PasteIsOfferedWhereTheToolHasAPlaceAndAFrameAnywhere) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile()));
    EXPECT_FALSE(Enabled()[ID_EDIT_PASTE]) << "an empty clipboard";
    Select({Notes(2)[0]});
    CtrlKey('C');
    Click(StaffPoint(3, 0));
    EXPECT_TRUE(Enabled()[ID_EDIT_PASTE]) << "in a measure";
    // Left of the page's first system, in its indent: no measure there.
    const CRect first = FrameOf(Measure(1));
    const CPoint outside = ToDevice(CPoint(first.left - 400, (first.top + first.bottom) / 2));
    Click(outside);
    ASSERT_EQ(view->GetMusicCursor()->GetParent(), nullptr);
    EXPECT_FALSE(Enabled()[ID_EDIT_PASTE]) << "off every measure";
    const size_t before = Notes(2).size() + Notes(3).size();
    CtrlKey('V');
    EXPECT_EQ(Notes(2).size() + Notes(3).size(), before) << "the key pastes nothing either";

    // A copied frame can go anywhere on the page.
    auto* source = new COleDataOut(document);
    COleDataInfo info;
    info.SetEventType(ET_FRAME);
    MCEventList frames;
    frames.AddTail(ECBase::CreateEvent(ET_FRAME));
    ASSERT_TRUE(source->SetInfo(&info));
    ASSERT_TRUE(source->SetEvents(frames));
    ASSERT_TRUE(source->SetClipboard());
    EXPECT_TRUE(Enabled()[ID_EDIT_PASTE]) << "a frame";
}

TEST_F(ClipboardTest, CutCopiesTheOpeningClefKeyAndNotesButRemovesOnlyTheNotes) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile(2)));
    ECBase* clef = First(1, ET_CLEF);
    ECBase* key = First(1, ET_KEY);
    ASSERT_NE(clef, nullptr);
    ASSERT_NE(key, nullptr);
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 2u);
    Select({clef, key, notes[0], notes[1]});
    CtrlKey('X');

    std::vector<int> copied = ClipboardTypes();
    std::sort(copied.begin(), copied.end());
    std::vector<int> expected = {ET_CLEF, ET_KEY, ET_NOTE, ET_NOTE};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copied, expected);
    EXPECT_TRUE(Notes(2).empty());
    EXPECT_EQ(First(1, ET_CLEF), clef);
    EXPECT_EQ(First(1, ET_KEY), key);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ClipboardTest, ASlurredGroupCutAndPastedElsewhereComesBackSlurred) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<ECBase*> group = SlurredGroup();
    ASSERT_EQ(group.size(), 4u);
    SelectAndCopy(group, 'X');
    EXPECT_TRUE(Notes(2).empty());
    EXPECT_TRUE(Marks(ET_SLUR).empty());

    Click(StaffPoint(3, 0));
    CtrlKey('V');
    const std::vector<std::pair<float, int>> expected = {
        {8.0f, tool_test::kG4}, {9.0f, tool_test::kB4}, {11.0f, tool_test::kE4}};
    EXPECT_EQ(Placed(3), expected);
    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    const std::vector<ECNote*> pasted = Notes(3);
    EXPECT_EQ(Members(slurs[0]), std::vector<ECBase*>(pasted.begin(), pasted.end())) << "slurred again";
    EXPECT_EQ(*slurs[0]->GetTime(), MCTime(8.0f));
    EXPECT_EQ(Selected().size(), 4u) << "the notes and their slur";
}

TEST_F(ClipboardTest, AHeldNoteGivesWayToACopiedSlurredGroup) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<ECBase*> group = SlurredGroup();
    ASSERT_EQ(group.size(), 4u);
    SelectAndCopy(group, 'C');
    // Measure 4's G4, held into measure 6, picked by a band.
    ECNote* held = Notes(4)[0];
    Band(held, held);
    ASSERT_FALSE(Selected().empty());
    Move(StaffPoint(4, 0));
    CtrlKey('V');

    const std::vector<std::pair<float, int>> expected = {
        {12.0f, tool_test::kG4}, {13.0f, tool_test::kB4}, {15.0f, tool_test::kE4}};
    EXPECT_EQ(Placed(4), expected) << "the group in place of the held note";
    EXPECT_TRUE(Notes(5).empty());
    EXPECT_TRUE(Notes(6).empty());
    EXPECT_EQ(Notes(2).size(), 3u) << "the copied group stays";
    EXPECT_EQ(Marks(ET_SLUR).size(), 2u);
}

TEST_F(ClipboardTest, AHeldNoteCutWithItsTiesIsPastedWhole) {
    ASSERT_TRUE(OpenPiece());
    // Measure 4's G4 held into measure 6: the head, its continuations and
    // the ties between them.
    std::vector<ECBase*> chain;
    for (int number : {4, 5, 6})
        for (ECNote* note : Notes(number))
            chain.push_back(note);
    const std::vector<ECBase*> ties = Marks(ET_TIE);
    ASSERT_EQ(chain.size(), 3u);
    ASSERT_EQ(ties.size(), 2u);
    chain.insert(chain.end(), ties.begin(), ties.end());
    SelectAndCopy(chain, 'X');
    EXPECT_TRUE(Notes(4).empty());
    EXPECT_TRUE(Marks(ET_TIE).empty());

    Click(StaffPoint(3, 0));
    CtrlKey('V');
    const std::vector<std::pair<float, int>> head = {{8.0f, tool_test::kG4}};
    EXPECT_EQ(Placed(3), head);
    const std::vector<ECNote*> on = Notes(4);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(*on[0]->GetTime(), MCTime(12.0f)) << "held on into measure 4";
    const std::vector<ECBase*> pastedTies = Marks(ET_TIE);
    ASSERT_FALSE(pastedTies.empty());
    EXPECT_EQ(Members(pastedTies[0]), (std::vector<ECBase*>{Notes(3)[0], on[0]})) << "tied from the pasted head";
}

TEST_F(ClipboardTest, AChordsMarksGoWithItsNotesWhenTheyAreCutOrCopiedTogether) {
    const struct {
        const char* name;
        int type;
        ECBase* (*make)();
        UINT key;
    } cases[] = {
        {"arpeggio, cut", ET_ARPEGGIO, [] { return static_cast<ECBase*>(new ECArpeggio); }, 'X'},
        {"trill, cut", ET_TRILL, [] { return static_cast<ECBase*>(new ECTrill); }, 'X'},
        {"mordent, copied", ET_MORDENT, [] { return static_cast<ECBase*>(new ECMordent); }, 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, tool_test::ChordFile()));
        MarkChord(2, c.make());
        ASSERT_EQ(CountInPiece(c.type), 1u);
        std::vector<ECNote*> notes = Notes(2);
        ASSERT_EQ(notes.size(), 3u);
        // The notes picked by a band, as a hand picks them.
        Band(notes.front(), notes.back());
        ASSERT_GE(Selected().size(), 3u);
        CtrlKey(c.key);
        Click(StaffPoint(3, kQuarter));
        CtrlKey('V');

        ECBase* chord = ChordIn(3);
        ASSERT_NE(chord, nullptr) << "the notes form a chord again";
        const std::vector<std::pair<float, int>> landed = {{9.0f, kC4}, {9.0f, tool_test::kE4}, {9.0f, tool_test::kG4}};
        std::vector<std::pair<float, int>> placed = Placed(3);
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(placed, landed);
        ECBase* mark = chord->GetDescendant(c.type, 1);
        EXPECT_NE(mark, nullptr) << "the mark is on the chord the notes formed";
        if (mark) {
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "and is shown";
            if (const MCTime* time = mark->GetTime())
                EXPECT_EQ(*time, MCTime(9.0f)) << "at the chord's time";
        }
        EXPECT_EQ(CountInPiece(c.type), c.key == 'X' ? 1u : 2u) << "once more for a copy, else once";
        if (c.key == 'C') {
            ASSERT_NE(ChordIn(2), nullptr);
            EXPECT_NE(ChordIn(2)->GetDescendant(c.type, 1), nullptr) << "the original keeps its own";
        }
    }
}

TEST_F(ClipboardTest, APastedNoteTakesItsGraceNoteAlong) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile()));
    ECNote* note = Notes(2)[1];   // E4 on beat 2: 5.0
    auto* grace = new ECGraceNote(MCTime(4.9375f), MCTime(0.0625f));
    *grace->GetVoiceTrack() = *note->GetVoiceTrack();
    (new CCAdd(grace, note))->Apply(performance);
    Settle();
    ASSERT_EQ(note->GetDescendant(ET_GRACENOTE, 1), grace);
    SelectAndCopy({note}, 'C');

    Click(StaffPoint(3, 2 * kQuarter));
    CtrlKey('V');
    const std::vector<ECNote*> pasted = Notes(3);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(*pasted[0]->GetTime(), MCTime(10.0f));
    ECBase* pastedGrace = pasted[0]->GetDescendant(ET_GRACENOTE, 1);
    ASSERT_NE(pastedGrace, nullptr);
    EXPECT_NE(pastedGrace, grace);
    EXPECT_EQ(*pastedGrace->GetTime(), MCTime(9.9375f)) << "played just before its note, not in measure 2";
    EXPECT_EQ(*grace->GetTime(), MCTime(4.9375f)) << "the original stays";
}

// Music > Remove Staff takes the lower staff with its selected note: the
// note leaves the selection, so Copy and Paste bring nothing back.
TEST_F(ClipboardTest, ANoteOfARemovedStaffLeavesTheSelectionAndIsNeverPastedBack) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoStavesFile()));
    ASSERT_EQ(Conductor()->GetMaxTrackNumber(TRACK_STAFF), 2);
    ECBase* lower = Conductor()->GetTrack(TRACK_STAFF, 2, 0);
    const std::vector<ECBase*> lowerNotes = doc_support::FindEvents(lower, ET_NOTE);
    ASSERT_EQ(lowerNotes.size(), 1u);
    Select({lowerNotes[0]});
    // The test's own reference: the removed note can still be asked about.
    lowerNotes[0]->Ref();
    const std::unique_ptr<ECBase, void (*)(ECBase*)> kept(lowerNotes[0], [](ECBase* note) { note->Unref(1); });

    CDialogScript script;
    script.Queue(IDD_REMOVESTAFF, [](CWnd& dialog) {
        auto* list = DYNAMIC_DOWNCAST(MCCheckList, dialog.GetDlgItem(IDC_REMOVESTAFF_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        list->SetCheck(1, 1);
        CDialogScript::Click(dialog, IDOK);
    });
    CRemoveStaffDlg dialog;
    ASSERT_EQ(dialog.Run(document), IDOK);
    Settle();
    ASSERT_EQ(Conductor()->GetMaxTrackNumber(TRACK_STAFF), 1);
    ASSERT_FALSE(CCAdd::IsInPiece(lowerNotes[0]));
    EXPECT_TRUE(Selected().empty());

    CtrlKey('C');
    Click(StaffPoint(3, 0));
    CtrlKey('V');
    EXPECT_TRUE(Notes(3).empty()) << "nothing pasted";
    EXPECT_EQ(doc_support::FindEvents(Conductor(), ET_NOTE).size(), 1u);
}

// The bytes the heap holds in use.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

TEST_F(ClipboardTest, AGarbledCopyThatNothingTakesRemovesNothingAndLeavesNothingBehind) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile()));
    // A measure of accented notes, which no paste can place: a measure has
    // commands of its own.
    {
        ECBase* measure = ECBase::CreateEvent(ET_MEASURE);
        ASSERT_NE(measure, nullptr);
        MCEventList copied;
        copied.AddTail(measure);
        for (int i = 0; i < 200; ++i) {
            auto* note = new ECNote(MCTime(0.25f * static_cast<float>(i)), MCTime(0.25f));
            note->AddChild(new ECAccent, SORTED);
            measure->AddChild(note, SORTED);
        }
        auto* source = new COleDataOut(document);
        ASSERT_TRUE(source->SetEvents(copied));
        ASSERT_TRUE(source->SetClipboard());
        measure->RemoveChildren(1);   // ours: children and parents hold each other
    }
    // What one read of it holds.
    size_t tree = 0;
    {
        const size_t before = HeapInUse();
        COleDataIn reader(document);
        MCEventList read;
        ASSERT_TRUE(reader.GetOurData(&read, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS));
        tree = HeapInUse() - before;
        read.GetHead()->RemoveChildren(1);
    }

    Click(StaffPoint(3, 0));
    ECNote* note = Notes(2)[0];
    Select({note});
    CtrlKey('V');
    const size_t before = HeapInUse();
    for (int i = 0; i < 8; ++i)
        CtrlKey('V');
    const long long kept = static_cast<long long>(HeapInUse()) - static_cast<long long>(before);
    EXPECT_EQ(Notes(2).size(), 2u) << "the selection stays in the score";
    EXPECT_TRUE(Notes(3).empty());
    EXPECT_EQ(Selected(), (std::vector<ECBase*>{note})) << "and selected";
    EXPECT_FALSE(document->IsModified());
    // Under the sanitizers the heap is theirs (nothing to count here): the
    // leak checker watches instead.
    if (tree > 0)
        EXPECT_LT(kept, static_cast<long long>(tree)) << "eight refused pastes keep less than one read holds";
}

// A copied note whose length came garbled onto the clipboard: one that no
// piece can hold (past the tick range, negative, or no number at all) is
// refused as damaged data is, and the score stays as it was; a length a
// piece holds is pasted.
TEST_F(ClipboardTest, ANoteLongerThanAnyPieceIsRefusedAsDamagedData) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoNotesFile()));
    const int bars = Conductor()->GetMaxMeasureNumber();
    const struct {
        const char* what;
        float quarters;
        bool pasted;
    } cases[] = {
        {"ten million quarters", 1.0e7f, false},
        {"no end", std::numeric_limits<float>::infinity(), false},
        {"no number", std::numeric_limits<float>::quiet_NaN(), false},
        {"a quarter less than none", -1.0f, false},
        {"a half", 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectAndCopy({Notes(2)[0]}, 'C');
        {
            COleDataIn reader(document);
            MCEventList copied;
            ASSERT_TRUE(reader.GetOurData(&copied, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS));
            ASSERT_EQ(copied.GetCount(), 1);
            const MCTime length(c.quarters);
            copied.GetHead()->SetDuration(&length);
            auto* source = new COleDataOut(document);
            ASSERT_TRUE(source->SetEvents(copied));
            ASSERT_TRUE(source->SetClipboard());
            copied.GetHead()->RemoveChildren(1);   // ours: children and parents hold each other
        }
        Click(StaffPoint(3, 0));
        CtrlKey('V');
        Settle();
        EXPECT_EQ(Notes(3).size(), c.pasted ? 1u : 0u);
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), bars);
        EXPECT_EQ(document->IsModified() != 0, c.pasted);
    }
    ASSERT_EQ(Notes(3).size(), 1u);
    EXPECT_EQ(*Notes(3)[0]->GetDuration(), MCTime(2.0f));
}

// One treble staff in 4/4, four measures: measure 1 holds C4 E4 G4 C5 in
// quarters.
constexpr int kG4 = 67, kC5 = 72;
std::vector<uint8_t> FourQuartersFile() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    for (int key : {kC4, tool_test::kE4, kG4, kC5})
        staff.NoteOn(0, 0, key, 90).NoteOff(tool_test::kDivision, 0, key);
    staff.End(12 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

constexpr unsigned char kForte = 6;
constexpr unsigned char kCrescendo = 14;   // the wedge opening to the right
constexpr unsigned char kPedalDown = 0;

// Measure 1's marks, as the palette places them: a forte on beat 1, the
// pedal held through the bar and a crescendo over beats 2 and 3.
void AddMarksToMeasureOne(MCOpusDoc* read) {
    ECBase* staff = read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1);
    ASSERT_NE(staff, nullptr);
    const std::pair<ECBase*, float> marks[] = {
        {new ECDynamic(kForte, MCTime()), 0.0f},
        {new ECPedal(kPedalDown, MCTime(4.0f)), 0.0f},
        {new ECDynamic(kCrescendo, MCTime(2.0f)), 1.0f},
    };
    for (const auto& [mark, at] : marks) {
        const MCTime time(at);
        mark->SetTime(&time);
        *mark->GetVoiceTrack() = MCVoiceTrack(1, 1);
        staff->AddChild(mark, SORTED);
    }
}

// Each element of the piece as {type, start, length, key}: what a paste
// changes, and where.
using Placing = std::tuple<int, float, float, int>;
std::vector<Placing> PlacingsOf(ECBase* conductor) {
    std::vector<Placing> placings;
    for (int type : {ET_NOTE, ET_DYNAMIC, ET_PEDAL})
        for (ECBase* element : doc_support::FindEvents(conductor, type))
            placings.emplace_back(type, element->GetTime()->GetSeconds(), element->GetDuration()->GetSeconds(),
                                  type == ET_NOTE ? GetPlayedKey(element) : element->GetClassType() == ET_DYNAMIC
                                      ? static_cast<ECDynamic*>(element)->GetDynamicType() : -1);
    std::sort(placings.begin(), placings.end());
    return placings;
}

class CopiedBarTest : public ClipboardTest {
protected:
    // Measure 1's notes, and its marks where asked, selected and copied;
    // then, where asked, the copied element of `type` (a note: of that key;
    // a dynamic: of that type) changed by `change` and the copy put back on
    // the clipboard, as bytes changed on the way would bring it.
    void CopyMeasureOne(bool marks, int type = 0, int which = 0, const std::function<void(ECBase*)>& change = {}) {
        const std::vector<ECNote*> notes = Notes(1);
        std::vector<ECBase*> elements(notes.begin(), notes.end());
        for (int mark : {ET_DYNAMIC, ET_PEDAL})
            for (ECBase* found : doc_support::FindEvents(Conductor(), mark))
                if (marks && *found->GetTime() < MCTime(4.0f))
                    elements.push_back(found);
        ASSERT_EQ(elements.size(), marks ? 7u : 4u);
        SelectAndCopy(elements, 'C');
        if (!change)
            return;
        COleDataIn reader(document);
        MCEventList copied;
        ASSERT_TRUE(reader.GetOurData(&copied, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS));
        ECBase* changed = nullptr;
        for (POSITION pos = copied.GetHeadPosition(); pos;) {
            ECBase* element = copied.GetNext(pos);
            if (element->GetClassType() != type)
                continue;
            const int of = type == ET_NOTE      ? GetPlayedKey(element)
                           : type == ET_DYNAMIC ? static_cast<ECDynamic*>(element)->GetDynamicType()
                                                : 0;
            if (of == which)
                changed = element;
        }
        ASSERT_NE(changed, nullptr);
        change(changed);
        auto* source = new COleDataOut(document);
        ASSERT_TRUE(source->SetEvents(copied));
        ASSERT_TRUE(source->SetClipboard());
        for (POSITION pos = copied.GetHeadPosition(); pos;)
            copied.GetNext(pos)->RemoveChildren(1);   // ours: children and parents hold each other
    }
    // Edit > Paste at the start of measure 3.
    void PasteAtMeasureThree() {
        Click(StaffPoint(3, 0));
        CtrlKey('V');
        Settle();
    }
};

std::function<void(ECBase*)> StartAt(const MCTime& start) {
    return [start](ECBase* element) { element->SetTime(&start); };
}
std::function<void(ECBase*)> LastingFor(const MCTime& length) {
    return [length](ECBase* element) { element->SetDuration(&length); };
}

// A copy of a bar whose bytes changed on the way: a start or a length no
// piece holds, on a note or on a mark. The copy is refused whole: nothing is pasted, no measure is added, the piece and its
// marks stay as they were and the document is not marked modified. The
// copy as it was made pastes whole, each element where it was in the bar.
TEST_F(CopiedBarTest, ACopyHoldingATimeNoPieceHoldsIsRefusedWhole) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, FourQuartersFile(), AddMarksToMeasureOne));
    const int bars = Conductor()->GetMaxMeasureNumber();
    ASSERT_EQ(bars, 4);
    const std::vector<Placing> before = PlacingsOf(Conductor());
    ASSERT_EQ(before.size(), 7u);
    ClosePiece();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float past = 4194304.0f;   // 2^22 quarters
    const struct {
        const char* what;
        int type;
        int which;
        std::function<void(ECBase*)> change;
    } cases[] = {
        {"E4 starting at 2^22 quarters", ET_NOTE, tool_test::kE4, StartAt(MCTime(past))},
        {"E4 starting at 10^5 quarters", ET_NOTE, tool_test::kE4, StartAt(MCTime(1.0e5f))},
        {"E4 10^6 quarters long", ET_NOTE, tool_test::kE4, LastingFor(MCTime(1.0e6f))},
        {"E4 2^22 quarters long", ET_NOTE, tool_test::kE4, LastingFor(MCTime(past))},
        {"the crescendo of no number's length", ET_DYNAMIC, kCrescendo, LastingFor(MCTime(nan))},
        {"the crescendo 4 quarters less than none", ET_DYNAMIC, kCrescendo, LastingFor(MCTime(-4.0f))},
        {"the crescendo with no end", ET_DYNAMIC, kCrescendo, LastingFor(MCTime(inf))},
        {"the crescendo 10^9 quarters long", ET_DYNAMIC, kCrescendo, LastingFor(MCTime(1.0e9f))},
        {"the crescendo 2^31 - 1 quarters long", ET_DYNAMIC, kCrescendo, LastingFor(MCTime(2147483647.0f))},
        {"the pedal of no number's length", ET_PEDAL, 0, LastingFor(MCTime(nan))},
        {"the pedal 4 quarters less than none", ET_PEDAL, 0, LastingFor(MCTime(-4.0f))},
        {"the pedal with no end", ET_PEDAL, 0, LastingFor(MCTime(inf))},
        {"the pedal 10^9 quarters long", ET_PEDAL, 0, LastingFor(MCTime(1.0e9f))},
        {"the pedal 2^31 - 1 quarters long", ET_PEDAL, 0, LastingFor(MCTime(2147483647.0f))},
        {"the crescendo at 10^9 quarters", ET_DYNAMIC, kCrescendo, StartAt(MCTime(1.0e9f))},
        {"the forte at 10^9 quarters", ET_DYNAMIC, kForte, StartAt(MCTime(1.0e9f))},
        {"the crescendo 100 quarters before the piece", ET_DYNAMIC, kCrescendo, StartAt(MCTime(-100.0f))},
        {"the crescendo at no number", ET_DYNAMIC, kCrescendo, StartAt(MCTime(nan))},
        {"the forte at no number", ET_DYNAMIC, kForte, StartAt(MCTime(nan))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, FourQuartersFile(), AddMarksToMeasureOne));
        CopyMeasureOne(true, c.type, c.which, c.change);
        PasteAtMeasureThree();
        EXPECT_TRUE(Notes(3).empty()) << "nothing pasted";
        EXPECT_EQ(PlacingsOf(Conductor()), before) << "every note and mark as it was";
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), bars) << "no measure added";
        EXPECT_FALSE(document->IsModified());
        ClosePiece();
    }

    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, FourQuartersFile(), AddMarksToMeasureOne));
    CopyMeasureOne(true);
    PasteAtMeasureThree();
    std::vector<Placing> expected = before;
    for (const auto& [type, start, length, key] : before)
        expected.emplace_back(type, start + 8.0f, length, key);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(PlacingsOf(Conductor()), expected) << "the copy as made lands whole, at measure 3";
    EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), bars);
    EXPECT_TRUE(document->IsModified());
}

// A copied note of no length is a tied part, whose sound the head holds
// (a cut of a held note carries its parts so): the notation makes it again
// from the head, and a paste places nothing for it. Whether its length came
// as none, as a float's remnant of none or as no bar, pulse or tick, the
// rest of the copy keeps its distances from where the copy began, though
// that was the part's time.
TEST_F(CopiedBarTest, ANoteOfNoLengthIsLeftOutAndTheRestKeepTheirPlaces) {
    const struct {
        const char* what;
        MCTime length;
    } cases[] = {
        {"none", MCTime(0.0f)},
        {"10^-30 quarters", MCTime(1.0e-30f)},
        {"no bar, pulse or tick", MCTime(0, 0, 0, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, FourQuartersFile()));
        const int bars = Conductor()->GetMaxMeasureNumber();
        CopyMeasureOne(false, ET_NOTE, kC4, LastingFor(c.length));
        PasteAtMeasureThree();
        const std::vector<std::pair<float, int>> rest = {{9.0f, tool_test::kE4}, {10.0f, kG4}, {11.0f, kC5}};
        EXPECT_EQ(Placed(3), rest);
        for (ECNote* note : Notes(3))
            EXPECT_EQ(*note->GetDuration(), MCTime(1.0f));
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), bars);
        EXPECT_TRUE(document->IsModified());
        ClosePiece();
    }
}

// A copy whose last note sounds past the piece's end gets the measures that
// hold it, as far as the longest paste the reader takes reaches: the reader
// and the measures added agree, so a note the reader lets through is never
// left sounding past the last bar line.
TEST_F(CopiedBarTest, ALongPasteGetsTheMeasuresThatHoldIt) {
    const struct {
        const char* what;
        float length;   // C5's, the copy's last note (at 3 quarters)
        int bars;       // the piece's, pasted at measure 3 (8 quarters)
    } cases[] = {
        {"into measure 5", 6.0f, 5},
        {"to the longest paste", kLongestPaste - 5.0f, static_cast<int>((8.0f + kLongestPaste) / 4.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, FourQuartersFile()));
        CopyMeasureOne(false, ET_NOTE, kC5, LastingFor(MCTime(c.length)));
        PasteAtMeasureThree();
        const std::vector<std::pair<float, int>> pasted = {
            {8.0f, kC4}, {9.0f, tool_test::kE4}, {10.0f, kG4}, {11.0f, kC5}};
        EXPECT_EQ(Placed(3), pasted);
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), c.bars);
        EXPECT_TRUE(document->IsModified());
        ClosePiece();
    }
}

}  // namespace
