// The clipboard formats: the description block's bytes (golden, with its
// item table's order), events and description carried through the
// clipboard and read back, frames with their objects under fresh item
// numbers, the answers to what is offered, and data from another process
// that is damaged, refused with nothing left behind.
//
// The GUI main's offscreen platform keeps a clipboard of its own within the
// process, so the round trips below go through the real clipboard; damaged
// data is handed over as a drop (a data object attached to toolkit data).
#include "interface/document/oledata.h"
#include "interface/document/embedding.h"
#include "interface/document/itemstorage.h"
#include "interface/document/oledatainfo.h"
#include "model/frame.h"
#include "model/markings.h"
#include "model/measurereach.h"
#include "model/appstates.h"
#include "model/eventtypes.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/textmarks.h"
#include "platform/core/archive.h"
#include "platform/ui/prompt_script.h"
#include "sequencer/performers.h"
#include "tests/interface/document/doc_support.h"
#include "tests/interface/document/embedding_support.h"
#include "tests/platform/file_support.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// An event that counts its instances, so that a test sees whether a failed
// read freed every event it made.
class ECClipProbe : public ECWithTime {
    // The macro here and the one after the static field register the class with the archive, so
    // that a read can create a probe from its class tag; the schema 1 given there is what the
    // "class of another schema" case contrasts with 7.
    DECLARE_SERIAL(ECClipProbe)
public:
    // Each probe made, including each one the archive makes while it reads, adds one, and the
    // destructor takes it off again, so a count back at zero means every probe made was freed.
    ECClipProbe() { ++s_live; }
    ~ECClipProbe() override { --s_live; }
    static int s_live;
};
// Starts at zero; the tests compare it with 0, or with 1 where a copy's source still holds its own
// probe.
int ECClipProbe::s_live = 0;
IMPLEMENT_SERIAL(ECClipProbe, ECWithTime, 1)

