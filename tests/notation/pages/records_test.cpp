// The inspector records: 43, in table order, the element-specific pages
// before the general page, and a second start lists nothing twice; the
// three preference records alike.
#include "notation/pages/records.h"

#include "interface/document/pluginrecords.h"
#include "model/eventtypes.h"
#include "model/notes.h"
#include "notation/view/startup.h"
#include "notation/pages/generalpage.h"
#include "notation/pages/textpage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Titles(int type) {
    std::vector<std::string> titles;
    if (MCPtrList* list = CPluginInspector::GetPlugins(static_cast<uint16_t>(type), 0))
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            std::string title;
            static_cast<CPluginInspector*>(list->GetNext(pos))->LoadTitleString(title);
            titles.push_back(title);
        }
    return titles;
}

TEST(InspectorRecords, ListEachTypesPagesOnceInOrder) {
    ASSERT_EQ(InspectorRecords().size(), 43u);
    AddInspectorRecords();
    AddInspectorRecords();   // a second start
    const struct {
        int type;
        std::vector<std::string> titles;
    } cases[] = {
        {ET_BARLINE, {"General Properties"}},
        {ET_METER, {"General Properties"}},
        {ET_NOTE, {"Note Properties", "General Properties"}},
        {ET_LYRIC, {"Text Properties", "General Properties"}},
        {ET_TEMPO, {"Tempo Properties", "General Properties"}},
        {ET_CHORD, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Titles(c.type), c.titles) << c.type;

    // Lyrics and texts share the page class, each record its own page.
    CPluginInspector* lyric = nullptr;
    CPluginInspector* text = nullptr;
    int general = 0;
    for (CPluginInspector& record : InspectorRecords()) {
        if (record.GetPageClass() == RUNTIME_CLASS(PCctText))
            (record.GetEventType() == ET_LYRIC ? lyric : text) = &record;
        general += record.GetPageClass() == RUNTIME_CLASS(PCctGeneral);
    }
    EXPECT_EQ(general, 28);
    ASSERT_TRUE(lyric && text);
    EXPECT_NE(lyric->GetInspectorPage(), text->GetInspectorPage());
    EXPECT_EQ(LoadString(IDC_GENERAL_X), "Horizontal offset from the default position");
}

}  // namespace

// The three preference pages of the "MusicScore" sheet, listed once however
// often the plug-in starts, in the order of their keys; each request makes
// a new page of its class, titled by its template.
TEST(PrefsRecords, ListTheThreeNotationPagesOnceInCategoryThree) {
    InitPlugins();
    EXPECT_EQ(InitPlugins(), 87);
    std::vector<std::string> titles;
    std::vector<int> orders;
    MCPtrList& records = CPluginPrefs::GetPlugins();
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        const auto* record = static_cast<const CPluginPrefs*>(records.GetNext(pos));
        if (record->GetCategory() != PREFS_MUSICSCORE)
            continue;
        orders.push_back(record->GetOrder());
        std::unique_ptr<CPropertyPage> page = record->GetPrefsPage();
        ASSERT_NE(page, nullptr);
        EXPECT_NE(page, record->GetPrefsPage());
        titles.push_back(page->GetTitle());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Music Score", "Font", "Notation"}));
    EXPECT_EQ(orders, (std::vector<int>{100, 110, 120}));
    ECNote::SetDurationFuncs(nullptr, nullptr, nullptr);
}
