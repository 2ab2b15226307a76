// The edit checker's look for marks over notes (editcheck_fixture.h): the
// piece printed as the view prints it, and the ink of each pedal mark,
// tempo mark, syllable and trill held clear of the heads, stems, beams and
// ledger lines of its staff, and each dynamic clear of its staff's heads.
#include "tests/notation/view/editcheck_fixture.h"

#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/pagerecorder.h"

namespace edit_check {

void EditCheck::CheckMarksClear() {
    using page_check::InkKind;
    const std::vector<InkKind> notes = {InkKind::Notehead, InkKind::Stem, InkKind::Beam, InkKind::LedgerLine};
    static const std::vector<page_check::ClearOf> kRules = {
        {ET_PEDAL, notes}, {ET_TEMPO, notes}, {ET_LYRIC, notes}, {ET_TRILL, notes}, {ET_DYNAMIC, {InkKind::Notehead}},
    };
    const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
    ASSERT_TRUE(recorded.printed) << "the piece did not print";
    std::string covered;
    for (const page_check::Collision& collision : page_check::MarksOverInk(recorded.marks, kRules))
        covered += "\n    " + collision.Describe();
    EXPECT_TRUE(covered.empty()) << "marks drawn over the notes of their staff (printer pixels at "
                                 << page_check::kDotsPerInch << " dpi):" << covered;
    Redraw();
}

}  // namespace edit_check
