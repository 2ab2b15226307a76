// The document's files: native compound documents written, read and written
// again the same; MIDI files opened through a view that leaves them as they
// are; the save question; failed saves that keep the old file; empty files.
#include "interface/document/opusdoc.h"
#include "model/actions.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/midifields.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/textmarks.h"
#include "platform/core/archive.h"
#include "platform/core/filesys.h"
#include "platform/core/format.h"
#include "platform/core/resources.h"
#include "platform/storage/storage.h"
#include "platform/storage/streamfile.h"
#include "platform/ui/prompt_script.h"
#include "sequencer/scoremgr.h"
#include "sequencer/sequence.h"
#include "sequencer/staffperformer.h"
#include "tests/interface/document/doc_support.h"
#include "tests/platform/file_support.h"
#include "tests/platform/messaging_support.h"
#include "tests/support/smf_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the file byte for byte through the text helper.
Bytes ReadBytes(const std::string& path) {
    const std::string text = file_test::ReadText(path);
    return Bytes(text.begin(), text.end());
}

// Writes the bytes as they are through the text helper.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    file_test::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// The stream "Contents" of a compound file (read from a copy in memory, as
// the document may hold the file).
Bytes Contents(const std::string& path) {
    // The whole file is read first so the storage is opened over memory, not over the path itself.
    const Bytes file = ReadBytes(path);
    std::unique_ptr<CRootStorage> root = CRootStorage::OpenMemory(file.data(), file.size());
    CStreamFile stream;
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(stream.OpenStream(*root, "Contents", CFile::modeRead));
    // Sized to the stream's length, so one read fills it.
    Bytes bytes(stream.GetLength());
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// A compound file whose "Contents" holds these bytes.
void WriteCompound(const std::string& path, const Bytes& contents) {
    std::unique_ptr<CRootStorage> root = CRootStorage::Create(path);
    CStreamFile stream;
    // ASSERT works here as the function returns nothing; on failure nothing is written.
    ASSERT_TRUE(stream.CreateStream(*root, "Contents"));
    stream.Write(contents.data(), contents.size());
    // The stream is closed before Commit so its bytes are in the storage when it is written out.
    stream.Close();
    root->Commit();
}

// A type 1 file: a conductor chunk with tempo, meter and a title, and two
// staves with notes, a key and a lyric.
Bytes SmallPiece() {
    // At 96 ticks per quarter the conductor ends at 576 ticks, six quarters; tempo 600000 is
    // microseconds per quarter.
    smf_support::Track conductor, melody, bass;
    conductor.Tempo(0, 600000).TimeSignature(0, 3, 2).Text(0, 0x03, "Waltz").End(96 * 6);
    melody.Text(0, 0x03, "Melody").KeySignature(0, 2, 0);
    // The melody: two notes on channel 0 and a lyric.
    melody.NoteOn(0, 0, 74, 90).NoteOff(96, 0, 74).Text(0, 0x05, "la");
    melody.NoteOn(0, 0, 76, 80).NoteOff(192, 0, 76).End();
    // The bass: two notes starting together on channel 1, so the piece holds four notes, the count
    // checked after each load.
    bass.NoteOn(0, 1, 38, 70).NoteOn(0, 1, 45, 70).NoteOff(288, 1, 38).NoteOff(0, 1, 45).End();
    // A type 1 file at 96 ticks per quarter, conductor track first.
    return smf_support::File(1, 96).Add(conductor).Add(melody).Add(bass).GetBytes();
}

int CountNotes(ECPerformance* performance) {
    // Counts ET_NOTE events anywhere under the performance.
    ACCount count(1);
    count.AddEvtType(ET_NOTE);
    count.Apply(performance);
    return count.GetEventCount();
}

// An edit: a fifth note, added by a command of its own.
void AddNote(MCOpusDoc* document) {
    // The event packs status 0x90 in the low byte, key 72 in the next and velocity 100 in the
    // third, placed at time 4 and one quarter long.
    document->GetSequence()->GetMidiScoreMgr()->AddMidiEvent(MCTime(4.0f), MCVoiceTrack(0, 1),
                                                             FCMidi(0x90 | (72 << 8) | (100 << 16)), 0, MCTime(1.0f));
    // The addition arrives through messages, so they are pumped until the count reaches five or
    // the pump gives up.
    ASSERT_TRUE(messaging_test::PumpUntil([&] { return CountNotes(document->GetBaseEvent()) == 5; }));
}

struct DocumentFileTest : ::testing::Test, doc_support::DocumentParts {
    file_test::TempFolder folder;
    // Each test answers prompts from this script and reads back what was asked.
    CPromptScript prompts;
    // Declared after the script, so the script exists when installed; the previous handler comes
    // back in the destructor.
    CPromptHandler* previousPrompts = SetPromptHandler(&prompts);
    ~DocumentFileTest() override { SetPromptHandler(previousPrompts); }

    // Opens a fresh document on a path; a failure is reported with the last prompt's text, and the
    // document is returned either way.
    std::unique_ptr<MCOpusDoc> Open(const std::string& path) {
        std::unique_ptr<MCOpusDoc> document = MakeDocument();
        EXPECT_TRUE(document->OnOpenDocument(path.c_str())) << path << ": " << prompts.GetLast().text;
        return document;
    }
};

TEST_F(DocumentFileTest, ANativeDocumentReadsBackAndWritesTheSameStream) {
    const std::string mid = folder.File("waltz.mid");
    const std::string mmm = folder.File("waltz.mmm");
    WriteBytes(mid, SmallPiece());
    // The MIDI file is read as type 1 with its four notes.
    ASSERT_TRUE(doc->OnOpenDocument(mid.c_str()));
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_MIDI_TYPE1);
    EXPECT_EQ(CountNotes(doc->GetBaseEvent()), 4);

    // Asked whether to save natively: yes, beside the MIDI file.
    prompts.Answer(IDYES);
    // Yes to the native question saves a compound file with the same name and .mmm beside it, and
    // leaves the MIDI file as it was.
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(prompts.GetLast().text, LoadString(MCOpusDoc::IDS_SAVE_NATIVE_QUESTION));
    EXPECT_EQ(doc->GetPathName(), mmm);
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_NATIVE);
    EXPECT_EQ(ReadBytes(mid), SmallPiece());

    // S_OK: the new file is a compound file.
    EXPECT_EQ(IsStorageFile(mmm), S_OK);
    const Bytes first = Contents(mmm);
    // The stream begins with the eight header bytes, magic and version, before the tree.
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{0x4D, 0x4D, 0x4D, 0x46, 2, 0, 0, 0}));

    // An independent reader sees a compound file with that stream.
    const std::string listing = folder.File("listing.txt");
    // An outside command-line reader lists the file's streams; a nonzero exit fails the test.
    ASSERT_EQ(std::system(("gsf list '" + mmm + "' > '" + listing + "' 2>/dev/null").c_str()), 0);
    EXPECT_NE(file_test::ReadText(listing).find("Contents"), std::string::npos);

    // Opened again: the same tree, and saved again: the same stream.
    doc->OnCloseDocument();
    std::unique_ptr<MCOpusDoc> reopened = Open(mmm);
    EXPECT_EQ(reopened->GetHeader()->GetFormat(), DF_NATIVE);
    EXPECT_EQ(reopened->GetHeader()->GetVersion(), 2);
    EXPECT_EQ(CountNotes(reopened->GetBaseEvent()), 4);
    EXPECT_NE(reopened->GetSequence()->GetConductor(), nullptr);
    const std::string again = folder.File("again.mmm");
    ASSERT_TRUE(reopened->DoSave(again.c_str()));
    EXPECT_EQ(prompts.GetCount(), 1u);   // a native document is not asked about
    // Byte-equal streams show that reading and writing the tree lose nothing.
    EXPECT_EQ(Contents(again), first);
    reopened->OnCloseDocument();
}