namespace {

using Bytes = std::vector<uint8_t>;

// `a` is taken by value, so the left operand is a copy that gets extended and returned; the cases
// below use this to splice a made-up header onto real record bytes.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Serializes any object into a memory file and hands back the bytes; the archive is closed before
// the file is detached, so whatever the archive still holds reaches the file first.
Bytes Store(CObject& object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// The class tag of a class met for the first time in an archive.
Bytes NewClassTag(const std::string& name, uint16_t schema) {
    // 0xFFFF marks a class not seen before, then the schema as 16 bits low byte first, then the
    // name's length as 16 bits whose high byte is always 0, then the name without terminator. For
    // ("ECClipProbe", 7) this gives FF FF 07 00 0B 00 and the 11 name bytes.
    Bytes tag = {0xFF, 0xFF, static_cast<uint8_t>(schema), static_cast<uint8_t>(schema >> 8),
                 static_cast<uint8_t>(name.size()), 0x00};
    for (char c : name)
        tag.push_back(static_cast<uint8_t>(c));
    return tag;
}

// Toolkit data offering `bytes` under a registered format, as another
// process's copy or drop would.
std::unique_ptr<QMimeData> Offer(const std::vector<std::pair<const char*, Bytes>>& formats) {
    // Each format name is registered and mapped to its mime type, the same lookup a reader makes
    // by that name, and the bytes are copied into a QByteArray, so the returned object holds its
    // own copies.
    auto data = std::make_unique<QMimeData>();
    for (const auto& [name, bytes] : formats) {
        const std::string mimeType = GetClipboardFormatMimeType(RegisterClipboardFormat(name));
        data->setData(QString::fromStdString(mimeType),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    return data;
}

// The text kind of a title.
constexpr unsigned char kTitle = 8;

// Builds the size type the description block stores, so expected values can be written inline.
COleDataInfo::FrameSize Frame(int cx, int cy) {
    return {cx, cy};
}

// ---- the description block -------------------------------------------------------

TEST(OleDataInfo, EmptyBlockIsTheEventTypeAndAZeroCount) {
    COleDataInfo info;
    // With nothing set, the block holds only the 32-bit event type, all ones, that is -1, and a
    // 16-bit item count of zero; no frame or tuplet section follows.
    EXPECT_EQ(Store(info), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(OleDataInfo, ItemsAreWrittenBucketByBucketMostRecentFirst) {
    COleDataInfo info;
    info.SetEventType(29);
    const uint8_t zero[] = {0xAA};
    const uint8_t later[] = {0x01, 0x02};
    const uint8_t negative[] = {0x7F};
    // Buckets: 0 and 272 go to bucket 0, 16 to bucket 1, -1 (0x0FFFFFFF) to 15.
    EXPECT_EQ(info.SetInfoItem(0, zero, 1), 1);
    EXPECT_EQ(info.SetInfoItem(16, nullptr, 0), 1);
    EXPECT_EQ(info.SetInfoItem(272, later, 2), 1);
    EXPECT_EQ(info.SetInfoItem(-1, negative, 1), 1);
    // Keys come out bucket by bucket, and within a bucket the key stored last comes first: 272 was
    // stored after 0 in the same bucket, so it leads.
    EXPECT_EQ(info.GetKeys(), (std::vector<int>{272, 0, 16, -1}));

    // Each item is written as a 32-bit key, a 32-bit size and then that many bytes, all low byte
    // first, after a 16-bit count. The empty item for 16 has size 0 and no data bytes, and -1 is
    // written FF FF FF FF.
    EXPECT_EQ(Store(info), (Bytes{
                               0x1D, 0x00, 0x00, 0x00,                          // event type 29
                               0x04, 0x00,                                      // four items
                               0x10, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // 272: 2 bytes
                               0x01, 0x02,                                      //
                               0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 0: 1 byte
                               0xAA,                                            //
                               0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 16: empty
                               0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,  // -1: 1 byte
                               0x7F,
                           }));
}

TEST(OleDataInfo, AKeyIsStoredOnceAndTheFirstItemStays) {
    COleDataInfo info;
    const char first[] = "first";
    const char second[] = "second";
    // The size 5 leaves the string's terminator out of the stored bytes.
    EXPECT_EQ(info.SetInfoItem(5, first, 5), 1);
    // A key already there is refused with 0 by both the raw-bytes and the owned-item overload, and
    // the first data stays.
    EXPECT_EQ(info.SetInfoItem(5, second, 6), 0);
    EXPECT_EQ(info.SetInfoItem(5, std::make_unique<COleInfoItem>(6, second)), 0);

    const void* data = nullptr;
    int size = 0;
    ASSERT_EQ(info.GetInfoItem(5, data, size), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)), "first");
    EXPECT_EQ(info.GetItemCount(), 1);
    // An absent key answers 0.
    EXPECT_EQ(info.GetInfoItem(6, data, size), 0);

    const COleInfoItem* item = nullptr;
    // The pointer overload gives the stored item itself, still of the first size, 5.
    ASSERT_EQ(info.GetInfoItem(5, item), 1);
    EXPECT_EQ(item->GetInfoSize(), 5);
}

TEST(OleDataInfo, ItemBytesFollowTheirSize) {
    const uint8_t bytes[] = {1, 2, 3};
    COleInfoItem item(3, bytes);
    // The copy holds bytes of its own, so resizing `item` afterwards leaves it at the three
    // original bytes.
    COleInfoItem copy(item);
    // Growing keeps the old bytes and pads the rest with zeros.
    item.SetInfoSize(5);
    EXPECT_EQ(Bytes(item.GetInfoData(), item.GetInfoData() + 5), (Bytes{1, 2, 3, 0, 0}));
    EXPECT_EQ(Bytes(copy.GetInfoData(), copy.GetInfoData() + 3), (Bytes{1, 2, 3}));   // its own copy
    // A negative size is taken as zero and leaves no data pointer, on resize and on construction
    // alike.
    item.SetInfoSize(-4);
    EXPECT_EQ(item.GetInfoSize(), 0);
    EXPECT_EQ(item.GetInfoData(), nullptr);
    EXPECT_EQ(COleInfoItem(-1, bytes).GetInfoSize(), 0);
}

TEST(OleDataInfo, FrameAndTupletFollowTheItemsOnlyWhenSet) {
    COleDataInfo info;
    // Both the frame and the tuplet are set here, so both sections follow the items.
    info.SetFrameInfo(Frame(1440, 720), {100, -50});
    info.SetTupletInfo(3, 2, 1);
    const Bytes bytes = Store(info);
    // The section starts with the four marker bytes 'F','T','I','1', then cx, cy, x, y and the
    // three tuplet values, each 32 bits low byte first: 1440 is A0 05 00 00, 720 is D0 02 00 00,
    // 100 is 64 00 00 00 and -50 is CE FF FF FF.
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,   // type, no items
                            'F', 'T', 'I', '1',                   //
                            0xA0, 0x05, 0x00, 0x00, 0xD0, 0x02, 0x00, 0x00,
                            0x64, 0x00, 0x00, 0x00, 0xCE, 0xFF, 0xFF, 0xFF,
                            0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));

    COleDataInfo read;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Reading the same bytes into a fresh block brings the frame size, frame point and tuplet
    // values back as they were set.
    read.Serialize(ar);
    COleDataInfo::FrameSize size;
    COleDataInfo::FramePoint point;
    read.GetFrameInfo(size, point);
    EXPECT_EQ(size, Frame(1440, 720));
    EXPECT_EQ(point, (COleDataInfo::FramePoint{100, -50}));
    int t1 = 0, t2 = 0, t3 = 0;
    read.GetTupletInfo(t1, t2, t3);
    EXPECT_EQ((std::vector<int>{t1, t2, t3}), (std::vector<int>{3, 2, 1}));
}

// Loading into a block that already holds data replaces its event type and the bytes of a key it
// already has, and keeps keys and values the data does not carry.
TEST(OleDataInfo, LoadingReplacesAKeyPresentInPlace) {
    COleDataInfo source;
    const uint8_t newer[] = {9, 9};
    source.SetInfoItem(7, newer, 2);
    source.SetEventType(11);

    COleDataInfo block;
    const uint8_t older[] = {1};
    block.SetInfoItem(7, older, 1);
    block.SetInfoItem(7 + 17 * 16, older, 1);   // same bucket, stored later: first in it
    // Frame and tuplet values not in the data stay as they were.
    block.SetTupletInfo(5, 4, 3);

    CMemFile file(Store(source));
    CArchive ar(&file, CArchive::load);
    block.Serialize(ar);
    // The event type comes from the data, 11, over the block's own.
    EXPECT_EQ(block.GetEventType(), 11);
    // Key 7 was replaced where it stood, behind 279, instead of being stored anew in front of it.
    EXPECT_EQ(block.GetKeys(), (std::vector<int>{7 + 17 * 16, 7}));
    const void* data = nullptr;
    int size = 0;
    ASSERT_EQ(block.GetInfoItem(7, data, size), 1);
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), (Bytes{9, 9}));
    int t1 = 0, t2 = 0, t3 = 0;
    block.GetTupletInfo(t1, t2, t3);
    EXPECT_EQ((std::vector<int>{t1, t2, t3}), (std::vector<int>{5, 4, 3}));
}

// ---- through the clipboard -------------------------------------------------------

