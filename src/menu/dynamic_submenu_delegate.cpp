/*
 * Ties one dynamic submenu to its source: each time the submenu is about to open it is filled
 * again through populate, and the actions its rows send are answered from the same source. The
 * source is const, so the rows and the actions cannot come to disagree about what is listed.
 */
#include "menu/dynamic_submenu_delegate.h"

#include "menu/folder_listing.h"
#include "menu/menu_actions.h"
#include "platform/desktop/workspace.h"

namespace menu {

DynamicSubmenuDelegate::DynamicSubmenuDelegate(DynamicMenuSource source)
    : source(std::move(source)) {}

std::shared_ptr<DynamicSubmenuDelegate> DynamicSubmenuDelegate::make(DynamicMenuSource source) {
    return std::make_shared<DynamicSubmenuDelegate>(std::move(source));
}

std::optional<platform::Url> DynamicSubmenuDelegate::sourceURL() const {
    // Of the kinds, the items folder alone has a URL; the others yield nothing, which turns
    // revealing into a no-op for them.
    if (auto* kind = source.asKind())
        return kind->kind.kindCase() == model::MenuItemKind::pomodeckRevelaItems
                   ? std::optional(itemsFolderURL())
                   : std::nullopt;
    if (auto* folder = source.asFolder())
        return folder->url;
    return std::nullopt;
}

void DynamicSubmenuDelegate::revealSource() const {
    auto url = sourceURL();
    if (url && currentEventHoldsCommand())
        platform::workspace().activateFileViewerSelectingURLs({*url});
}

void DynamicSubmenuDelegate::revealInFinder(platform::MenuRow*) {
    revealSource();
}

void DynamicSubmenuDelegate::openApplication(platform::MenuRow*) {
    if (auto* windows = source.asApplicationWindows())
        openEntry(windows->application);
}

bool DynamicSubmenuDelegate::performAction(std::string_view action, platform::MenuRow* sender) {
    if (action == revealInFinderAction)
        revealInFinder(sender);
    else if (action == openApplicationAction)
        openApplication(sender);
    else
        return false;
    // True means the action was recognised, even when the source gave it nothing to do.
    return true;
}

void DynamicSubmenuDelegate::menuNeedsUpdate(platform::Menu& menu) {
    populate(menu);
}

bool DynamicSubmenuDelegate::menuHasKeyEquivalent(platform::Menu&, const platform::Event&) {
    return false;
}

} // namespace menu
