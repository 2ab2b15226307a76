// The notation plug-in's inspector pages, as registration records.
//
// One table of 43 inspector records (pluginrecords.h), each (event type, page
// class, this library, title string, order): first the element-specific
// pages with order 5, then the general page for 28 element types with order
// 100, so an element's own page comes before the general one. The text page
// serves lyrics and texts through two records, hence two page objects.
//
// The records are static objects of the plug-in; each makes its page on
// first request and owns it. UI thread, at start-up.
#pragma once

#include <span>

class CPluginInspector;

// Enters every record of the table, in table order, into its event type's
// list. A record already listed is left alone, so a second start of the
// plug-in lists nothing twice.
void AddInspectorRecords();

// The table, in registration order.
std::span<CPluginInspector> InspectorRecords();
