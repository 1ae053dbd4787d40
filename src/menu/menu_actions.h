#pragma once

#include "menu/dynamic_entry.h"
#include "platform/text/url.h"

// What a chosen row does. Main thread.
namespace menu {

// Whether the application's current event holds Command: an action that can reveal instead of
// open then reveals. With no current event (a global hot key) it opens.
bool currentEventHoldsCommand();

// Command held: shows the URL in the file manager; otherwise opens it.
void openOrReveal(const platform::Url& url);
// Command held: shows the entry's file (nothing without one); otherwise opens its URL (nothing
// without one).
void openEntry(const DynamicEntry& entry);

} // namespace menu
