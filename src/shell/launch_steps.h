#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/single_instance.h"
#include "shell/beta_notice.h"
#include "shell/qvrt_relocation.h"

// The parts of the program's launch that concern updates, the services entry, the copy into an
// Applications folder and the beta notice: the --add-to-items option on the command line, and the
// steps of finishing the launch that call them.
namespace shell {

inline constexpr std::string_view addToItemsOption = "--add-to-items";

// The request this launch makes on its command line (the program's arguments without its own
// path): the files after "--add-to-items" as a text/uri-list of file URLs for the
// "addToPomodeckRevelaItems" service, or no list at all when it would be larger than 1 MiB.
// None without the option.
std::optional<platform::ServiceRequest>
launchServiceRequest(const std::vector<std::string>& arguments);

// Claims the single instance for a launch with a request. When another copy runs, it is handed
// the request, and the launch ends: 0, or 1 with the copy's error (or its silence) on standard
// error. None: this process is the instance; it serves the request itself once start-up has set
// the services provider, an error going to standard error.
std::optional<int> claimWithServiceRequest(std::function<void()> onActivate,
                                           const platform::ServiceRequest& request);

// The process's environment.
Environment processEnvironment();

// Step 2 of finishing the launch: true when this process is being replaced by a copy and
// start-up must stop.
bool relocateAtLaunch();
// Step 5: the services entry is served from now on.
void setServicesProviderAtLaunch();
// Step 6: the shared update wrapper, made here on first use, starts.
void startUpdaterAtLaunch();
// Step 7: the launch of a prerelease build is counted for the beta notice.
void noteLaunchForBetaNotice(BetaNotice& notice);

} // namespace shell