class OleDataClipboard : public ::testing::Test, protected doc_support::DocumentParts {
protected:
    // The offscreen clipboard lives as long as the process, so it is cleared here to keep one
    // test's copy from being offered to the next.
    void SetUp() override {
        NewPiece();
        MCOpusDoc::SetActiveDoc(doc.get());
        QGuiApplication::clipboard()->clear();
    }

    // A note with its MIDI words, a text and a probe, at times out of order.
    void FillEvents(MCEventList& events) {
        auto* note = new ECNote(MCTime(2.5f), MCTime(0.75f));
        note->SetVoiceTrack(2, 3);
        // An ASSERT in a void helper returns only from the helper; the calling test goes on and
        // fails at its own checks.
        auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 1));
        ASSERT_NE(performer, nullptr);
        FCMidi on;
        // The three MIDI bytes are checked back one by one after the read.
        on.SetStatusByte(0x92);
        on.SetDataByte1(64);
        on.SetDataByte2(100);
        performer->SetNoteOnData(on);
        // The text holds bytes beyond ASCII, so the read shows multi-byte UTF-8 survives
        // unchanged.
        auto* text = new ECText(kTitle, "Largo \xC3\xA9t\xC3\xA9");
        const MCTime textTime(1.0f);
        text->SetTime(&textTime);
        text->SetVoiceTrack(0, 1);
        // UNSORTED keeps the order of adding, note at 2.5 before text at 1.0, and the read gives
        // the same order back, not order by time.
        events.AddEvent(note, UNSORTED);
        events.AddEvent(text, UNSORTED);
        events.AddEvent(new ECClipProbe, UNSORTED);
    }

    // Events and, when given, a description, put on the clipboard by a data source.
    void PutOnClipboard(const MCEventList* events, COleDataInfo* info) {
        // Description first, then events, then the copy; each step answers 1 on success.
        auto* source = new COleDataOut(doc.get());
        if (info) {
            ASSERT_EQ(source->SetInfo(info), 1);
        }
        if (events) {
            ASSERT_EQ(source->SetEvents(*events), 1);
        }
        ASSERT_EQ(source->SetClipboard(), 1);
    }
};

TEST_F(OleDataClipboard, EventsAndDescriptionComeBackAsTheyWent) {
    ECPerformance* performance = doc->GetBaseEvent();
    // The document's tree is of an older file version; clipboard data is
    // always of the current one and must be read so.
    performance->SetVersion(0);
    {
        MCEventList events;
        FillEvents(events);
        COleDataInfo info;
        info.SetEventType(-2);
        info.SetInfoItem(3, "abc", 3);
        PutOnClipboard(&events, &info);
    }
    EXPECT_EQ(ECClipProbe::s_live, 0);   // the clipboard keeps bytes, not events

    COleDataIn in(doc.get());
    // With the attach flag the reader looks at the clipboard and finds our data there.
    EXPECT_EQ(in.CheckForData(OLEDATA_ATTACH_CLIPBOARD), 1);
    MCEventList read;
    COleDataInfo info;
    ASSERT_EQ(in.GetOurData(&read, &info, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS | OLEDATA_INFO), 1);
    // The tree's older version is as it was after the read, though the data was read as the
    // current version.
    EXPECT_EQ(performance->GetVersion(), 0);

    ASSERT_EQ(read.GetCount(), 3);
    POSITION pos = read.GetHeadPosition();
    ECBase* note = read.GetNext(pos);
    ECBase* text = read.GetNext(pos);
    ECBase* probe = read.GetNext(pos);
    ASSERT_EQ(note->GetClassType(), ET_NOTE);
    EXPECT_EQ(note->GetTime()->GetSeconds(), 2.5f);
    EXPECT_EQ(note->GetDuration()->GetSeconds(), 0.75f);
    EXPECT_EQ(*note->GetVoiceTrack(), MCVoiceTrack(2, 3));
    // The note read back carries its sequencer data with the note-on bytes given before the copy.
    auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 0));
    ASSERT_NE(performer, nullptr);
    EXPECT_EQ(performer->GetNoteOnData().GetStatusByte(), 0x92);
    EXPECT_EQ(performer->GetNoteOnData().GetDataByte1(), 64);
    EXPECT_EQ(performer->GetNoteOnData().GetDataByte2(), 100);

    ASSERT_EQ(text->GetClassType(), ET_TEXT);
    EXPECT_EQ(static_cast<ECText*>(text)->GetText(), "Largo \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(static_cast<ECText*>(text)->GetTextType(), kTitle);
    EXPECT_EQ(text->GetTime()->GetSeconds(), 1.0f);
    EXPECT_EQ(*text->GetVoiceTrack(), MCVoiceTrack(0, 1));
    EXPECT_NE(dynamic_cast<ECClipProbe*>(probe), nullptr);
    // A note read from the clipboard hangs under no parent.
    EXPECT_TRUE(note->GetParents()->IsEmpty());

    EXPECT_EQ(info.GetEventType(), -2);
    const void* data = nullptr;
    int size = 0;
    ASSERT_EQ(info.GetInfoItem(3, data, size), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)), "abc");
}

TEST_F(OleDataClipboard, OnlyTheMusicFormatOffered) {
    MCEventList events;
    FillEvents(events);
    PutOnClipboard(&events, nullptr);

    COleDataIn in(doc.get());
    const struct {
        int flags;
        int expected;
    } cases[] = {
        {OLEDATA_INFO, 0},
        {OLEDATA_EVENTS, 1},
        {0, 1},                              // none asked: the music format
        {OLEDATA_EVENTS | OLEDATA_INFO, 1},  // the events are asked first
        {OLEDATA_OLEOBJECT, 0},              // no embedded objects here
    };
    // On a failure the flags of that case are printed.
    for (const auto& c : cases)
        EXPECT_EQ(in.CheckForData(OLEDATA_ATTACH_CLIPBOARD | c.flags), c.expected) << c.flags;
    // Without attaching, nothing is attached: nothing is offered.
    EXPECT_EQ(in.CheckForData(OLEDATA_EVENTS), 0);
}