// Each lyric of the piece as its text and the type of the event it hangs
// under, in text order.
std::vector<std::pair<std::string, int>> Lyrics(ECPerformance* performance) {
    // Finds every ET_LYRIC event in the tree.
    ACFindEvents find;
    find.AddEvtType(ET_LYRIC);
    find.Apply(performance);
    std::vector<std::pair<std::string, int>> lyrics;
    MCEventList& found = find.GetEvents();
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        auto* lyric = static_cast<ECLyric*>(found.GetNext(pos));
        MCEventList* parents = lyric->GetParents();
        // The first parent's class type, or -1 for a lyric with no parent.
        lyrics.emplace_back(lyric->GetText(), parents->IsEmpty() ? -1 : parents->GetHead()->GetClassType());
    }
    // Sorting by text, then parent type, makes the result independent of the order the search
    // walks the tree.
    std::sort(lyrics.begin(), lyrics.end());
    return lyrics;
}

// Syllables under their measures, as the notation stores them, and one under
// its note, as older documents hold it, come back from a native file where
// they were.
TEST_F(DocumentFileTest, LyricsUnderMeasuresAndNotesReadBack) {
    const std::string mid = folder.File("song.mid");
    const std::string mmm = folder.File("song.mmm");
    WriteBytes(mid, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(mid.c_str()));
    ECConductor* conductor = doc->GetSequence()->GetConductor();
    ECMeasure* second = conductor->GetMeasure(1, 2);
    ASSERT_NE(second, nullptr);
    // A note of another measure holds the syllable stored the older way.
    ECBase* note = conductor->GetMeasure(1, 1)->GetDescendant(ET_NOTE, -1);
    ASSERT_NE(note, nullptr);
    auto* sung = new ECLyric("lu");
    sung->SetTime(second->GetTime());
    sung->SetVoiceTrack(0, 1);
    auto* kept = new ECLyric("old");
    kept->SetTime(note->GetTime());
    kept->SetVoiceTrack(0, 1);
    // One command carries both additions: the syllable under the measure and the one under the
    // note.
    auto* add = new CCAdd(sung, second);
    ASSERT_NE(add->Add(kept, note, FCMidi::MidiNull()), nullptr);
    // Run at once, so the lyrics can be checked right after Apply returns 1.
    add->SetSynchronous(1);
    ASSERT_EQ(add->Apply(doc->GetBaseEvent()), 1);
    // "la" comes from the MIDI file and lands under a measure like "lu"; only "old" sits under a
    // note.
    const std::vector<std::pair<std::string, int>> lyrics = {
        {"la", ET_MEASURE}, {"lu", ET_MEASURE}, {"old", ET_NOTE}};
    ASSERT_EQ(Lyrics(doc->GetBaseEvent()), lyrics);

    prompts.Answer(IDYES);
    ASSERT_TRUE(doc->DoFileSave()) << prompts.GetLast().text;
    ASSERT_EQ(doc->GetPathName(), mmm);
    doc->OnCloseDocument();
    std::unique_ptr<MCOpusDoc> reopened = Open(mmm);
    // After a native round trip each syllable is back under the same kind of parent.
    EXPECT_EQ(Lyrics(reopened->GetBaseEvent()), lyrics);
    reopened->OnCloseDocument();
}

