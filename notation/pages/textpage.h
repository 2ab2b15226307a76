// PCctText: the inspector page of texts and lyric syllables (a lyric is a
// text edited through the same fields). It edits the words, the style (bold,
// italic, underline), the point size and the frame ("box") of the selected
// texts, and shows their kind as a label. The words are previewed in the
// text font with the chosen style and size.
//
// The style and size live in the text's style word, the box in its display
// data; texts without display data are neither read nor written. New words
// for a track's name also tell the receivers the staff's name changed.
// Field states as every page's (fieldstates.h).
//
// User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/document/pagebases.h"
#include "notation/pages/fieldstates.h"
#include "platform/gdi/font.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"
#include "platform/ui/static.h"

#include <memory>
#include <string>

class PCctText : public MCInspectorPage {
    DECLARE_DYNCREATE(PCctText)
public:
    enum { IDD = 13840 };

    PCctText();
    ~PCctText() override;

    BOOL InitPage() override;
    void UpdatePage() override;
    void UpdateEvent(ECBase* event, SCEventEdit* edit) override;
    // The words' preview: a font of the text face with the page's style and
    // size; the font is kept while any of them is mixed.
    void UpdateFont();

    const std::string& GetText() const { return m_strText; }
    int GetTextType() const { return m_nType; }
    int GetBold() const { return m_nBold; }
    int GetItalic() const { return m_nItalic; }
    int GetUnderline() const { return m_nUnderline; }
    int GetBox() const { return m_nBox; }
    int GetSize() const { return m_nSize; }
    const CFieldStates& GetFieldStates() const { return m_states; }
    // The preview font; null before the first preview.
    const CFont* GetPreviewFont() const { return m_pFont.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChangeText();
    afx_msg void OnBold();
    afx_msg void OnItalic();
    afx_msg void OnUnderline();
    afx_msg void OnBox();
    afx_msg void OnChangeSize();
    DECLARE_MESSAGE_MAP()

    enum Field {
        FIELD_TEXT = 0, FIELD_TYPE, FIELD_BOLD, FIELD_ITALIC,
        FIELD_UNDERLINE, FIELD_BOX, FIELD_SIZE, kFields
    };
    // A style field changed by the user: marked, read back, previewed.
    void OnStyleChanged(Field field);

    std::string m_strText;
    int m_nType = 0;
    int m_nBold = 0;        // 0, 1; 2 when the texts disagree
    int m_nItalic = 0;
    int m_nUnderline = 0;
    int m_nBox = 0;
    int m_nSize = -1;       // -1: none, or the texts disagree
    CFieldStates m_states;
    std::unique_ptr<CFont> m_pFont;   // the preview's, owned
    CEdit m_edit;
    CStatic m_label;
    MCButton m_bold;
    MCButton m_italic;
    MCButton m_underline;
    MCButton m_box;
    CComboBox m_sizes;
};