TEST_F(OleDataClipboard, AFailedDescriptionReadMakesTheResultZeroThoughTheEventsCame) {
    MCEventList events;
    FillEvents(events);
    PutOnClipboard(&events, nullptr);   // no description at all

    COleDataIn in(doc.get());
    MCEventList read;
    COleDataInfo info;
    info.SetEventType(41);
    // No description format is on the clipboard, so the result is 0; the events are still
    // appended, three of them, and the block keeps its event type 41.
    EXPECT_EQ(in.GetOurData(&read, &info, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS | OLEDATA_INFO), 0);
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_EQ(info.GetEventType(), 41);   // untouched
    // A second read appends to the list instead of replacing it: 3 + 3 = 6.
    EXPECT_EQ(in.GetOurData(&read, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS), 1);
    EXPECT_EQ(read.GetCount(), 6);

    // A description that is there but damaged reads as failed as well.
    COleDataInfo full;
    full.SetInfoItem(1, "xyz", 3);
    Bytes damaged = Store(full);
    // Dropping the last byte cuts the item's data short by one.
    damaged.pop_back();
    CMemFile file;
    {
        // The archive is closed by going out of scope before the file is detached below.
        CArchive ar(&file, CArchive::store);
        events.Serialize(ar);
    }
    // The events are whole and the description is damaged, both offered in one drop.
    auto dropped = Offer({{CF_MUSICFORMAT_NAME, file.Detach()}, {CF_OBJECTINFO_NAME, damaged}});
    // Attaching this toolkit data makes it what the reader looks at, in place of the clipboard.
    in.GetDataObject().Attach(dropped.get());
    MCEventList dropRead;
    EXPECT_EQ(in.GetOurData(&dropRead, &info, OLEDATA_EVENTS | OLEDATA_INFO), 0);
    EXPECT_EQ(dropRead.GetCount(), 3);
    // `info` held no items before, so a count of 0 shows nothing of the damaged item was kept.
    EXPECT_EQ(info.GetItemCount(), 0);
}

TEST_F(OleDataClipboard, NothingToWriteIsRefused) {
    COleDataOut out(doc.get());
    // A null description and an empty event list are each refused with 0.
    EXPECT_EQ(out.SetInfo(nullptr), 0);
    EXPECT_EQ(out.SetEvents(MCEventList()), 0);
    SCSelection selection(STATE_SELECTION_REPLACE);
    COleDataInfo info;
    // The empty selection still lets the description be cached under its format, while no music
    // format is cached.
    EXPECT_EQ(out.SetFromSelection(selection, &info), 0);   // the description went, the events did not
    EXPECT_NE(out.GetCachedData(out.GetInfoFormat()), nullptr);
    EXPECT_EQ(out.GetCachedData(out.GetMusicFormat()), nullptr);
}

TEST_F(OleDataClipboard, ASelectionIsCopiedWithItsDescription) {
    MCEventList events;
    FillEvents(events);
    SCSelection selection(STATE_SELECTION_REPLACE, &events);
    COleDataInfo info;
    // The selection gives the event type; the read below shows it is -2 for these events.
    info.SetEventType(selection.GetEventType());
    auto* out = new COleDataOut(doc.get());
    ASSERT_EQ(out->SetFromSelection(selection, &info), 1);
    // The source keeps the very block given, not a copy, so `info` has to stay alive until the
    // copy is made.
    EXPECT_EQ(out->GetInfo(), &info);
    EXPECT_EQ(out->GetEvents()->GetCount(), 3);
    ASSERT_EQ(out->SetClipboard(), 1);

    COleDataIn in(doc.get());
    MCEventList read;
    COleDataInfo readInfo;
    EXPECT_EQ(in.GetOurData(&read, &readInfo, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS | OLEDATA_INFO), 1);
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_EQ(readInfo.GetEventType(), -2);
}

// ---- damaged data from another process -------------------------------------------

// `count` probes, as another instance would have written them.
Bytes Probes(int count) {
    // The list frees its probes when it goes, so only the bytes remain and the live count is
    // unchanged.
    MCEventList events;
    for (int i = 0; i < count; ++i)
        events.AddEvent(new ECClipProbe, UNSORTED);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    events.Serialize(ar);
    ar.Close();
    return file.Detach();
}

