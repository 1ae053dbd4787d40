#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "menu/dynamic_menu_source.h"
#include "menu/recent_items_provider.h"
#include "platform/text/url.h"
#include "platform/ui/menu.h"

namespace menu {

// The delegate of one dynamic submenu: it knows what the submenu lists and answers the two
// actions that rows send it. Made only by the menu builder, with its source; the parent row
// keeps it alive as its represented object. Main thread.
class DynamicSubmenuDelegate : public platform::MenuDelegate, public platform::ActionTarget {
public:
    static constexpr std::string_view revealInFinderAction = "revealInFinder:";
    static constexpr std::string_view openApplicationAction = "openApplication:";

    explicit DynamicSubmenuDelegate(DynamicMenuSource source);
    static std::shared_ptr<DynamicSubmenuDelegate> make(DynamicMenuSource source);

    const DynamicMenuSource source;

    // The folder behind the source: the items folder for the items-folder kind, a folder's URL;
    // none for everything else.
    std::optional<platform::Url> sourceURL() const;
    // Shows the source folder in the file manager, only while the current event holds Command.
    void revealSource() const;

    // "revealInFinder:": revealSource. The sender is ignored.
    void revealInFinder(platform::MenuRow* sender);
    // "openApplication:": opens the application of a windows source (reveals it with Command);
    // nothing for any other source. The sender is ignored.
    void openApplication(platform::MenuRow* sender);
    bool performAction(std::string_view action, platform::MenuRow* sender) override;

    // Refills the submenu from scratch from the source's list.
    void populate(platform::Menu& menu);
    // From the recent-items cache; "Loading…" until a first result, which then fills the
    // submenu if it still exists.
    void populateRecents(platform::Menu& menu, RecentItemsProvider::Scope scope,
                         std::int64_t remainingDepth);
    // From the Shortcuts cache, likewise.
    void populateShortcuts(platform::Menu& menu);
    void populateWindows(platform::Menu& menu, std::int32_t processIdentifier);
    void populateLocations(platform::Menu& menu);

    // populate, each time the submenu is about to open.
    void menuNeedsUpdate(platform::Menu& menu) override;
    // Always false: a dynamic submenu is never listed just to be searched for a key.
    bool menuHasKeyEquivalent(platform::Menu& menu, const platform::Event& event) override;
};

} // namespace menu
