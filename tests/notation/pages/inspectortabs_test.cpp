// The Inspector's tabs for real elements of an opened score, as the plug-in's
// records make them: which pages each kind of element shows, in order, and
// the title of a page whose record names no string.
#include "model/markings.h"
#include "model/meter.h"
#include "model/textmarks.h"
#include "notation/pages/generalpage.h"
#include "notation/pages/markpages.h"
#include "notation/pages/notepages.h"
#include "notation/pages/textpage.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class InspectorTabsTest : public page_test::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    // The first child of `type` under the conductor's measures, or null.
    ECBase* ConductorChild(int type) {
        for (int number = 1; ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, number); ++number)
            if (MCEventList* children = measure->GetChildren())
                for (POSITION pos = children->GetHeadPosition(); pos;)
                    if (ECBase* child = children->GetNext(pos); child->GetClassType() == type)
                        return child;
        return nullptr;
    }
};

TEST_F(InspectorTabsTest, EachElementShowsItsOwnPageBeforeTheGeneralPage) {
    const struct {
        const char* name;
        std::function<ECBase*()> element;
        std::vector<std::string> tabs;
        const CRuntimeClass* first;   // the first tab's page
    } cases[] = {
        {"a note", [&] { return Notes(2).front(); }, {"Note Properties", "General Properties"},
         RUNTIME_CLASS(PCctNote)},
        {"a barline", [&] { return Add(new ECBarline, Conductor()->GetMeasure(TRACK_CONDUCTOR, 2), 4.0f, 0); },
         {"General Properties"}, RUNTIME_CLASS(PCctGeneral)},
        {"the file's meter",
         [&] {
             ECBase* meter = ConductorChild(ET_METER);
             return meter ? meter : AddMark(new ECMeter(3, 4, 0), 4.0f);
         },
         {"General Properties"}, RUNTIME_CLASS(PCctGeneral)},
        {"a lyric", [&] { return Add(new ECLyric("la"), Measure(2), 4.0f); }, {"Text Properties", "General Properties"},
         RUNTIME_CLASS(PCctText)},
        // Records whose title names no string: the page's caption, without "&".
        {"a brace", [&] { return Add(new ECBrac(1), Measure(2), 4.0f); }, {"Appearance", "General Properties"},
         RUNTIME_CLASS(PCctBrac)},
        {"a grace note", [&] { return Add(new ECGraceNote, Measure(3), 8.0f); }, {"Appearance", "General Properties"},
         RUNTIME_CLASS(PCctGraceNote)},
    };
    for (const auto& c : cases) {
        ECBase* element = c.element();
        ASSERT_NE(element, nullptr) << c.name;
        Select({element});
        EXPECT_EQ(Tabs(), c.tabs) << c.name;
        ASSERT_GT(inspector->GetPageCount(), 0) << c.name;
        EXPECT_TRUE(inspector->GetPage(0)->IsKindOf(c.first)) << c.name;
    }
}

}  // namespace