TEST_F(OleDataClipboard, DamagedEventDataIsRefusedAndLeavesNothingBehind) {
    const Bytes whole = Probes(2);
    // After the count: the first probe's class tag and record, then a back
    // reference to its class and the second record.
    const Bytes afterCount(whole.begin() + 2, whole.end());

    // Count cases: 05 00 claims five events where two follow. FF FF escapes the 16-bit count to a
    // 32-bit one, here 0x7FFFFFFF. The class cases name an unknown class, a serializable class
    // that is no event, and the probe under schema 7. 09 00 refers to a class no tag has defined.
    // Cut cases then take every prefix from the empty one up to all but the last byte.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"count beyond the events", Bytes{0x05, 0x00} + afterCount},
        {"count beyond the bytes", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F} + afterCount},
        {"unknown class", Bytes{0x01, 0x00} + NewClassTag("ECNoSuchEvent", 1) + Bytes(8, 0)},
        {"class that is not an event", Bytes{0x01, 0x00} + NewClassTag("COleDataInfo", 1) + Bytes(6, 0)},
        {"index never seen", Bytes{0x01, 0x00, 0x09, 0x00}},
        {"class of another schema", Bytes{0x01, 0x00} + NewClassTag("ECClipProbe", 7) + Bytes(16, 0)},
    };
    // Every cut, the second event's last byte among them.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});

    // The list starts with one note, so a count still at 1 after each case shows a refused read
    // appended nothing.
    COleDataIn in(doc.get());
    MCEventList read;
    read.AddEvent(new ECNote, UNSORTED);
    for (const auto& [what, bytes] : cases) {
        auto dropped = Offer({{CF_MUSICFORMAT_NAME, bytes}});
        in.GetDataObject().Attach(dropped.get());
        // Each case is a fresh drop attached in place of the last one.
        EXPECT_EQ(in.GetOurData(&read, nullptr, OLEDATA_EVENTS), 0) << what;
        EXPECT_EQ(read.GetCount(), 1) << what;
        // Probes the archive made before it met the damage were freed again.
        EXPECT_EQ(ECClipProbe::s_live, 0) << what;
    }

    // The whole data, and one probe alone, read.
    for (const Bytes& good : {whole, Probes(1)}) {
        auto dropped = Offer({{CF_MUSICFORMAT_NAME, good}});
        in.GetDataObject().Attach(dropped.get());
        EXPECT_EQ(in.GetOurData(&read, nullptr, OLEDATA_EVENTS), 1);
    }
    // One note plus the two probes of the whole data plus the single probe: 1 + 2 + 1 = 4.
    EXPECT_EQ(read.GetCount(), 4);
    // Clearing the list frees the probes read, bringing the live count back to zero.
    read.RemoveAll();
    EXPECT_EQ(ECClipProbe::s_live, 0);
}

