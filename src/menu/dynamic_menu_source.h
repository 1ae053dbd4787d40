#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "menu/dynamic_entry.h"
#include "model/item_location.h"
#include "model/menu_item_kind.h"
#include "platform/text/url.h"

namespace menu {

// What a dynamic submenu lists. remainingDepth counts the folder levels that may still open as
// submenus below this one.
struct DynamicMenuSource {
    // A dynamic item of the user's menu.
    struct Kind {
        model::MenuItemKind kind;
        std::optional<model::ItemLocation> location;
        std::int64_t remainingDepth = 0;
    };
    // A folder of the user's menu, or a sub-folder met while listing one.
    struct Folder {
        platform::Url url;
        std::int64_t remainingDepth = 0;
        // The folder is one of the user's own (a folder of the menu, the items folder, or a
        // folder below them), whose files may carry global shortcuts.
        bool withinUserFolders = false;
    };
    // The windows of one running application.
    struct ApplicationWindows {
        std::int32_t processIdentifier = 0;
        DynamicEntry application;
    };

    std::variant<Kind, Folder, ApplicationWindows> value;

    static DynamicMenuSource kind(model::MenuItemKind kind,
                                  std::optional<model::ItemLocation> location,
                                  std::int64_t remainingDepth) {
        return {Kind{std::move(kind), std::move(location), remainingDepth}};
    }
    static DynamicMenuSource folder(platform::Url url, std::int64_t remainingDepth,
                                    bool withinUserFolders) {
        return {Folder{std::move(url), remainingDepth, withinUserFolders}};
    }
    static DynamicMenuSource applicationWindows(std::int32_t processIdentifier,
                                                DynamicEntry application) {
        return {ApplicationWindows{processIdentifier, std::move(application)}};
    }

    const Kind* asKind() const { return std::get_if<Kind>(&value); }
    const Folder* asFolder() const { return std::get_if<Folder>(&value); }
    const ApplicationWindows* asApplicationWindows() const {
        return std::get_if<ApplicationWindows>(&value);
    }
};

} // namespace menu