TEST_F(DocumentFileTest, AnsweringNoRewritesTheMidiFileAndCancelWritesNothing) {
    const std::string mid = folder.File("piece.mid");
    WriteBytes(mid, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(mid.c_str()));

    // Cancel fails the save and the MIDI file stays as written.
    prompts.Answer(IDCANCEL);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(ReadBytes(mid), SmallPiece());

    // No keeps the MIDI path and format and rewrites the file as MIDI.
    prompts.Answer(IDNO);
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetPathName(), mid);
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_MIDI_TYPE1);
    const Bytes written = ReadBytes(mid);
    // 14 bytes is the smallest MIDI header chunk: four of magic, four of length, six of data.
    ASSERT_GE(written.size(), 14u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{'M', 'T', 'h', 'd'}));
    EXPECT_EQ(IsStorageFile(mid), S_FALSE);   // a MIDI file still, not a compound file

    doc->OnCloseDocument();
    std::unique_ptr<MCOpusDoc> reopened = Open(mid);
    // The rewritten file reads back with all four notes.
    EXPECT_EQ(CountNotes(reopened->GetBaseEvent()), 4);
}

TEST_F(DocumentFileTest, AFolderWithADotAndANameWithoutOneKeepsThePath) {
    const std::string dotted = folder.File("v1.2");
    ASSERT_EQ(mkdir(dotted.c_str(), 0755), 0);
    const std::string path = dotted + "/song";
    WriteBytes(path, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    prompts.Answer(IDYES);
    ASSERT_TRUE(doc->DoFileSave());
    // The file's name has no extension to replace and the folder's dot is not taken for one, so
    // the native file takes the same path.
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(IsStorageFile(path), S_OK);
}

TEST_F(DocumentFileTest, OldStreamsLoadAsVersionZero) {
    // An empty tree (no times, which the old layout writes differently),
    // saved natively; then the same stream under the old magic.
    std::unique_ptr<MCOpusDoc> source = MakeDocument();
    // An empty tree given a sequence, marked native, and saved straight through OnSaveDocument
    // with no question.
    source->CreatePerformance(0);
    source->GetSequence()->Attach(source->GetBaseEvent());
    source->GetHeader()->SetFormat(DF_NATIVE);
    const std::string native = folder.File("new.mmm");
    ASSERT_TRUE(source->OnSaveDocument(native.c_str()));
    // "MMMF", version, the root's flags byte, its time (a mode byte, then
    // the float); the old layout has no version and no mode byte.
    Bytes old = Contents(native);
    // Fourteen bytes: four of magic, four of version, the flags byte, the mode byte and a
    // four-byte float.
    ASSERT_GE(old.size(), 14u);
    ASSERT_EQ(old[8] & ECBase::EF_PERSISTENT_DATA, 0) << "a tree without view data";
    ASSERT_EQ(old[9], 0) << "a time in quarter notes";
    // The mode byte goes first, while index 9 still points at it; erasing the version first would
    // move it to index 5.
    old.erase(old.begin() + 9);
    // Then the four version bytes, which puts the flags byte right after the magic.
    old.erase(old.begin() + 4, old.begin() + 8);
    // The old magic overwrites the first four bytes; copy_n leaves out the string's terminator.
    std::copy_n("OPUS", 4, old.begin());
    const std::string path = folder.File("old.mmm");
    WriteCompound(path, old);

    // The old stream reads as native, and after loading header and tree both report version 2.
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << prompts.GetLast().text;
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_NATIVE);
    EXPECT_EQ(doc->GetHeader()->GetVersion(), 2);
    EXPECT_EQ(doc->GetBaseEvent()->GetVersion(), 2);
}

