#pragma once

#include <optional>

#include "platform/text/url.h"
#include "settings/settings_text.h"

namespace settings {

// The read-me in the program's resources ("Pomodeck Revela Read Me.html"), looked up once while
// the system is installed; none when the resources hold none.
const std::optional<platform::Url>& readMeResourceURL();
// The read-only copy made so far, if any.
std::optional<platform::Url>& readMeCopyURL();

// What the read-me button opens: the resource itself where it is read-only already (on a
// read-only volume, or installed where the user may not change it); else the copy made earlier
// while it exists, or a new copy; the resource when no copy can be made.
std::optional<platform::Url> readMeURLToOpen();
// Whether the user may change none of the file or folder tree: no item carries the write bit
// that applies to the user (owner, group or others). Links are not followed.
bool isReadOnlyForUser(const platform::Url& root);
// A copy of the source in a new folder of its own under the user's cache folder, where every
// application the user runs can read it, without write permissions; none on failure.
std::optional<platform::Url> makeReadOnlyReadMeCopy(const platform::Url& source);
// Clears the write bits of the root and of everything below it. Symbolic links are left alone
// and not followed, so nothing outside the tree changes; a failure skips that item.
void removeWritePermissions(const platform::Url& root);
void openReadMe();

// The help-style button in the General tab's corner, shown only when there is a read-me.
struct ReadMeButton {
    static bool isShown() { return readMeResourceURL().has_value(); }
    static SettingsText tooltip() {
        return SettingsText::localized("Open the Pomodeck Revela read me.");
    }
    static void press() { openReadMe(); }
};

} // namespace settings
