// The display-data records and the plug-in's start-up entry.
#include "notation/display/records.h"
#include "notation/view/startup.h"

#include "interface/document/pluginrecords.h"
#include "model/eventtypes.h"
#include "model/notes.h"
#include "model/plugin.h"
#include "notation/display/base.h"
#include "notation/display/staff.h"
#include "notation/view/cantrel.h"
#include "notation/view/scorewnd.h"
#include "platform/core/resources.h"
#include "platform/core/library.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

// Looks up the notation-view class registered for an event type and returns its name, or an empty
// string when the slot holds no class, so registered and empty slots can both be compared as plain
// strings.
std::string ClassNameFor(int type) {
    const CRuntimeClass* cls = CPluginData::GetDataClass(DK_NOTATION, type);
    return cls ? cls->m_lpszClassName : "";
}

TEST(DisplayRecordsTest, InOrderOfEventTypeAndAllForTheNotationView) {
    // Starting below zero lets a first record of type 0 pass; the strict greater-than also fails
    // on any two records sharing a type.
    int previous = -1;
    for (const CPluginData& record : DisplayDataRecords()) {
        EXPECT_EQ(record.GetViewCode(), DK_NOTATION);
        EXPECT_GT(record.GetEventType(), previous);
        previous = record.GetEventType();
    }
}

// The forty rows in declaration order, every one for the notation view
// (kind 2) and entered by InitPlugins; the event types between them have no
// display class.
TEST(DisplayRecordsTest, InitPluginsFillsTheTable) {
    // The rows are in the same order as DisplayDataRecords, so row i is compared with record i by
    // index.
    const struct {
        int type;
        const char* name;
    } rows[] = {
        {0, "DCctAccent"},           {1, "DCctAccidental"},        {2, "DCctArpeggio"},
        {5, "DCctBarline"},          {6, "DCctBase"},              {7, "DCctBeam"},
        {8, "DCctBrac"},             {11, "DCctChord"},            {12, "DCctChordSymbol"},
        {13, "DCctClef"},            {14, "DCctConductor"},        {15, "DCctConductorMeasure"},
        {16, "DCctConductorStaff"},  {18, "DCctDot"},              {19, "DCctDynamic"},
        {20, "DCctFlowControl"},     {21, "DCctFrame"},            {23, "DCctKey"},
        {24, "DCctLyric"},           {25, "DCctMeasure"},          {26, "DCctMeter"},
        {27, "DCctMirror"},          {28, "DCctMordent"},          {29, "DCctNote"},
        {30, "DCctOrnament"},        {31, "DCctPedal"},            {32, "DCctPerformance"},
        {36, "DCctRepeat"},          {37, "DCctRest"},             {38, "DCctSlur"},
        {39, "DCctStaff"},           {41, "DCctTempo"},            {42, "DCctText"},
        {43, "DCctTie"},             {44, "DCctTranspose"},        {45, "DCctTremolo"},
        {46, "DCctTrill"},           {47, "DCctTuplet"},           {48, "DCctTurn"},
        {56, "DCctGraceNote"},
    };
    // Every type from 0 to 56 that has no row in the table above, each of which must come back
    // with no class after start-up.
    const int withoutClass[] = {3, 4, 9, 10, 17, 22, 33, 34, 35, 40, 49, 50, 51, 52, 53, 54, 55};

    const std::span<const CPluginData> records = DisplayDataRecords();
    // A hard stop here keeps the loop below from reading past the end of rows when the counts
    // differ.
    ASSERT_EQ(records.size(), std::size(rows));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].GetViewCode(), 2) << i;
        EXPECT_EQ(records[i].GetEventType(), rows[i].type) << i;
        EXPECT_STREQ(records[i].GetDataClass()->m_lpszClassName, rows[i].name) << i;
    }

    // The start-up result is checked here and again in the next tests, where the start runs more
    // than once or comes from the loaded module.
    EXPECT_EQ(InitPlugins(), 87);
    for (const auto& row : rows)
        EXPECT_EQ(ClassNameFor(row.type), row.name) << row.type;
    for (int type : withoutClass)
        EXPECT_EQ(ClassNameFor(type), "") << type << ": no display class";
    // Pins the ET_STAFF slot to this binary's own DCctStaff, the same check the module test below
    // expects to fail once the module's classes are entered.
    EXPECT_EQ(CPluginData::GetDataClass(DK_NOTATION, ET_STAFF), RUNTIME_CLASS(DCctStaff));
    // Clears the duration functions the start installed, so later tests begin without the view's
    // scaling.
    ECNote::SetDurationFuncs(nullptr, nullptr, nullptr);
}

