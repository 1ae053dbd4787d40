#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "platform/ui/rich_text.h"
#include "platform/ui/window.h"
#include "shell/qvrt_relocation.h"

namespace platform {
class UserDefaults;
}

namespace shell {

inline constexpr double betaNoticeWindowWidth = 480;
inline constexpr double betaNoticeTextWidth = 440;
inline constexpr double betaNoticeTextInset = 20;
inline constexpr double betaNoticeMaximumContentHeight = 560;
inline constexpr platform::Size betaNoticeMinimumContentSize{320, 160};

// Counts the launches in the user default "LaunchCount" and shows the beta notice, the rich text
// of the bundle's "BetaNotice.html" with its links styled as links, on the second, ninth and
// thirteenth counted launch. Launches from a read-only volume or in a test environment are not
// counted. Main thread.
class BetaNotice : public std::enable_shared_from_this<BetaNotice> {
public:
    explicit BetaNotice(platform::UserDefaults& defaults) : defaults(defaults) {}

    platform::UserDefaults& defaults;
    // Kept after closing and shown again.
    std::shared_ptr<platform::Window> window;
    bool hasNotedLaunch = false;

    // Counts this launch, once per process, and shows the notice on a later turn when due.
    void noteLaunch(const Environment& environment, bool fromReadOnlyVolume);
    void showBetaNotice();
    // The notice's text with links in the link colour and underlined, the rest in the label
    // colour; none when the resource is missing or unreadable.
    std::optional<platform::RichText> loadBetaNoticeText();
};

// The counted launches that show the notice.
const std::set<std::int64_t>& betaNoticeLaunches();

// The window's content: the text scrolling, inset 20 by 20.
std::shared_ptr<platform::ScrollingTextView> betaNoticeTextView(platform::RichText text,
                                                                platform::Rect frame);

} // namespace shell