TEST_F(OleDataClipboard, DamagedDescriptionIsRefusedAndLeavesTheBlockAsItWas) {
    COleDataInfo full;
    full.SetEventType(29);
    full.SetInfoItem(1, "abcd", 4);
    full.SetInfoItem(2, "ef", 2);
    const Bytes whole = Store(full);

    // The first case claims three items where two follow. The second escapes the count to 32 bits,
    // 00 00 01 00, that is 65536 items with two bytes behind. The third gives key 1 a size of FF
    // FF FF FF, that is -1. The fourth claims 0x40000000 bytes where one follows.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"count beyond the bytes", Bytes{0x1D, 0, 0, 0, 0x03, 0x00} + Bytes(whole.begin() + 6, whole.end())},
        {"32-bit count beyond the bytes", Bytes{0x1D, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {"negative size", Bytes{0x1D, 0, 0, 0, 0x01, 0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"size beyond the bytes", Bytes{0x1D, 0, 0, 0, 0x01, 0x00, 0x01, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 'a'}},
    };
    // Every prefix from the empty data up to all but the last byte is another case.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});

    COleDataIn in(doc.get());
    COleDataInfo block;
    // The block holds type 5 and key 9 before any read, and every refusal must leave exactly that.
    block.SetEventType(5);
    block.SetInfoItem(9, "z", 1);
    for (const auto& [what, bytes] : cases) {
        auto dropped = Offer({{CF_OBJECTINFO_NAME, bytes}});
        in.GetDataObject().Attach(dropped.get());
        EXPECT_EQ(in.GetOurData(nullptr, &block, OLEDATA_INFO), 0) << what;
        EXPECT_EQ(block.GetEventType(), 5) << what;
        EXPECT_EQ(block.GetKeys(), std::vector<int>{9}) << what;
    }

    auto dropped = Offer({{CF_OBJECTINFO_NAME, whole}});
    in.GetDataObject().Attach(dropped.get());
    EXPECT_EQ(in.GetOurData(nullptr, &block, OLEDATA_INFO), 1);
    EXPECT_EQ(block.GetEventType(), 29);
    // The good read keeps key 9 and adds keys 1 and 2: three items, with type 29 from the data.
    EXPECT_EQ(block.GetItemCount(), 3);
}

// ---- the times of copied notes ---------------------------------------------------

MCTime InMode(float value, int mode) {
    // Gives a float time in the form `mode`, such as seconds for TM_REAL or play-clock time for
    // TM_PLAY.
    MCTime time(value);
    time.SetMode(mode);
    return time;
}

// A time as bar, pulse and tick at `ppq` ticks a quarter, stored in its own form, not as a float.
MCTime BarPulseTick(int bar, int pulse, int tick, int ppq) {
    return MCTime(bar, pulse, tick, ppq);
}

// A copied note, grace note or mark whose start or length no piece can hold
// (no finite number, negative, past the longest paste in the form the time
// is stored in, ending past it, a form the program does not know) is
// refused as damaged data is: the read fails, adds nothing, and the
// clipboard still offers its data. The null time is no time of its own,
// read as it is. A length too short for any reader to
// tell from none comes as none, in its own float form (no bar, pulse or
// tick as no quarters); every time a piece can hold comes as it went.
TEST_F(OleDataClipboard, AnElementWhoseStartOrLengthNoPieceHoldsIsRefused) {
    constexpr float kLongest = kLongestPaste;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    enum Kind { NOTE, GRACE, PEDAL };
    // Each case copies one element to the real clipboard and reads it back into a list already
    // holding one note.
    const struct {
        const char* what;
        MCTime start;
        MCTime length;
        bool read;
        float readLength;   // the float read back, where read
        // Cases that give no kind are notes.
        Kind kind = NOTE;
        int readMode = -1;   // the length's form read back, where not as written
    } cases[] = {
        {"a quarter", MCTime(4.0f), MCTime(1.0f), true, 1.0f},
        {"the longest paste", MCTime(0.0f), MCTime(kLongest), true, kLongest},
        {"a quarter ending at the longest paste", MCTime(kLongest - 1), MCTime(1.0f), true, 1.0f},
        {"a tick at the finest division", MCTime(4.0f), MCTime(1.0f / 32767), true, 1.0f / 32767},
        {"two seconds", MCTime(4.0f), InMode(2.0f, TM_REAL), true, 2.0f},
        {"on the play clock", InMode(3.0f, TM_PLAY), InMode(0.5f, TM_PLAY), true, 0.5f},
        {"a bar, two pulses and a half", MCTime(4.0f), BarPulseTick(1, 2, 240, 480), true, 0.0f},
        {"no length", MCTime(4.0f), MCTime(0.0f), true, 0.0f},
        {"10^-30 quarters", MCTime(4.0f), MCTime(1.0e-30f), true, 0.0f},
        {"10^-30 seconds", MCTime(4.0f), InMode(1.0e-30f, TM_REAL), true, 0.0f},
        {"no bar, pulse or tick", MCTime(4.0f), BarPulseTick(0, 0, 0, 480), true, 0.0f, NOTE, TM_NORMAL},
        {"a grace note of no length", MCTime(4.0f), MCTime(0.0f), true, 0.0f, GRACE},
        {"a grace note 10^-30 quarters long", MCTime(4.0f), MCTime(1.0e-30f), true, 0.0f, GRACE},
        {"a grace note 10^-44 quarters long", MCTime(4.0f), MCTime(1.0e-44f), true, 0.0f, GRACE},
        {"a grace note 10^-30 seconds long", MCTime(4.0f), InMode(1.0e-30f, TM_REAL), true, 0.0f, GRACE},
        {"a pedal 10^-30 quarters long", MCTime(4.0f), MCTime(1.0e-30f), true, 0.0f, PEDAL},
        {"a pedal over a bar", MCTime(4.0f), MCTime(4.0f), true, 4.0f, PEDAL},
        {"no time of its own (the null time)", MCTime::TimeNull(), MCTime(1.0f), true, 1.0f},

        {"a quarter less than none", MCTime(4.0f), MCTime(-1.0f), false, 0},
        {"a grace note a quarter less than none", MCTime(4.0f), MCTime(-1.0f), false, 0, GRACE},
        {"no number", MCTime(4.0f), MCTime(nan), false, 0},
        {"no end", MCTime(4.0f), MCTime(inf), false, 0},
        {"past the longest paste", MCTime(4.0f), MCTime(kLongest + 0.5f), false, 0},
        {"ending a tick past the longest paste", MCTime(kLongest - 1), MCTime(1.0f + 1.0f / 256), false, 0},
        {"a second less than none", MCTime(4.0f), InMode(-1.0f, TM_REAL), false, 0},
        {"10^7 seconds", MCTime(4.0f), InMode(1.0e7f, TM_REAL), false, 0},
        {"no form the program knows", MCTime(4.0f), InMode(1.0f, 2), false, 0},
        {"2^31 - 1 ticks", MCTime(4.0f), BarPulseTick(0, 0, 2147483647, 480), false, 0},
        {"2^31 - 1 bars", MCTime(4.0f), BarPulseTick(2147483647, 0, 0, 480), false, 0},
        {"no ticks to a pulse", MCTime(4.0f), BarPulseTick(1, 0, 0, 0), false, 0},
        {"a bar less than none", MCTime(4.0f), BarPulseTick(-1, 0, 0, 480), false, 0},
        {"more pulses than a bar holds", MCTime(4.0f), BarPulseTick(0, 300, 0, 480), false, 0},
        {"a start before the piece", MCTime(-0.5f), MCTime(1.0f), false, 0},
        {"a start that is no number", MCTime(nan), MCTime(1.0f), false, 0},
        {"a start past the longest paste", MCTime(kLongest * 2), MCTime(1.0f), false, 0},
        {"a grace note starting past the longest paste", MCTime(kLongest * 2), MCTime(0.0f), false, 0, GRACE},
        {"a start with no ticks to a pulse", BarPulseTick(2, 0, 0, 0), MCTime(1.0f), false, 0},
        {"a pedal of no number's length", MCTime(4.0f), MCTime(nan), false, 0, PEDAL},
        {"a pedal 4 quarters less than none", MCTime(4.0f), MCTime(-4.0f), false, 0, PEDAL},
        {"a pedal starting 100 quarters before the piece", MCTime(-100.0f), MCTime(4.0f), false, 0, PEDAL},
        {"a pedal starting at no number", MCTime(nan), MCTime(4.0f), false, 0, PEDAL},
        {"a pedal starting at 10^9 quarters", MCTime(1.0e9f), MCTime(4.0f), false, 0, PEDAL},
    };
    COleDataIn in(doc.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            MCEventList copied;
            // A pedal's constructor takes no start, so the start is set by SetTime below for every
            // kind alike.
            ECBase* element = c.kind == GRACE   ? new ECGraceNote(c.start, c.length)
                              : c.kind == PEDAL ? static_cast<ECBase*>(new ECPedal(0, c.length))
                                                : new ECNote(c.start, c.length);
            element->SetTime(&c.start);
            copied.AddEvent(element, UNSORTED);
            // The copied list goes out of scope before the read, so only the clipboard's bytes can
            // supply the element.
            PutOnClipboard(&copied, nullptr);
        }
        MCEventList read;
        read.AddEvent(new ECNote, UNSORTED);
        EXPECT_EQ(in.GetOurData(&read, nullptr, OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS), c.read ? 1 : 0);
        // A refusal must not clear the clipboard: the same data is still offered after every case.
        EXPECT_EQ(in.CheckForData(OLEDATA_ATTACH_CLIPBOARD | OLEDATA_EVENTS), 1) << "the data stays offered";
        EXPECT_EQ(read.GetCount(), c.read ? 2 : 1) << "nothing added when refused";
        // Refused cases have nothing more to check, and a wrong count, already reported, would
        // make the tail some other element.
        if (!c.read || read.GetCount() != 2)
            continue;
        ECBase* element = read.GetTail();
        EXPECT_EQ(element->GetClassType(), c.kind == GRACE ? ET_GRACENOTE : c.kind == PEDAL ? ET_PEDAL : ET_NOTE);
        EXPECT_EQ(*element->GetTime(), c.start);
        // Where readMode is -1 the form read back has to be the length's own form.
        EXPECT_EQ(element->GetDuration()->GetMode(), c.readMode >= 0 ? c.readMode : c.length.GetMode());
        // A bar, pulse and tick length is compared as a whole time; any other form is compared by
        // its float, exactly.
        if (element->GetDuration()->GetMode() == TM_BPT)
            EXPECT_EQ(*element->GetDuration(), c.length);
        else
            EXPECT_EQ(element->GetDuration()->GetSeconds(), c.readLength);
    }
}

// ---- frames and their objects ---------------------------------------------------

class OleDataFrames : public OleDataClipboard {
protected:
    file_test::TempFolder folder;
    CPromptScript prompts;
    // Members start in the order they are declared, so `prompts` exists before it is installed
    // here; the destructor puts the previous handler back.
    CPromptHandler* previousPrompts = SetPromptHandler(&prompts);
    const Bytes png = embedding_test::Png(40, 20, 0);
    CScoreCntrItem* original = nullptr;

    // The document is set to the native format, and the first frame's item is filled from a PNG
    // file written into the temporary folder; `original` stays that item.
    void SetUp() override {
        OleDataClipboard::SetUp();
        doc->GetHeader()->SetFormat(DF_NATIVE);
        original = AddFrame(*doc);
        const std::string file = folder.File("picture.png");
        file_test::WriteText(file, std::string(png.begin(), png.end()));
        ASSERT_EQ(CreateItemFromFile(*original, file, 0), 1);
    }
    ~OleDataFrames() override { SetPromptHandler(previousPrompts); }

    // A frame under the document's performance holding a new item.
    static CScoreCntrItem* AddFrame(MCOpusDoc& document) {
        // The item takes its number from the document the frame is added to, so each call in one
        // document takes another number.
        auto* frame = new ECFrame(0);
        auto* item = new CScoreCntrItem;
        item->SetItemNumber(document.GetNewItemNumber());
        frame->SetClientItem(item);
        document.GetBaseEvent()->AddChild(frame, SORTED);
        return item;
    }

    // The original frame and a probe, as a copy's source offers them.
    std::unique_ptr<COleDataOut> Copy() {
        // The source offers the document's own frame and a probe. The probe lives as long as the
        // source: with the source alive the live count is 1, after it is reset it is 0.
        auto source = std::make_unique<COleDataOut>(doc.get());
        MCEventList events;
        events.AddEvent(original->GetECFrame(), UNSORTED);
        events.AddEvent(new ECClipProbe, UNSORTED);
        EXPECT_EQ(source->SetEvents(events), 1);
        return source;
    }

    // The frame read into `document`'s reader from what `source` offers.
    static ECFrame* ReadFrame(MCOpusDoc& document, QMimeData& data, MCEventList& read) {
        // The reader is attached to the given data, not to the clipboard. The first frame among
        // the events read is returned; a failed read or a read without frames gives null.
        COleDataIn in(&document);
        in.GetDataObject().Attach(&data);
        if (!in.GetOurData(&read, nullptr, OLEDATA_EVENTS))
            return nullptr;
        for (POSITION pos = read.GetHeadPosition(); pos;)
            if (auto* frame = dynamic_cast<ECFrame*>(read.GetNext(pos)))
                return frame;
        return nullptr;
    }

    static std::unique_ptr<QMimeData> Offered(COleDataOut& source, std::vector<const char*> names) {
        // The bytes are the ones the source cached under each named format; a name the source did
        // not cache is reported and left out of the offer.
        std::vector<std::pair<const char*, Bytes>> formats;
        for (const char* name : names) {
            const Bytes* bytes = source.GetCachedData(RegisterClipboardFormat(name));
            EXPECT_NE(bytes, nullptr) << name;
            if (bytes)
                formats.push_back({name, *bytes});
        }
        return Offer(formats);
    }

    // The objects of the document's items, saved and read back from a copy
    // of the file (the saved document keeps its own open), in order.
    std::vector<Bytes> SavedObjects(MCOpusDoc& document, const std::string& name) {
        // Saving to one path and opening a copy of that file gives an independent document to read
        // the items from. The objects are sorted before they are returned, so item order does not
        // count.
        const std::string path = folder.File(name);
        EXPECT_TRUE(document.OnSaveDocument(path.c_str())) << prompts.GetLast().text;
        const std::string copy = folder.File("copy-" + name);
        std::filesystem::copy_file(path, copy);
        std::unique_ptr<MCOpusDoc> reopened = MakeDocument();
        EXPECT_TRUE(reopened->OnOpenDocument(copy.c_str())) << prompts.GetLast().text;
        std::vector<Bytes> objects;
        for (CScoreCntrItem* item : CollectItems(reopened->GetBaseEvent()))
            objects.push_back(item->GetData());
        reopened->OnCloseDocument();
        std::sort(objects.begin(), objects.end());
        return objects;
    }
};

TEST_F(OleDataFrames, AFramePastedInItsDocumentKeepsItsObjectUnderAFreshNumber) {
    std::unique_ptr<COleDataOut> source = Copy();
    auto data = Offered(*source, {CF_MUSICFORMAT_NAME, CF_OBJECTDATA_NAME});
    MCEventList read;
    ECFrame* frame = ReadFrame(*doc, *data, read);
    ASSERT_NE(frame, nullptr);
    CScoreCntrItem* copy = frame->GetClientItem();
    ASSERT_NE(copy, nullptr);
    // The pasted item brings the PNG bytes, type and file name with it and is not linked.
    EXPECT_EQ(copy->GetData(), png);
    EXPECT_EQ(copy->GetMimeType(), "image/png");
    EXPECT_EQ(copy->GetFileName(), "picture.png");
    EXPECT_FALSE(copy->IsLinked());
    // The copy gets a fresh, nonzero number, not the original's.
    EXPECT_NE(copy->GetItemNumber(), original->GetItemNumber());
    EXPECT_NE(copy->GetItemNumber(), 0u);

    doc->GetBaseEvent()->AddChild(frame, SORTED);
    // With the copy added, the saved file holds two objects, each the PNG.
    EXPECT_EQ(SavedObjects(*doc, "one.mmm"), (std::vector<Bytes>{png, png}));
    // The list is cleared before the source goes, and after both the live count is zero.
    read.RemoveAll();
    source.reset();
    EXPECT_EQ(ECClipProbe::s_live, 0);
}

TEST_F(OleDataFrames, AFramePastedInAnotherDocumentKeepsItsObject) {
    std::unique_ptr<COleDataOut> source = Copy();
    auto data = Offered(*source, {CF_MUSICFORMAT_NAME, CF_OBJECTDATA_NAME});
    std::unique_ptr<MCOpusDoc> other = MakeDocument();
    other->OnNewDocument();
    other->GetHeader()->SetFormat(DF_NATIVE);
    // The frame added here holds an item with no object, and the saved file later holds its empty
    // bytes beside the pasted PNG.
    AddFrame(*other);   // holds the number the original has in its own document
    // The other document is made active while it reads, and the fixture's document is made active
    // again at the end.
    MCOpusDoc::SetActiveDoc(other.get());
    {
        MCEventList read;
        ECFrame* frame = ReadFrame(*other, *data, read);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetClientItem()->GetData(), png);
        EXPECT_EQ(frame->GetClientItem()->GetFileName(), "picture.png");
        EXPECT_NE(frame->GetClientItem()->GetItemNumber(), original->GetItemNumber());
        other->GetBaseEvent()->AddChild(frame, SORTED);
    }
    // Sorted, the empty object comes before the PNG.
    EXPECT_EQ(SavedObjects(*other, "other.mmm"), (std::vector<Bytes>{Bytes{}, png}));
    other->OnCloseDocument();
    MCOpusDoc::SetActiveDoc(doc.get());
}

