// The notation plug-in's inspector and preference pages, as registration
// records.
//
// One table of 43 inspector records (pluginrecords.h), each (event type, page
// class, this library, title string, order): first the element-specific
// pages with order 5, then the general page for 28 element types with order
// 100, so an element's own page comes before the general one. The text page
// serves lyrics and texts through two records, hence two page objects.
//
// The three preference records (preference category 3, orders 100, 110 and
// 120: the view page, the font page, the notation page) follow.
//
// The records are static objects of the plug-in. An inspector record makes
// its page on first request and owns it; a preference record makes a new
// page for the sheet at each request. UI thread, at start-up.
#pragma once

#include <span>

class CPluginInspector;
class CPluginPrefs;

// Enters every record of the table, in table order, into its event type's
// list. A record already listed is left alone, so a second start of the
// plug-in lists nothing twice.
void AddInspectorRecords();

// The table, in registration order.
std::span<CPluginInspector> InspectorRecords();

// Enters the three preference records, in table order, into the preference
// registry; a record already listed is left alone, as above.
void AddPrefsRecords();

// The preference records, in registration order.
std::span<CPluginPrefs> PrefsRecords();
