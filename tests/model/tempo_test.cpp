// Tempos: the thirty types with their names, preset tempi, durations and
// relative kinds; tempo in a beat, rate and speed; the refusal of a tempo of
// 0; text, copying and comparison; mirrors; and the archive form.
#include "model/tempo.h"

#include "conductorevent_test.h"
#include "model/eventtypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace conductortest;

namespace {

// Checks that the four values of a tempo agree, taking the quarters per minute from
// GetTempo(1.0f). The rate is quarters per second and the speed is seconds per quarter, so 120
// gives a rate of 2 and a speed of 0.5.
void ExpectTempo(const ECTempo& tempo, float quartersPerMinute, float beat) {
    EXPECT_FLOAT_EQ(tempo.GetTempo(1.0f), quartersPerMinute);
    EXPECT_FLOAT_EQ(tempo.GetRate(), quartersPerMinute / 60.0f);
    EXPECT_FLOAT_EQ(tempo.GetSpeed(), 60.0f / quartersPerMinute);
    EXPECT_FLOAT_EQ(tempo.GetBeat(), beat);
}

}  // namespace

// A default tempo is type 1, with 60 quarters a minute in a beat of one quarter, and has no
// duration, text or relative kind.
TEST(ECTempo, ANewTempoIsSixtyQuartersAMinute) {
    ECTempo tempo;
    EXPECT_EQ(tempo.GetTempoType(), 1);
    ExpectTempo(tempo, 60.0f, 1.0f);
    EXPECT_EQ(*tempo.GetDuration(), MCTime(0.0f));
    EXPECT_EQ(tempo.GetText(), "");
    EXPECT_EQ(tempo.HasDuration(), 0);
    EXPECT_EQ(tempo.IsRelativeTempo(), 0);
}

TEST(ECTempo, EveryTypeWithItsNameTempoAndDuration) {
    const struct {
        const char* name;
        float preset;   // 0: the tempo is kept
    } types[30] = {
        {"", 0},             {"", 0},            {"Larghissimo", 40}, {"Adagissimo", 43},
        {"Lentissimo", 47},  {"Largo", 50},      {"Adagio", 52},      {"Lento", 54},
        {"Larghetto", 56},   {"Adagietto", 58},  {"Andante", 60},     {"Andantino", 70},
        {"Moderato", 80},    {"Allegretto", 100}, {"Allegro", 120},   {"Vivace", 150},
        {"Vivo", 160},       {"Presto", 190},    {"Allegrissimo", 210}, {"Vivacissimo", 220},
        {"Prestissimo", 240}, {"accel.", 0},     {"rall.", 0},        {"rit.", 0},
        {"", 0},             {"G.P.", 0},        {"L.P.", 0},         {"a tempo", 0},
        {"rubato", 0},       {"", 0},
    };
    // Each type is handed this 3.0 span, but only types 21 to 23 keep it. Types 24 to 26 still
    // report HasDuration while their duration stays 0.
    const MCTime span(3.0f);
    for (int type = 0; type < 30; ++type) {
        SCOPED_TRACE(type);
        ECTempo tempo;
        // Setting 77 first shows which types keep the running tempo: every type whose preset is 0
        // must still read 77 afterwards.
        ASSERT_EQ(tempo.SetTempo(77.0f, 1.0f), 1);
        ASSERT_EQ(tempo.SetTempoType(static_cast<unsigned char>(type), span), 1);
        EXPECT_EQ(tempo.GetTempoType(), type);
        EXPECT_EQ(ECTempo::GetTempoString(static_cast<unsigned char>(type)), types[type].name);
        EXPECT_EQ(tempo.GetText(), types[type].name);
        const float expected = types[type].preset > 0 ? types[type].preset : 77.0f;
        ExpectTempo(tempo, expected, 1.0f);
        // Only the gradual changes take the duration they are given.
        EXPECT_EQ(*tempo.GetDuration(), type >= 21 && type <= 23 ? span : MCTime(0.0f));
        EXPECT_EQ(tempo.HasDuration(), type >= 21 && type <= 26 ? 1 : 0);
        // The fermata among them is a pause sign: it takes no tempo.
        EXPECT_EQ(tempo.IsRelativeTempo(), type >= 21 && type <= 27 && type != 24 ? 1 : 0);
    }

    // Allegro: 120 quarters a minute, two a second, half a second each.
    const ECTempo allegro(14, MCTime(0.0f));
    // Type 14 presets 120 quarters a minute, so its rate is 120 / 60 = 2 and its speed is 60 / 120
    // = 0.5.
    EXPECT_FLOAT_EQ(allegro.GetRate(), 2.0f);
    EXPECT_FLOAT_EQ(allegro.GetSpeed(), 0.5f);

    // Type numbers from 30 up are refused with 0. The earlier type 22 and its span stay in place,
    // and the static name lookup gives an empty string.
    for (int type : {30, 31, 255}) {
        ECTempo tempo(22, span);
        EXPECT_EQ(tempo.SetTempoType(static_cast<unsigned char>(type), MCTime(9.0f)), 0) << type;
        EXPECT_EQ(tempo.GetTempoType(), 22) << type;
        EXPECT_EQ(*tempo.GetDuration(), span) << type;
        EXPECT_EQ(ECTempo::GetTempoString(static_cast<unsigned char>(type)), "") << type;
    }
}