TEST_F(OleDataFrames, WithoutTheObjectFormatAFrameComesAsBeforeUnderAFreshNumber) {
    std::unique_ptr<COleDataOut> source = Copy();
    auto data = Offered(*source, {CF_MUSICFORMAT_NAME});
    MCEventList read;
    ECFrame* frame = ReadFrame(*doc, *data, read);
    ASSERT_NE(frame, nullptr);
    // Without the object format the frame's item comes without data, yet under a fresh number.
    EXPECT_TRUE(frame->GetClientItem()->GetData().empty());
    EXPECT_NE(frame->GetClientItem()->GetItemNumber(), original->GetItemNumber());
    // The frame and the probe both come.
    EXPECT_EQ(read.GetCount(), 2);
}

TEST_F(OleDataFrames, DamagedObjectDataIsRefusedAndLeavesNothingBehind) {
    std::unique_ptr<COleDataOut> source = Copy();
    const Bytes music = *source->GetCachedData(source->GetMusicFormat());
    // The music bytes stay whole in every case; only the object bytes are damaged.
    const Bytes whole = *source->GetCachedData(RegisterClipboardFormat(CF_OBJECTDATA_NAME));
    const uint32_t number = original->GetItemNumber();
    const Bytes numberBytes = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                               static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
    // 02 00 claims two objects where one follows; the second case gives the original's number and
    // then a size far beyond the single byte behind it.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"count beyond the objects", Bytes{0x02, 0x00} + Bytes(whole.begin() + 2, whole.end())},
        {"size beyond the bytes", Bytes{0x01, 0x00} + numberBytes + Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
    };
    // The first 40 cuts go byte by byte through the leading fields, then every 97th byte through
    // the rest, keeping the number of cases small.
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 40 ? 1 : 97))
        cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});

    MCEventList read;
    read.AddEvent(new ECNote, UNSORTED);
    for (const auto& [what, bytes] : cases) {
        auto dropped = Offer({{CF_MUSICFORMAT_NAME, music}, {CF_OBJECTDATA_NAME, bytes}});
        // A fresh reader per case.
        COleDataIn in(doc.get());
        in.GetDataObject().Attach(dropped.get());
        // A read with damaged object data is refused as a whole, though the music bytes alone
        // would read.
        EXPECT_EQ(in.GetOurData(&read, nullptr, OLEDATA_EVENTS), 0) << what;
        EXPECT_EQ(read.GetCount(), 1) << what;
        // Probes made by the refused reads were freed again.
        EXPECT_EQ(ECClipProbe::s_live, 1) << what;   // the source's own
    }
    // The refused reads leave the original item's object as it was.
    EXPECT_EQ(original->GetData(), png);
}

}  // namespace
