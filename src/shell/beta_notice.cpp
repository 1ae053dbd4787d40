#include "shell/beta_notice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/defaults/user_defaults.h"
#include "platform/main_queue.h"
#include "shell/kept_resource.h"
#include "shell/text_window.h"

namespace shell {

namespace {

constexpr std::string_view launchCountKey = "LaunchCount";

} // namespace

const std::set<std::int64_t>& betaNoticeLaunches() {
    static const std::set<std::int64_t> launches{2, 9, 13};
    return launches;
}

void BetaNotice::noteLaunch(const Environment& environment, bool fromReadOnlyVolume) {
    if (hasNotedLaunch)
        return;
    if (isTestEnvironment(environment) || fromReadOnlyVolume)
        return;
    // Set only after the exclusions, so an excluded call does not use up the one count this
    // process may make.
    hasNotedLaunch = true;
    // A missing default reads as 0, so the first counted launch stores 1. A stored 8 becomes 9,
    // which is in the set, and the notice is due.
    auto stored = defaults.integerForKey(launchCountKey);
    // The largest count stays: one more launch must not wrap it round.
    auto count = stored == std::numeric_limits<std::int64_t>::max() ? stored : stored + 1;
    (void)defaults.setInteger(count, launchCountKey);
    if (!betaNoticeLaunches().contains(count))
        return;
    std::weak_ptr<BetaNotice> weak = weak_from_this();
    platform::mainQueue().post([weak] {
        if (auto self = weak.lock())
            self->showBetaNotice();
    });
}

void BetaNotice::showBetaNotice() {
    if (window) {
        bringToFront(*window);
        return;
    }
    auto text = loadBetaNoticeText();
    if (!text)
        return;
    double measured = platform::richTextSystem().boundingHeight(*text, betaNoticeTextWidth);
    double height =
        std::min(betaNoticeMaximumContentHeight, std::ceil(measured + 2 * betaNoticeTextInset));
    platform::Rect frame{0, 0, betaNoticeWindowWidth, height};
    window =
        makeTextWindow(frame, "Pomodeck Revela Beta", betaNoticeTextView(std::move(*text), frame),
                       betaNoticeMinimumContentSize);
    bringToFront(*window);
}

std::optional<platform::RichText> BetaNotice::loadBetaNoticeText() {
    const auto& resource = keptResource("BetaNotice", "html");
    if (!resource)
        return std::nullopt;
    auto read = platform::richTextSystem().readHTML(*resource);
    if (!read)
        return std::nullopt;
    platform::RichText text = std::move(*read);
    text.enumerateLink([&text](const std::optional<std::string>& link, platform::TextRange range) {
        if (link) {
            text.setForegroundColor(range, platform::TextColor::linkColor());
            text.setUnderline(range, true);
        } else {
            text.setForegroundColor(range, platform::TextColor::labelColor());
        }
    });
    return text;
}

std::shared_ptr<platform::ScrollingTextView> betaNoticeTextView(platform::RichText text,
                                                                platform::Rect) {
    return std::make_shared<platform::ScrollingTextView>(
        std::move(text), platform::Size{betaNoticeTextInset, betaNoticeTextInset}, std::nullopt);
}

} // namespace shell