TEST(ECTempo, TempoInABeat) {
    // Sixty dotted quarters a minute are ninety quarters.
    ECTempo tempo;
    // The tempo is counted in the given beat, so 60 beats of 1.5 quarters make 60 × 1.5 = 90
    // quarters a minute.
    ASSERT_EQ(tempo.SetTempo(60.0f, 1.5f), 1);
    ExpectTempo(tempo, 90.0f, 1.5f);
    EXPECT_FLOAT_EQ(tempo.GetTempo(2.0f), 60.0f);   // any beat but 1.0 asks for the given one
    EXPECT_FLOAT_EQ(tempo.GetTempo(1.5f), 60.0f);

    // Half-quarter beats halve the count: 100 × 0.5 = 50 quarters a minute.
    ASSERT_EQ(tempo.SetTempo(100.0f, 0.5f), 1);
    ExpectTempo(tempo, 50.0f, 0.5f);
    EXPECT_FLOAT_EQ(tempo.GetTempo(0.5f), 100.0f);
}

TEST(ECTempo, ATempoOfZeroIsRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float tempo, beat;
    } refused[] = {
        {0, 1}, {60, 0}, {-60, 1}, {60, -1}, {-60, -1}, {inf, 1}, {nan, 1}, {60, nan}, {3e38f, 1e3f},
    };
    for (const auto& r : refused) {
        ECTempo tempo;
        // The starting value of 120 × 1.5 = 180 quarters lets each refused call be checked for
        // leaving the tempo and beat untouched.
        tempo.SetTempo(120.0f, 1.5f);
        EXPECT_EQ(tempo.SetTempo(r.tempo, r.beat), 0) << r.tempo << " x " << r.beat;
        ExpectTempo(tempo, 180.0f, 1.5f);
        // A refused call must never leave a speed of 60 / 0, which is infinite.
        EXPECT_TRUE(std::isfinite(tempo.GetSpeed()));
    }
}

// Text set on the tempo hides the type's name and survives a change of type. Clearing it brings
// back the current type's name, here "a tempo" for type 27.
TEST(ECTempo, TextReplacesTheName) {
    ECTempo tempo(14, MCTime(0.0f));
    tempo.SetText("Schneller");
    EXPECT_EQ(tempo.GetText(), "Schneller");
    tempo.SetTempoType(27, MCTime(0.0f));
    EXPECT_EQ(tempo.GetText(), "Schneller");
    tempo.SetText("");
    EXPECT_EQ(tempo.GetText(), "a tempo");
}

