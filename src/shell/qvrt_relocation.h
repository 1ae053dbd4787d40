#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/text/url.h"
#include "platform/ui/alert.h"

namespace shell {

using Environment = std::map<std::string, std::string>;

// Where a misplaced copy of the program runs.
enum class RelocationKind { translocated, diskImage };

// The launch check that offers to copy a program running from a place it cannot stay in (a
// mounted disk image) into an Applications folder, and restarts it from there. True: this
// process is being replaced by the copy, start-up must stop. Main thread.
bool relocateIfNeeded(const platform::Url& bundleURL, const Environment& environment);

// Whether the environment names a test run.
bool isTestEnvironment(const Environment& environment);

std::optional<RelocationKind> relocationKind(const platform::Url& bundleURL);
bool isDiskImageVolume(const platform::Url& bundleURL);
// The system folder for self-contained programs when it can be written, else the user's own;
// none when there is neither. The user's folder may not exist yet: it is made only when the
// copy is made, so that declining the offer leaves nothing behind.
std::optional<platform::Url> applicationsFolder();

// Where the copy goes in the folder: the bundle's own name, or the first of its numbered
// variants that is free or holds an earlier copy of the program. Only such a copy makes way;
// anything else stays.
struct CopyPlace {
    std::string path;
    bool replacesEarlierCopy = false;
    // Something other than a copy of the program has the bundle's own name.
    bool ownNameTaken = false;
    friend bool operator==(const CopyPlace&, const CopyPlace&) = default;
};
std::expected<CopyPlace, platform::Failure> copyPlace(const platform::Url& bundleURL,
                                                      const platform::Url& folder);
// Copies the bundle into the folder at its copy place, making the folder when missing, and
// returns the installed copy.
std::expected<platform::Url, platform::Failure> copyApplication(const platform::Url& bundleURL,
                                                                const platform::Url& folder);
// Removes the quarantine marks of the tree, never following links; never fails.
void clearQuarantine(const platform::Url& root);
// Starts the copy as a new instance, then ends this process.
void relaunchCopy(const platform::Url& copy);

// The name of the program in the texts: the bundle's last path component without an "app"
// extension.
std::string applicationName(const platform::Url& bundleURL);
// A folder's path in the texts: its file-system path without a trailing "/" ("/" stays).
std::string folderPathText(const platform::Url& folder);
std::string relocationPrompt(const std::string& name, const platform::Url& folder);
std::string relocationReason(const std::string& name, RelocationKind kind);
// The offer; it says when the copy replaces an earlier one or takes another name.
platform::Alert relocationAlert(const std::string& name, RelocationKind kind,
                                const platform::Url& folder, const CopyPlace& place);

} // namespace shell