// The view's record comes first and is listed once, however often the
// plug-in starts; the start also installs the view's duration pair.
TEST(DisplayRecordsTest, InitPluginsListsTheNotationViewOnceAndGatesDurations) {
    // A second start before the checked one makes the single-listing check below cover a repeated
    // start.
    InitPlugins();
    EXPECT_EQ(InitPlugins(), 87);
    int listed = 0;
    MCPtrList& views = CPluginView::GetPlugins();
    for (POSITION pos = views.GetHeadPosition(); pos != nullptr;)
        listed += static_cast<CPluginView*>(views.GetNext(pos))->GetViewClass() == RUNTIME_CLASS(CCantrel);
    EXPECT_EQ(listed, 1);

    // The record found by this id must be the very object ViewRecord returns, not an equal copy.
    const CPluginView* view = CPluginView::FindPlugin(12274u);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, &ViewRecord());
    EXPECT_EQ(view->GetViewClass(), RUNTIME_CLASS(CCantrel));
    EXPECT_EQ(view->GetFrameClass(), RUNTIME_CLASS(CScoreWnd));
    EXPECT_EQ(view->GetViewIndex(), 2u);
    EXPECT_EQ(view->GetOrder(), 10);
    std::string title;
    EXPECT_TRUE(view->LoadTitleString(title));
    EXPECT_EQ(title, "Music Score");

    // A half note spans two beats: with a ppq of 480, say, that is 960 ticks, and the scaled value
    // must equal what CCantrel::DurFunc gives and stay under 960.
    const int ppq = MCTime::GlobalPPQ;
    MCTime half;
    half.SetTicks(2 * ppq, ppq);
    EXPECT_EQ(ECNote::ScaleDuration(&half, 0), CCantrel::DurFunc(&half, nullptr));
    EXPECT_LT(ECNote::ScaleDuration(&half, 0).GetTicks(ppq), 2 * ppq);
    ECNote::SetDurationFuncs(nullptr, nullptr, nullptr);
}

// The mark displays are serial with the versionable schema 2.
TEST(DisplayRecordsTest, MarkDisplaysAreVersionableSchemaTwo) {
    for (int type : {ET_MORDENT, ET_TURN, ET_TRILL, ET_ORNAMENT, ET_DYNAMIC, ET_TEMPO, ET_FLOWCONTROL, ET_PEDAL,
                     ET_TRANSPOSE, ET_CHORDSYMBOL}) {
        // A record with the same type later in the table would replace an earlier one here; the
        // first test rules out such repeats.
        const CRuntimeClass* cls = nullptr;
        for (const CPluginData& record : DisplayDataRecords())
            if (record.GetEventType() == type)
                cls = record.GetDataClass();
        ASSERT_NE(cls, nullptr) << type;
        // The schema must carry the versionable flag together with the number 2.
        EXPECT_EQ(cls->m_wSchema, VERSIONABLE_SCHEMA | 2u) << cls->m_lpszClassName;
    }
}