TEST(ECTempo, CopiesAndComparison) {
    ECTempo source(22, MCTime(2.0f));
    source.SetTempo(80.0f, 1.5f);
    source.SetText("poco rall.");
    const MCTime at(16.0f);
    source.SetTime(&at);
    source.SetVoiceTrack(14, 0);

    ECTempo copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(copy.GetText(), "poco rall.");
    EXPECT_EQ(*copy.GetTime(), at);
    EXPECT_EQ(copy.GetVoiceTrack()->GetVoice(), 14);
    EXPECT_EQ(*copy.GetDuration(), MCTime(2.0f));
    // The copy keeps the source's tempo of 80 dotted quarters, which is 80 × 1.5 = 120 quarters a
    // minute, or 2 a second.
    EXPECT_FLOAT_EQ(copy.GetRate(), 2.0f);

    // Text and time are not compared; type, duration, tempo and beat are.
    ECTempo other(source);
    other.SetText("");
    const MCTime elsewhere(1.0f);
    other.SetTime(&elsewhere);
    EXPECT_TRUE(other == source);
    const MCTime longer(3.0f);
    other.SetDuration(&longer);
    EXPECT_TRUE(other != source);
    // Types 22 and 23 differ even though their durations match.
    EXPECT_TRUE(ECTempo(22, MCTime(2.0f)) != ECTempo(23, MCTime(2.0f)));
    ECTempo sameQuarters;
    sameQuarters.SetTempo(120.0f, 1.0f);
    ECTempo inDottedQuarters;
    inDottedQuarters.SetTempo(80.0f, 1.5f);
    // Both objects make 120 quarters a minute (120 × 1 and 80 × 1.5), yet they compare unequal.
    EXPECT_TRUE(sameQuarters != inDottedQuarters);   // the beat differs
}

TEST(ECTempo, IsTheTempoEventUnderTheConductorStaffWithMirrors) {
    // Creating the event by its class type gives an ECTempo whose one parent type is the conductor
    // staff.
    EventPtr<ECBase> created(ECBase::CreateEvent(ET_TEMPO));
    ASSERT_NE(DYNAMIC_DOWNCAST(ECTempo, created.get()), nullptr);
    EXPECT_EQ(created->GetClassType(), ET_TEMPO);
    std::vector<int> parents;
    EXPECT_EQ(created->GetParentTypes(parents), 1);
    EXPECT_EQ(parents, std::vector<int>{ET_CONDUCTORSTAFF});
    const MCTime at(3.0f);
    created->SetTime(&at);
    EXPECT_EQ(*created->GetTime(), at);

    // The test holds its own reference on each mirror, so the counts it checks later are measured
    // against that one reference.
    TestMirror m2(2.0f), m6(6.0f);
    m2.Ref();
    m6.Ref();
    {
        ECTempo tempo;
        tempo.AddMirror(&m6);
        tempo.AddMirror(&m2);
        // Mirrors come back ordered by time, whatever order they were added in.
        EXPECT_EQ(TimesOf(*tempo.GetMirrors()), (std::vector<float>{2, 6}));
        // Adding a mirror points it back at its event, and leaves it unregistered.
        EXPECT_EQ(m2.m_event, &tempo);
        EXPECT_EQ(m2.m_registered, 0);
        // Removing mirrors at 5.0 drops the mirror at 6 and keeps the one at 2. The tempo also
        // releases m6, whose count falls back to the test's one reference.
        tempo.RemoveMirrors(MCTime(5.0f));
        EXPECT_EQ(TimesOf(*tempo.GetMirrors()), std::vector<float>{2});
        EXPECT_EQ(m6.GetRefCount(), 1);
    }
    // Destroying the tempo released m2 as well.
    EXPECT_EQ(m2.GetRefCount(), 1);
    m2.Unref(0);
    m6.Unref(0);
}

// ---- archive ------------------------------------------------------------------------

