/*
 * Asks the window server which Spaces hold a window and whether the menu bar shows on a Space. The
 * functions for this are looked up by name on first use and kept in an instance shared through the
 * current system. Both queries fetch that record first and fall back to a fixed answer when the
 * lookup failed.
 */
#include "system/menu_bar_visibility.h"

#include "platform/system.h"

namespace bridges {

namespace {

// All or nothing: each early return gives the empty record, because found() tests only copySpaces
// and the queries then call the other members unchecked.
MenuBarVisibility::WindowServerFunctions lookUp() {
    auto& server = platform::windowServer();
    MenuBarVisibility::WindowServerFunctions none;
    auto main = server.lookupSymbol("CGSMainConnectionID");
    auto* connection = std::get_if<platform::MainConnectionIDFunction>(&main);
    // The lookup has to hold the expected function type, and the function in it must not be empty.
    if (!connection || !*connection)
        return none;
    auto spaces = server.lookupSymbol("CGSCopySpaces");
    auto* copySpaces = std::get_if<platform::CopySpacesFunction>(&spaces);
    if (!copySpaces || !*copySpaces)
        return none;
    auto forWindows = server.lookupSymbol("CGSCopySpacesForWindows");
    auto* copyForWindows = std::get_if<platform::CopySpacesForWindowsFunction>(&forWindows);
    if (!copyForWindows || !*copyForWindows)
        return none;
    auto visible = server.lookupSymbol("CGSIsMenuBarVisibleOnSpace");
    auto* isVisible = std::get_if<platform::IsMenuBarVisibleOnSpaceFunction>(&visible);
    if (!isVisible || !*isVisible)
        return none;
    return {(*connection)(), *copySpaces, *copyForWindows, *isVisible};
}

struct LookedUpFunctions {
    MenuBarVisibility::WindowServerFunctions functions = lookUp();
};

} // namespace

const MenuBarVisibility::WindowServerFunctions& MenuBarVisibility::windowServerFunctions() {
    return platform::System::current()
        .sharedInstance<LookedUpFunctions>([] { return std::make_unique<LookedUpFunctions>(); })
        .functions;
}

std::optional<std::set<platform::SpaceID>>
MenuBarVisibility::readSpacesForWindow(platform::WindowID window) {
    auto& functions = windowServerFunctions();
    if (!functions.found())
        return std::nullopt;
    auto numbers = platform::PlistValue::array(
        {platform::PlistValue::integer(static_cast<std::int64_t>(window))});
    auto answer = functions.copySpacesForWindows(functions.connection, 7, numbers);
    auto* array = answer ? answer->asArray() : nullptr;
    // An empty list counts as no answer, so a returned set has at least one Space.
    if (!array || array->empty())
        return std::nullopt;
    std::set<platform::SpaceID> spaces;
    for (auto& element : *array) {
        auto* number = element.asInteger();
        // One element that is not an integer voids the whole answer, so a partial set is never
        // returned.
        if (!number)
            return std::nullopt;
        spaces.insert(static_cast<platform::SpaceID>(*number));
    }
    return spaces;
}

bool MenuBarVisibility::isMenuBarVisibleOnSpace(platform::SpaceID space) {
    auto& functions = windowServerFunctions();
    // Without the functions the menu bar is taken to be visible.
    if (!functions.found())
        return true;
    return functions.isMenuBarVisibleOnSpace(functions.connection, space) != 0;
}

} // namespace bridges