// The built module, as the program loads it: its own records (its own class
// records, alike by name) fill the table. The test's table is put back and the
// module freed afterwards, so no later test makes the module's objects.
TEST(DisplayRecordsTest, TheBuiltModuleRegistersItsDisplays) {
    // Value-initialised to null, then filled with the test's own classes so they can be put back.
    std::array<const CRuntimeClass*, ET_COUNT> before{};
    for (int type = 0; type < ET_COUNT; ++type)
        before[type] = CPluginData::GetDataClass(DK_NOTATION, type);
    // The module lists its own view record too; it goes with the module.
    std::vector<void*> viewsBefore;
    MCPtrList& views = CPluginView::GetPlugins();
    for (POSITION pos = views.GetHeadPosition(); pos != nullptr;)
        viewsBefore.push_back(views.GetNext(pos));
    // So are its inspector records, which live in the module.
    std::array<std::vector<void*>, ET_COUNT> pagesBefore;
    for (int type = 0; type < ET_COUNT; ++type)
        if (MCPtrList* pages = CPluginInspector::GetPlugins(static_cast<uint16_t>(type), 0))
            for (POSITION pos = pages->GetHeadPosition(); pos != nullptr;)
                pagesBefore[type].push_back(pages->GetNext(pos));
    // And its preference records.
    std::vector<void*> prefsBefore;
    MCPtrList& prefs = CPluginPrefs::GetPlugins();
    for (POSITION pos = prefs.GetHeadPosition(); pos != nullptr;)
        prefsBefore.push_back(prefs.GetNext(pos));
    // Emptying every slot means any class found after the load was entered by the module.
    for (int type = 0; type < ET_COUNT; ++type)
        CPluginData::GetDataClass(DK_NOTATION, type) = nullptr;

    const std::string path = CPlugin::GetPluginFolder(STAFFWRIGHT_PROGRAM_FOLDER) + "/Cantrel.so";
    // Loading the module runs its registration, which refills the emptied table.
    ASSERT_EQ(CPlugin::InitPlugin(path), 1) << path;
    EXPECT_EQ(ClassNameFor(ET_MEASURE), "DCctMeasure");
    // Type 17 has no display class, so its slot stays empty after the load as well.
    EXPECT_EQ(ClassNameFor(17), "");
    // Every row of the table, each by its own class's name.
    for (const CPluginData& record : DisplayDataRecords())
        EXPECT_EQ(ClassNameFor(record.GetEventType()), record.GetDataClass()->m_lpszClassName)
            << record.GetEventType();
    // Names match the test's classes, but the pointer differs because the module carries its own
    // class records.
    EXPECT_NE(CPluginData::GetDataClass(DK_NOTATION, ET_STAFF), RUNTIME_CLASS(DCctStaff));   // the module's
    using StartupFunction = int (*)();
    // Finds the module's exported start-up by name through its loaded handle and calls it
    // directly, expecting the same result as the test's own start.
    auto startup = reinterpret_cast<StartupFunction>(GetProcAddress(GetModuleHandle(path), "InitPlugins"));
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup(), 87);

    // Every table is restored before the module is freed, so no slot or list still points into the
    // module once it is gone.
    for (int type = 0; type < ET_COUNT; ++type)
        CPluginData::GetDataClass(DK_NOTATION, type) = before[type];
    // Emptied and refilled in the saved order, which drops the module's view record and keeps the
    // original order.
    views.RemoveAll();
    for (void* record : viewsBefore)
        views.AddTail(record);
    for (int type = 0; type < ET_COUNT; ++type)
        if (MCPtrList* pages = CPluginInspector::GetPlugins(static_cast<uint16_t>(type), 0)) {
            pages->RemoveAll();
            for (void* record : pagesBefore[type])
                pages->AddTail(record);
        }
    prefs.RemoveAll();
    for (void* record : prefsBefore)
        prefs.AddTail(record);
    // Clears the duration functions the module's start installed before its code is freed.
    ECNote::SetDurationFuncs(nullptr, nullptr, nullptr);
    CPlugin::FreePlugin(path);
}

}  // namespace