namespace {

// A rall. over 2.0 at 4.0, given as 80 dotted quarters.
std::vector<uint8_t> RallBytes() {
    // After the class tag and the common event fields come four floats, which must agree with each
    // other: tempo in quarters per minute (80 × 1.5 = 120), rate 2, speed 0.5 and beat 1.5. Then
    // follow the type, the duration and the text.
    return Concat(NewClassTag("ECTempo", 2), {
        0x04,                          // flags: has time
        0x00, 0x00, 0x00, 0x80, 0x40,  // time: mode 0, 4.0
        0xFF, 0x7F,                    // no voice, no track
        0x00, 0x00, 0xF0, 0x42,        // tempo 120
        0x00, 0x00, 0x00, 0x40,        // rate 2
        0x00, 0x00, 0x00, 0x3F,        // speed 0.5
        0x00, 0x00, 0xC0, 0x3F,        // beat 1.5
        0x16,                          // type 22
        0x00, 0x00, 0x00, 0x00, 0x40,  // duration: mode 0, 2.0
        0x00,                          // no text
    });
}

// Builds, through the public setters, the same event that RallBytes spells out byte by byte.
ECTempo Rall() {
    ECTempo tempo(22, MCTime(2.0f));
    tempo.SetTempo(80.0f, 1.5f);
    const MCTime at(4.0f);
    tempo.SetTime(&at);
    return tempo;
}

}  // namespace

TEST(ECTempo, ArchiveBytes) {
    const ECTempo rall = Rall();
    // Storing must reproduce the bytes exactly, field order included.
    EXPECT_EQ(StoreEvent(rall), RallBytes());

    EventPtr<ECTempo> loaded = LoadEvent<ECTempo>(RallBytes());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == rall);
    EXPECT_EQ(*loaded->GetTime(), MCTime(4.0f));
    EXPECT_FLOAT_EQ(loaded->GetRate(), 2.0f);

    // "a tempo" is relative without a duration: none is stored. The text
    // comes back whole.
    ECTempo aTempo(27, MCTime(5.0f));
    aTempo.SetText("Tempo I\xC2\xB0");
    const std::vector<uint8_t> bytes = StoreEvent(aTempo);
    // The five bytes of the duration are left out, because type 27 carries no duration.
    EXPECT_EQ(bytes.size(), RallBytes().size() - 5 + 8);   // no duration; eight characters
    EventPtr<ECTempo> back = LoadEvent<ECTempo>(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == aTempo);
    EXPECT_EQ(back->GetText(), "Tempo I\xC2\xB0");
    EXPECT_EQ(*back->GetDuration(), MCTime(0.0f));
}

TEST(ECTempo, LoadingRepairsATempoThatWouldStopTime) {
    // The tempo float begins after the tag plus 1 flag byte, 5 time bytes and 2 voice/track bytes,
    // so 8 bytes in. Rate, speed and beat follow at offsets 4, 8 and 12.
    const size_t tempoAt = NewClassTag("ECTempo", 2).size() + 8;
    const auto withFloat = [&](size_t offset, float value) {
        std::vector<uint8_t> bytes = RallBytes();
        std::memcpy(&bytes[tempoAt + offset], &value, sizeof value);
        return bytes;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        size_t offset;
        float value;
        float tempo, beat;
    } cases[] = {
        {"tempo 0", 0, 0.0f, 60.0f, 1.5f},
        {"negative tempo", 0, -120.0f, 60.0f, 1.5f},
        {"infinite rate", 4, inf, 120.0f, 1.5f},
        {"speed 0", 8, 0.0f, 120.0f, 1.5f},
        {"beat 0", 12, 0.0f, 120.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EventPtr<ECTempo> loaded = LoadEvent<ECTempo>(withFloat(c.offset, c.value));
        ASSERT_TRUE(loaded) << c.what;
        ExpectTempo(*loaded, c.tempo, c.beat);
        // The repair changes only the numbers; the type stays 22.
        EXPECT_EQ(loaded->GetTempoType(), 22) << c.what;
    }
}

TEST(ECTempo, TruncatedArchivesThrow) {
    const std::vector<uint8_t> bytes = RallBytes();
    // Every proper prefix of the archive, the empty one included, must raise CArchiveException
    // rather than load a partial event.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadEvent<ECTempo>(part), CArchiveException) << cut;
    }
}