// A compound file whose stream holds a MIDI file is read by that stream's contents, as type 1 with
// four notes.
TEST_F(DocumentFileTest, ACompoundFileHoldingAMidiFileLoadsAsMidi) {
    const std::string path = folder.File("wrapped.mmm");
    WriteCompound(path, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_MIDI_TYPE1);
    EXPECT_EQ(CountNotes(doc->GetBaseEvent()), 4);
}

// Text that is neither native nor MIDI gives one message, no tree and the file unchanged.
TEST_F(DocumentFileTest, UnknownFilesAreRefusedWithOneMessage) {
    const std::string path = folder.File("letter.txt");
    file_test::WriteText(path, "Dear friend, ...");
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().text, "The file cannot be opened by Staffwright.");
    EXPECT_EQ(doc->GetBaseEvent(), nullptr);
    EXPECT_EQ(file_test::ReadText(path), "Dear friend, ...");
}

// The message names the missing path in parentheses.
TEST_F(DocumentFileTest, AMissingFileIsReportedAsNotFoundByItsName) {
    const std::string path = folder.File("gone.mid");
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().text, "The file was not found. (" + path + ")");
}

// A track that opens on a data byte has lost its framing: everything after
// it would be read out of step. The file is refused as damaged, not opened
// as the empty piece it would read as.
TEST_F(DocumentFileTest, AMidiTrackOpeningOnADataByteIsRefused) {
    const std::string path = folder.File("out-of-step.mid");
    smf_support::Track track;
    track.Raw({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    const Bytes bytes = smf_support::File(0, 96).Add(track).GetBytes();
    WriteBytes(path, bytes);
    // Refused with the same message as an unknown file, with no tree and the file left as it was.
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().text, "The file cannot be opened by Staffwright.");
    EXPECT_EQ(doc->GetBaseEvent(), nullptr);
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(DocumentFileTest, EmptyFilesAndStreamsOpenAsAnEmptyPiece) {
    // A zero-byte file, and a compound file whose "Contents" is empty.
    const std::string empty = folder.File("empty.mmm");
    file_test::WriteText(empty, "");
    const std::string emptyStream = folder.File("empty-stream.mmm");
    WriteCompound(emptyStream, {});
    // Each opens with a root and a conductor and is taken as native.
    for (const std::string& path : {empty, emptyStream}) {
        std::unique_ptr<MCOpusDoc> opened = Open(path);
        ASSERT_NE(opened->GetBaseEvent(), nullptr) << path;
        EXPECT_NE(opened->GetSequence()->GetConductor(), nullptr) << path;
        EXPECT_EQ(opened->GetHeader()->GetFormat(), DF_NATIVE) << path;
    }
}

TEST_F(DocumentFileTest, AnInterruptedNativeSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = folder.File("keep.mmm");
    WriteBytes(folder.File("in.mid"), SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(folder.File("in.mid").c_str()));
    // Marked native so DoSave writes a compound file with no question.
    doc->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    const Bytes before = ReadBytes(path);

    // Cleared so the count below holds only what the failed save asks or reports.
    prompts.Clear();
    // The hook fails each write step with ENOSPC and lets the other steps through; the previous
    // hook is kept to put back.
    auto previous = SetStorageFaultHook([](StorageStep step, const std::string&) {
        return step == StorageStep::write ? ENOSPC : 0;
    });
    EXPECT_FALSE(doc->DoFileSave());
    // Restored right after the save, before any check, so later steps and tests write normally.
    SetStorageFaultHook(previous);
    // One prompt, the failure: a native document gets no question.
    EXPECT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(DocumentFileTest, AMidiWriterThatFailsKeepsTheOldFileAndSaysSo) {
    const std::string mid = folder.File("far.mid");
    WriteBytes(mid, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(mid.c_str()));
    // A note too far for a delta time of the file: the writer gives up.
    MCTime far(float(0x0FFFFFFF / MCTime::GlobalPPQ + 1000));
    doc->GetSequence()->GetMidiScoreMgr()->AddMidiEvent(far, MCVoiceTrack(0, 1), FCMidi(0x90 | (60 << 8) | (100 << 16)),
                                                        0, MCTime(1.0f));
    // Marked modified, to show that a failed save keeps the mark.
    doc->SetModifiedFlag();
    // No answers the native question, so the MIDI writer is used.
    prompts.Answer(IDNO);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(prompts.GetCount(), 2u);   // the question, then the failure
    EXPECT_EQ(ReadBytes(mid), SmallPiece());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentFileTest, AType2DocumentAnsweredNoIsRefusedBeforeTheFileIsTouched) {
    smf_support::Track pattern;
    pattern.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End();
    // A type 2 file: two copies of one pattern.
    const Bytes bytes = smf_support::File(2, 96).Add(pattern).Add(pattern).GetBytes();
    const std::string path = folder.File("patterns.mid");
    WriteBytes(path, bytes);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_MIDI_TYPE2);
    // No asks for a MIDI save, which a type 2 document is refused with its own message before the
    // file is touched.
    prompts.Answer(IDNO);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(prompts.GetLast().text, MCOpusDoc::kMidiType2NotSupported);
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(DocumentFileTest, AReadOnlyFileIsReadThroughACopyAndSavedUnderANewPath) {
    const std::string path = folder.File("locked.mid");
    WriteBytes(path, SmallPiece());
    // Writing the file is denied (as for a read-only file; the superuser
    // running the tests could write anything).
    auto previousFault = SetStorageFaultHook([&](StorageStep step, const std::string& file) {
        // Only the folder check on the test's folder fails, so the file itself reads normally.
        return step == StorageStep::checkFolder && file == folder.path ? EACCES : 0;
    });
    // Opened as read-only, the document reads through a temporary copy and records its path.
    const bool opened = doc->OnOpenDocument(path.c_str());
    // Put back before asserting, so a failed open does not leave the fault in place.
    SetStorageFaultHook(previousFault);
    ASSERT_TRUE(opened) << prompts.GetLast().text;
    const std::string copy = doc->GetTempCopyPath();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(CountNotes(doc->GetBaseEvent()), 4);

    const std::string chosen = folder.File("mine.mmm");
    std::string offered;
    // The dialog hook records the path it is offered, answers with the chosen one and returns 1,
    // as a confirmed dialog.
    auto previous = CDocument::SetSavePathHook([&](CDocument*, std::string& p, int) {
        offered = p;
        p = chosen;
        return 1;
    });
    doc->GetHeader()->SetFormat(DF_NATIVE);
    EXPECT_TRUE(doc->DoFileSave());
    CDocument::SetSavePathHook(previous);
    // Unable to write the original, the save asks for a path and offers the original one.
    EXPECT_EQ(offered, path);
    EXPECT_EQ(doc->GetPathName(), chosen);
    EXPECT_EQ(IsStorageFile(chosen), S_OK);
    EXPECT_EQ(ReadBytes(path), SmallPiece());
    // Saving under the new path deletes the temporary copy; the original MIDI file is left as it
    // was.
    EXPECT_FALSE(FileExists(copy));
}

TEST_F(DocumentFileTest, AReadOnlyNativeDocumentIsSavedAsElsewhereWithItsEdits) {
    // A native document with a stream of some other program's beside its own.
    const std::string locked = folder.File("locked");
    // One folder the fault hook makes read-only, and one to save into.
    const std::string out = folder.File("out");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const std::string path = locked + "/piece.mmm";
    WriteBytes(folder.File("in.mid"), SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(folder.File("in.mid").c_str()));
    doc->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->OnCloseDocument();
    {
        // Reopened as storage to add a stream of its own beside "Contents".
        std::unique_ptr<CRootStorage> root = CRootStorage::Open(path);
        CStreamFile extra;
        ASSERT_TRUE(extra.CreateStream(*root, "Extra"));
        extra.Write("kept", 4);
        extra.Close();
        // Committed so the stream is in the file before its bytes are taken.
        root->Commit();
    }
    const Bytes before = ReadBytes(path);

    // Its folder may not be written: the file opens read-only.
    auto previousFault = SetStorageFaultHook([&](StorageStep step, const std::string& file) {
        // Only the folder holding the piece is refused; the output folder stays writable.
        return step == StorageStep::checkFolder && file == locked ? EACCES : 0;
    });
    std::unique_ptr<MCOpusDoc> opened = Open(path);
    ASSERT_TRUE(opened->GetRootStorage()->IsReadOnly());
    AddNote(opened.get());

    const std::string chosen = out + "/copy.mmm";
    auto previousPath = CDocument::SetSavePathHook([&](CDocument*, std::string& p, int) {
        p = chosen;
        return 1;
    });
    // A null path makes DoSave ask for one, which the hook answers.
    const bool saved = opened->DoSave(nullptr);
    CDocument::SetSavePathHook(previousPath);
    SetStorageFaultHook(previousFault);
    ASSERT_TRUE(saved) << prompts.GetLast().text;
    EXPECT_EQ(opened->GetPathName(), chosen);
    // Saved elsewhere, the document's storage is writable again.
    EXPECT_FALSE(opened->GetRootStorage()->IsReadOnly());
    opened->OnCloseDocument();

    // The read-only file is byte-equal to before.
    EXPECT_EQ(ReadBytes(path), before);
    std::unique_ptr<MCOpusDoc> copy = Open(chosen);
    // The copy holds the edit, five notes, and the foreign stream.
    EXPECT_EQ(CountNotes(copy->GetBaseEvent()), 5);
    CStreamFile extra;
    ASSERT_TRUE(extra.OpenStream(*copy->GetRootStorage(), "Extra", CFile::modeRead));
    // Zeroed, so the four bytes read end in a terminator for the string comparison.
    char kept[8] = {};
    // Asked for eight bytes, the read returns the four there are.
    EXPECT_EQ(extra.Read(kept, sizeof kept), 4u);
    EXPECT_STREQ(kept, "kept");
}

TEST_F(DocumentFileTest, SavingAsMidiThroughALinkKeepsTheLinkAndTheFilesMode) {
    const std::string real = folder.File("real");
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    const std::string target = real + "/piece.mid";
    WriteBytes(target, SmallPiece());
    // A known mode, independent of the umask, for the check after the save.
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const std::string link = folder.File("piece.mid");
    // The document is opened through a symbolic link to the real file.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    ASSERT_TRUE(doc->OnOpenDocument(link.c_str()));
    AddNote(doc.get());
    prompts.Answer(IDNO);
    ASSERT_TRUE(doc->DoFileSave()) << prompts.GetLast().text;

    struct stat info {};
    // lstat looks at the link itself: still a link, still pointing at the same target.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), target);
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The target keeps its permission bits, and its bytes changed with the edit.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_NE(ReadBytes(target), SmallPiece());
    doc->OnCloseDocument();
    // The rewritten target reads with five notes; the temporary document goes at the end of the
    // statement.
    EXPECT_EQ(CountNotes(Open(target)->GetBaseEvent()), 5);
}

TEST_F(DocumentFileTest, ANativeSaveThatFailsKeepsFormatAndPathAndTheNextSaveAsksAgain) {
    const std::string mid = folder.File("piece.mid");
    const std::string mmm = folder.File("piece.mmm");
    WriteBytes(mid, SmallPiece());
    ASSERT_TRUE(doc->OnOpenDocument(mid.c_str()));

    // Writes fail with ENOSPC during this first save only.
    auto previous = SetStorageFaultHook([](StorageStep step, const std::string&) {
        return step == StorageStep::write ? ENOSPC : 0;
    });
    prompts.Answer(IDYES);
    const bool saved = doc->DoFileSave();
    SetStorageFaultHook(previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(prompts.GetCount(), 2u);   // the question, then the failure
    // The failed native save leaves format and path as they were and no file beside the MIDI one.
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_MIDI_TYPE1);
    EXPECT_EQ(doc->GetPathName(), mid);
    EXPECT_FALSE(FileExists(mmm));

    // Asked again, and saved natively beside the MIDI file, which stays.
    prompts.Answer(IDYES);
    // The format stayed MIDI, so the question comes again, and this time the save succeeds.
    ASSERT_TRUE(doc->DoFileSave());
    ASSERT_EQ(prompts.GetCount(), 3u);
    EXPECT_EQ(prompts.GetLast().text, LoadString(MCOpusDoc::IDS_SAVE_NATIVE_QUESTION));
    EXPECT_EQ(ReadBytes(mid), SmallPiece());
    EXPECT_EQ(IsStorageFile(mmm), S_OK);
    EXPECT_EQ(doc->GetPathName(), mmm);
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_NATIVE);
}

TEST_F(DocumentFileTest, AnotherDocumentInTheWayIsReplacedOnlyWhenTheUserAgrees) {
    const std::string other = "another piece";
    // Each case answers yes to the native question, then the replace question; after a no, the
    // save dialog returns its chosen path or cancels.
    const struct {
        const char* name;
        int answer;              // to the question whether to replace
        const char* chosen;      // the save dialog's path; null: cancelled
        const char* savedAs;     // the document's file afterwards; null: not saved
    } cases[] = {
        {"yes", IDYES, nullptr, "piece.mmm"},
        {"no, then a path", IDNO, "elsewhere.mmm", "elsewhere.mmm"},
        {"no, then cancel", IDNO, nullptr, nullptr},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, numbered by run, so one case's files cannot reach
        // another.
        const std::string dir = folder.File(std::to_string(run++));
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        const std::string mid = dir + "/piece.mid";
        const std::string mmm = dir + "/piece.mmm";
        WriteBytes(mid, SmallPiece());
        // Another file in the way, under the name the native save would take.
        file_test::WriteText(mmm, other);
        std::unique_ptr<MCOpusDoc> document = Open(mid);

        std::vector<std::string> offered;
        int offeredFormat = -1;
        // Records each offered path and the asking document's format at that moment; with no
        // chosen path it returns 0, a cancelled dialog.
        auto previous = CDocument::SetSavePathHook([&](CDocument* asking, std::string& p, int) {
            offered.push_back(p);
            offeredFormat = static_cast<MCOpusDoc*>(asking)->GetHeader()->GetFormat();
            if (!c.chosen)
                return 0;
            p = dir + "/" + c.chosen;
            return 1;
        });
        prompts.Clear();
        // The first answer goes to the native question, the second to the replace question.
        prompts.Answer({IDYES, c.answer});
        const bool saved = document->DoFileSave();
        CDocument::SetSavePathHook(previous);

        const std::vector<PromptRequest> asked = prompts.GetRequests();
        ASSERT_GE(asked.size(), 2u);
        // As Save As asks.
        EXPECT_EQ(asked[1].text, mmm + " already exists.\nDo you want to replace it?");
        // The low four bits of the flags are the button set: a yes/no question.
        EXPECT_EQ(asked[1].flags & 0xF, unsigned{MB_YESNO});
        // The save dialog comes only after a no, offered the native path that was in the way.
        EXPECT_EQ(offered, c.answer == IDNO ? std::vector<std::string>{mmm} : std::vector<std::string>{});
        if (c.answer == IDNO) {
            EXPECT_EQ(offeredFormat, DF_NATIVE) << "the dialog offers the type answered for";
        }
        // In none of the three cases is the MIDI file rewritten.
        EXPECT_EQ(ReadBytes(mid), SmallPiece());
        EXPECT_EQ(saved, c.savedAs != nullptr);
        // A saved document is native at its new path; an unsaved one keeps its MIDI path and
        // format.
        if (c.savedAs) {
            EXPECT_EQ(document->GetPathName(), dir + "/" + c.savedAs);
            EXPECT_EQ(document->GetHeader()->GetFormat(), DF_NATIVE);
            EXPECT_EQ(IsStorageFile(dir + "/" + c.savedAs), S_OK);
        } else {
            EXPECT_EQ(document->GetPathName(), mid);
            EXPECT_EQ(document->GetHeader()->GetFormat(), DF_MIDI_TYPE1);
        }
        // Unless it was replaced, the file in the way keeps its text.
        if (!c.savedAs || std::string(c.savedAs) != "piece.mmm") {
            EXPECT_EQ(file_test::ReadText(mmm), other);
        }
    }
}

// ---------------------------------------------------------------- damaged gains

// The small piece saved natively with the first staff's gain set to `gain`.
void SaveWithStaffGain(DocumentFileTest& test, const std::string& mmm, float gain) {
    // A MIDI file in the test's folder, opened through the fixture so open failures show the
    // prompt text.
    const std::string mid = test.folder.File("gain.mid");
    WriteBytes(mid, SmallPiece());
    std::unique_ptr<MCOpusDoc> source = test.Open(mid);
    // Track data of kind TT_STAFF for track 1, the first staff.
    auto* staff = dynamic_cast<DCsqStaff*>(DCsqTrack::GetTrackData(1u, TT_STAFF, source->GetSequence()));
    ASSERT_NE(staff, nullptr);
    staff->SetTrackGain(gain);
    source->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(source->OnSaveDocument(mmm.c_str()));
    source->OnCloseDocument();
}

// A damaged file's staff gain, far past any level or not a number at all,
// opens with the staff's volume within its range: the gain was converted to
// an integer before it was cut, which has no value for it.
TEST_F(DocumentFileTest, AStaffGainPastAnyLevelOpensWithTheVolumeInItsRange) {
    // Huge gains push the volume to the top of its range, 127; huge negative gains and NaN give 0.
    const struct {
        const char* name;
        float gain;
        int volume;   // at the staff's document volume, 100
    } cases[] = {
        {"huge", 1.3e38f, 127},
        {"huge and negative", -1.3e38f, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mmm = folder.File(std::string(c.name) + ".mmm");
        // The helper's fatal assertions end only the helper; ASSERT_NO_FATAL_FAILURE carries them
        // into the test.
        ASSERT_NO_FATAL_FAILURE(SaveWithStaffGain(*this, mmm, c.gain));
        std::unique_ptr<MCOpusDoc> reopened = Open(mmm);
        ASSERT_NE(reopened->GetBaseEvent(), nullptr);
        auto* staff = dynamic_cast<DCsqStaff*>(DCsqTrack::GetTrackData(1u, TT_STAFF, reopened->GetSequence()));
        ASSERT_NE(staff, nullptr);
        // The gain comes back as saved, NaN or not; only the performed volume is bounded.
        EXPECT_EQ(std::isnan(staff->GetTrackGain()), std::isnan(c.gain));
        EXPECT_EQ(staff->GetLastPerformedVolume(), c.volume);
        reopened->OnCloseDocument();
    }
}

// ---------------------------------------------------------------- the fuzz seeds

// Writes the seed corpus of the document fuzz target: the "Contents" of a
// native document, of an empty tree, and a MIDI file. Run on purpose:
//   interface_tests --gtest_also_run_disabled_tests --gtest_filter='DocumentFileTest.DISABLED_WriteFuzzCorpus'
TEST_F(DocumentFileTest, DISABLED_WriteFuzzCorpus) {
    // The corpus folder lies relative to the test data folder.
    const std::string corpus = std::string(STAFFWRIGHT_TEST_DATA) + "/../../fuzz/corpus/document";
    // Created if absent.
    std::filesystem::create_directories(corpus);
    WriteBytes(folder.File("piece.mid"), SmallPiece());
    // The small piece, saved natively so its stream can be taken.
    ASSERT_TRUE(doc->OnOpenDocument(folder.File("piece.mid").c_str()));
    doc->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(doc->OnSaveDocument(folder.File("piece.mmm").c_str()));
    WriteBytes(corpus + "/piece.contents", Contents(folder.File("piece.mmm")));

    std::unique_ptr<MCOpusDoc> empty = MakeDocument();
    // An empty tree saved natively as a second seed.
    empty->CreatePerformance(0);
    empty->GetSequence()->Attach(empty->GetBaseEvent());
    empty->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(empty->OnSaveDocument(folder.File("empty.mmm").c_str()));
    WriteBytes(corpus + "/empty-tree.contents", Contents(folder.File("empty.mmm")));
    // The MIDI file as it is, a third seed.
    WriteBytes(corpus + "/piece.mid", SmallPiece());
}

// Writes the seed of a damaged document whose first staff's gain is 1.3e38. Run on purpose:
//   interface_tests --gtest_also_run_disabled_tests --gtest_filter='DocumentFileTest.DISABLED_WriteHugeGainSeed'
TEST_F(DocumentFileTest, DISABLED_WriteHugeGainSeed) {
    // The same folder as the corpus writer above.
    const std::string corpus = std::string(STAFFWRIGHT_TEST_DATA) + "/../../fuzz/corpus/document";
    ASSERT_NO_FATAL_FAILURE(SaveWithStaffGain(*this, folder.File("huge.mmm"), 1.3e38f));
    // Only the "Contents" stream is kept as the seed.
    WriteBytes(corpus + "/huge-staff-gain.seed", Contents(folder.File("huge.mmm")));
}

}   // namespace
