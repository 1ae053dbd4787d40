/*
 * Decides which menu item kinds can work on this desktop and prunes item trees to match. A kind is
 * mapped to the system place it depends on, the platform is asked whether that place exists, and a
 * missing one yields a reason text. The pruning treats the presence of a reason as the signal to
 * drop an item.
 */
#include "model/kind_availability.h"

#include <algorithm>

namespace model {

using platform::SystemPlace;

std::optional<SystemPlace> placeOfKind(const MenuItemKind& kind) {
    switch (kind.kindCase()) {
    case MenuItemKind::aboutThisMac:
        return SystemPlace::aboutPage;
    case MenuItemKind::softwareUpdate:
        return SystemPlace::softwareUpdate;
    case MenuItemKind::appStore:
        return SystemPlace::softwareCenter;
    case MenuItemKind::simpleSystemPrefs:
        return SystemPlace::settings;
    case MenuItemKind::forceQuit:
        return SystemPlace::taskManager;
    case MenuItemKind::dockMenu:
    case MenuItemKind::dockPrefs:
    case MenuItemKind::dockMagnification:
    case MenuItemKind::dockHiding:
    case MenuItemKind::dockPosLeft:
    case MenuItemKind::dockPosBottom:
    case MenuItemKind::dockPosRight:
        return SystemPlace::dock;
    case MenuItemKind::location:
        return SystemPlace::networkLocations;
    case MenuItemKind::shortcuts:
        return SystemPlace::shortcuts;
    // Kinds not listed count as needing nothing and are therefore kept everywhere; a new kind that
    // depends on a place needs a case above.
    default:
        return std::nullopt;
    }
}

std::optional<std::string> missingPlaceReason(const MenuItemKind& kind) {
    auto place = placeOfKind(kind);
    // The empty check comes first, as *place may be read only when a place is set.
    if (!place || platform::systemPlaces().has(*place))
        return std::nullopt;
    switch (*place) {
    case SystemPlace::aboutPage:
        return "This desktop has no page about this computer.";
    case SystemPlace::systemInformation:
        return "This desktop has no system information application.";
    case SystemPlace::softwareUpdate:
        return "This desktop has no software updater.";
    case SystemPlace::softwareCenter:
        return "This desktop has no software center.";
    case SystemPlace::settings:
        return "This desktop has no settings application.";
    case SystemPlace::taskManager:
        return "This desktop has no task manager.";
    case SystemPlace::dock:
        return "This desktop has no Dock.";
    case SystemPlace::networkLocations:
        return "The network-location tool is not installed on this computer.";
    case SystemPlace::shortcuts:
        return "The Shortcuts command-line tool is not installed on this computer.";
    }
    return std::nullopt;
}

std::vector<MenuItem> withoutMissingPlaces(std::vector<MenuItem> items) {
    // An item leaves together with its whole subtree, so only the children of kept items are
    // visited below.
    auto removed =
        std::erase_if(items, [](const MenuItem& item) { return missingPlaceReason(item.kind); });
    for (auto& item : items)
        item.children = withoutMissingPlaces(std::move(item.children));
    // The count covers this level alone: a level that lost nothing keeps its separators as they
    // were, even leading or doubled ones, whatever its submenus lost.
    if (removed == 0)
        return items;
    // A group whose rows all went leaves no line of its own behind.
    auto isSeparator = [](const MenuItem& item) {
        return item.kind.kindCase() == MenuItemKind::separator;
    };
    std::vector<MenuItem> tidy;
    for (auto& item : items) {
        // Skips a separator at the start or right after another. With A missing, separator, A,
        // separator, B, separator is first cut to separator, separator, B, separator, and this
        // loop leaves B, separator.
        if (isSeparator(item) && (tidy.empty() || isSeparator(tidy.back())))
            continue;
        tidy.push_back(std::move(item));
    }
    // The loop never keeps two separators in a row, so removing one is enough; the example ends as
    // B alone.
    if (!tidy.empty() && isSeparator(tidy.back()))
        tidy.pop_back();
    return tidy;
}

} // namespace model
