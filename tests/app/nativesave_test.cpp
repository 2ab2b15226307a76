// Saving a MIDI document in the program's own format where a file of the
// native name stands (tests/app/mixer_support.h: the whole program, the
// three-staff MIDI file open): the program asks as Save As asks before that
// file is replaced; No offers the Save As dialog with that name in the
// native type, and the window's title shows the name saved under.
#include "tests/app/mixer_support.h"

#include "app/addmeasuresdlg.h"
#include "interface/document/savedialog.h"
#include "platform/storage/storage.h"
#include "platform/ui/commondlg.h"
#include "platform/ui/dialog_script.h"

#include <fstream>
#include <string>

namespace {

using mixer_support::MixerApp;

// Music › Add Measures.
constexpr UINT kAddMeasures = 39135;

class NativeSave : public MixerApp {
protected:
    void SetUp() override {
        showMixer = false;
        MixerApp::SetUp();
    }
    // The piece changed as a person changes it: Add Measures, OK.
    void Edit() {
        CDialogScript script;
        script.Queue(IDD_ADD_MEASURES, [](CWnd& dlg) { CDialogScript::Click(dlg, IDOK); });
        frame->SendMessage(WM_COMMAND, kAddMeasures);
        Pump();
        ASSERT_TRUE(doc->IsModified());
    }
    std::string Title() {
        std::string title;
        frame->GetWindowText(title);
        return title;
    }
};

TEST_F(NativeSave, AFileOfTheNativeNameIsReplacedOnlyWhenTheUserAgrees) {
    const std::string midi = folder.Path("three.mid");
    const std::string native = folder.Path("three.mmm");
    const std::string older = "an older piece of that name";
    std::ofstream(native, std::ios::binary) << older;
    ASSERT_NO_FATAL_FAILURE(Edit());
    const std::string midiBytes = ReadFileBytes(midi);

    // Save in the native format? Yes; replace three.mmm? No; then the Save
    // As dialog, cancelled: nothing is written.
    std::string offeredName;
    std::string offeredType;
    CDialogScript script;
    script.Queue(RUNTIME_CLASS(MCSaveDialog), [&](CWnd& dlg) {
        offeredName = CDialogScript::GetText(dlg, edt1);
        offeredType = CDialogScript::GetText(dlg, cmb1);
        CDialogScript::Click(dlg, IDCANCEL);
    });
    prompts.Answer({IDYES, IDNO});
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    Pump();
    ASSERT_EQ(prompts.GetCount(), 2u);
    EXPECT_EQ(prompts.GetLast().text, native + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(prompts.GetLast().flags & 0xF, unsigned{MB_YESNO});
    EXPECT_EQ(offeredName, "three.mmm");
    EXPECT_EQ(offeredType.rfind("Staffwright File", 0), 0u) << offeredType;
    EXPECT_EQ(ReadFileBytes(native), older);
    EXPECT_EQ(ReadFileBytes(midi), midiBytes);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(Title().find("three.mid"), std::string::npos) << Title();

    // Again, and another name given in the Save As dialog: saved there, in
    // the native format, under the new name.
    const std::string renamed = folder.Path("renamed.mmm");
    script.Queue(RUNTIME_CLASS(MCSaveDialog), [&](CWnd& dlg) {
        CDialogScript::SetText(dlg, edt1, renamed);
        CDialogScript::Click(dlg, IDOK);
    });
    prompts.Answer({IDYES, IDNO});
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    Pump();
    EXPECT_EQ(ReadFileBytes(native), older);
    EXPECT_EQ(IsStorageFile(renamed), S_OK);
    EXPECT_EQ(doc->GetPathName(), renamed);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(Title().find("renamed.mmm"), std::string::npos) << Title();
}

}  // namespace
