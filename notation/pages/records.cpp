// The inspector and preference records.
//
// One row per record, in registration order.
#include "notation/pages/records.h"

#include "interface/document/pluginrecords.h"
#include "model/eventtypes.h"
#include "notation/pages/flowpage.h"
#include "notation/pages/generalpage.h"
#include "notation/pages/markpages.h"
#include "notation/pages/notepages.h"
#include "notation/pages/prefpages.h"
#include "notation/pages/signpages.h"
#include "notation/pages/tempopage.h"
#include "notation/pages/textpage.h"
#include "platform/core/library.h"
#include "platform/core/resources.h"

namespace {

// The pages' titles (the tab texts; the general page's caption is its own).
enum : unsigned {
    IDS_NOTE_PROPERTIES = 13568,
    IDS_DYNAMIC_PROPERTIES = 13584,
    IDS_GENERAL_PROPERTIES = 13700,
    IDS_CLEF_PROPERTIES = 13725,
    IDS_SLUR_PROPERTIES = 13750,
    IDS_TIE_PROPERTIES = 13760,
    IDS_KEY_PROPERTIES = 13780,
    IDS_ACCIDENTAL_PROPERTIES = 13815,
    IDS_BRAC_PROPERTIES = 13830,       // no string: the tab shows the page's caption
    IDS_TEXT_PROPERTIES = 13840,
    IDS_ACCENT_PROPERTIES = 13870,
    IDS_TUPLE_PROPERTIES = 13890,
    IDS_TEMPO_PROPERTIES = 13950,
    IDS_FLOW_PROPERTIES = 14000,
    IDS_GRACENOTE_PROPERTIES = 14144,  // no string, as the brace's
};

STRING_TABLE({IDS_NOTE_PROPERTIES, "Note Properties"},
             {IDS_DYNAMIC_PROPERTIES, "Dynamic Marking Properties"},
             {IDS_GENERAL_PROPERTIES, "General Properties"},
             {IDS_CLEF_PROPERTIES, "Clef Properties"},
             {IDS_SLUR_PROPERTIES, "Slur Properties"},
             {IDS_TIE_PROPERTIES, "Tie Properties"},
             {IDS_KEY_PROPERTIES, "Key Properties"},
             {IDS_ACCIDENTAL_PROPERTIES, "Accidental Properties"},
             {IDS_TEXT_PROPERTIES, "Text Properties"},
             {IDS_ACCENT_PROPERTIES, "Accent Properties"},
             {IDS_TUPLE_PROPERTIES, "Tuple Properties"},
             {IDS_TEMPO_PROPERTIES, "Tempo Properties"},
             {IDS_FLOW_PROPERTIES, "Flow Control Properties"});

// An element's own page comes before the page every element shares.
constexpr int kSpecificOrder = 5;
constexpr int kGeneralOrder = 100;

// This library: the records' titles are its strings.
HINSTANCE ThisModule() {
    // Takes the address of a function in this library to find its module. That makes the records
    // load their titles from this library's strings rather than the host's.
    return GetModuleForAddress(reinterpret_cast<const void*>(&AddInspectorRecords));
}

// Must stay defined above the record tables. Variables in one file are initialised in order of
// definition, so the records copy this handle only after it is set.
const HINSTANCE s_module = ThisModule();

// The event type is narrowed to 16 bits for the record. Every element-specific page gets order 5.
CPluginInspector Specific(EventType type, const CRuntimeClass* page, unsigned title) {
    return {static_cast<uint16_t>(type), page, s_module, title, kSpecificOrder};
}

// Every type's general page uses the one PCctGeneral class with the shared "General Properties"
// title.
CPluginInspector General(EventType type) {
    return {static_cast<uint16_t>(type), RUNTIME_CLASS(PCctGeneral), s_module, IDS_GENERAL_PROPERTIES,
            kGeneralOrder};
}

// 15 element-specific records, then 28 general ones. Lyrics and text share PCctText and its title.
// Arpeggios, barlines, chord symbols, meters, mordents, ornaments, pedals, repeats, rests,
// transpositions, tremolos, trills and turns get only the general page. The records are registered
// by address, so the array must live as long as the program.
CPluginInspector s_inspectorRecords[] = {
    Specific(ET_ACCENT, RUNTIME_CLASS(PCctAccent), IDS_ACCENT_PROPERTIES),
    Specific(ET_ACCIDENTAL, RUNTIME_CLASS(PCctAccidental), IDS_ACCIDENTAL_PROPERTIES),
    Specific(ET_BRAC, RUNTIME_CLASS(PCctBrac), IDS_BRAC_PROPERTIES),
    Specific(ET_CLEF, RUNTIME_CLASS(PCctClef), IDS_CLEF_PROPERTIES),
    Specific(ET_DYNAMIC, RUNTIME_CLASS(PCctDynamic), IDS_DYNAMIC_PROPERTIES),
    Specific(ET_FLOWCONTROL, RUNTIME_CLASS(PCctFlow), IDS_FLOW_PROPERTIES),
    Specific(ET_GRACENOTE, RUNTIME_CLASS(PCctGraceNote), IDS_GRACENOTE_PROPERTIES),
    Specific(ET_KEY, RUNTIME_CLASS(PCctKey), IDS_KEY_PROPERTIES),
    Specific(ET_LYRIC, RUNTIME_CLASS(PCctText), IDS_TEXT_PROPERTIES),
    Specific(ET_NOTE, RUNTIME_CLASS(PCctNote), IDS_NOTE_PROPERTIES),
    Specific(ET_SLUR, RUNTIME_CLASS(PCctSlur), IDS_SLUR_PROPERTIES),
    Specific(ET_TEMPO, RUNTIME_CLASS(PCctTempo), IDS_TEMPO_PROPERTIES),
    Specific(ET_TEXT, RUNTIME_CLASS(PCctText), IDS_TEXT_PROPERTIES),
    Specific(ET_TIE, RUNTIME_CLASS(PCctTie), IDS_TIE_PROPERTIES),
    Specific(ET_TUPLET, RUNTIME_CLASS(PCctTuple), IDS_TUPLE_PROPERTIES),
    General(ET_ACCENT),
    General(ET_ACCIDENTAL),
    General(ET_ARPEGGIO),
    General(ET_BARLINE),
    General(ET_BRAC),
    General(ET_CHORDSYMBOL),
    General(ET_CLEF),
    General(ET_DYNAMIC),
    General(ET_FLOWCONTROL),
    General(ET_KEY),
    General(ET_LYRIC),
    General(ET_METER),
    General(ET_MORDENT),
    General(ET_GRACENOTE),
    General(ET_NOTE),
    General(ET_ORNAMENT),
    General(ET_PEDAL),
    General(ET_REPEAT),
    General(ET_REST),
    General(ET_SLUR),
    General(ET_TEMPO),
    General(ET_TEXT),
    General(ET_TIE),
    General(ET_TRANSPOSE),
    General(ET_TREMOLO),
    General(ET_TRILL),
    General(ET_TUPLET),
    General(ET_TURN),
};

// The notation's preference pages, in the "MusicScore" sheet after the
// pages other libraries give it.
CPluginPrefs s_prefsRecords[] = {
    {RUNTIME_CLASS(CPrefsPgCantrel), PREFS_MUSICSCORE, 100},
    {RUNTIME_CLASS(CPrefsPgFont), PREFS_MUSICSCORE, 110},
    {RUNTIME_CLASS(CPrefsPgNotation), PREFS_MUSICSCORE, 120},
};

// A type with no list yet counts as unlisted. Find compares addresses, so only this exact record
// counts as already listed.
bool IsListed(CPluginInspector& record) {
    const MCPtrList* list = CPluginInspector::GetPlugins(record.GetEventType(), 0);
    return list && list->Find(&record);
}

}  // namespace

// The guard lets this run more than once without adding any record twice.
void AddInspectorRecords() {
    for (CPluginInspector& record : s_inspectorRecords)
        if (!IsListed(record))
            CPluginInspector::AddPlugin(&record);
}

// The span covers the static array, so it stays valid for the whole program.
std::span<CPluginInspector> InspectorRecords() {
    return s_inspectorRecords;
}

// Uses the same address check as the inspector records, so repeated calls add each preference page
// only once.
void AddPrefsRecords() {
    MCPtrList& listed = CPluginPrefs::GetPlugins();
    for (CPluginPrefs& record : s_prefsRecords)
        if (!listed.Find(&record))
            CPluginPrefs::AddPlugin(&record);
}

std::span<CPluginPrefs> PrefsRecords() {
    return s_prefsRecords;
}
