#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/dynamic_entry.h"
#include "menu/dynamic_menu_source.h"
#include "menu/dynamic_submenu_delegate.h"
#include "model/key_equivalent.h"
#include "model/menu_item.h"
#include "platform/text/url.h"
#include "platform/ui/font.h"
#include "platform/ui/menu.h"

// Turns the user's menu tree into menu rows, anew at every opening of a top-level menu. Whether
// Command is held is the caller's reading of the keys when the menu opens, handed down to every
// row of a static submenu. Main thread.
namespace menu {

inline constexpr std::string_view quitItemIdentifier = "QuitPomodeckRevela";
inline constexpr std::string_view loadingTitle = "Loading…";
inline constexpr std::string_view noItemsTitle = "No Items";
inline constexpr std::string_view missingTargetToolTip =
    "This item points at a file that no longer exists. Choose a new target in Settings.";

// The menu font at the standard size, italic when that font exists; made once.
const platform::Font& italicMenuFont();

// The row of one model item; none for a hidden item.
std::shared_ptr<platform::MenuRow> makeMenuItem(const model::MenuItem& item, bool commandHeld);
// A row whose submenu holds the children's rows with their alternates, or "No Items".
std::shared_ptr<platform::MenuRow> makeSubmenuItem(const std::string& title,
                                                   const std::vector<model::MenuItem>& children,
                                                   bool commandHeld);
// The Option alternate of an item; none for most kinds and for hidden items.
std::shared_ptr<platform::MenuRow> alternateItem(const model::MenuItem& item);
// Adds the alternate right after the row just added to the menu, with the masks that make it
// show for Option, or drops it when the row's own shortcut holds Option already.
void addAlternate(platform::Menu& menu, platform::MenuRow& row,
                  std::shared_ptr<platform::MenuRow> alternate);
// The footer of a top-level menu: Customize, and with Option held Check for Updates and, when
// addQuit, Quit.
void appendFooter(platform::Menu& menu, bool optionHeld, bool addQuit);
// Whether the menu or any submenu holds the row of a Quit item.
bool containsQuitItem(const platform::Menu& menu);

std::shared_ptr<platform::MenuRow> commandItem(const model::MenuItem& item);
std::shared_ptr<platform::MenuRow> fileItem(const model::MenuItem& item, bool commandHeld);
// A row whose submenu shows "Loading…" until its delegate fills it.
std::shared_ptr<platform::MenuRow> folderSubmenuItem(const std::string& title,
                                                     DynamicMenuSource source, bool commandHeld);
std::shared_ptr<platform::MenuRow> applicationSubmenuItem(const DynamicEntry& entry,
                                                          std::int32_t processIdentifier);
// The row of one entry of a dynamic list. withinUserFolders says whether the list is one of the
// user's own folders; a sub-folder's submenu inherits it.
std::shared_ptr<platform::MenuRow> entryItem(const DynamicEntry& entry, std::int64_t remainingDepth,
                                             bool commandHeld, bool withinUserFolders);
// A disabled row with the title.
std::shared_ptr<platform::MenuRow> disabledRow(std::string_view title);
// A submenu with the title whose rows keep the enabled state they are given.
std::shared_ptr<platform::Menu> submenuTitled(const std::string& title);
// A disabled row in the italic font with a tooltip.
std::shared_ptr<platform::MenuRow> noteItem(const std::string& title, const std::string& toolTip);
// An enabled row that runs the closure when chosen.
std::shared_ptr<platform::MenuRow> actionItem(const std::string& title,
                                              std::function<void()> action);

// Give the row its icon, when icons are shown.
void applyKindIcon(const model::MenuItemKind& kind, platform::MenuRow& row);
void applyFileIcon(const std::optional<platform::Url>& url, platform::MenuRow& row);
void applyKeyEquivalent(platform::MenuRow& row,
                        const std::optional<model::KeyEquivalentSpec>& spec);
// The key-equivalent character of "esc" (U+001B) and "f1" to "f15" (U+F704 to U+F712), named
// in any case; none for any other name.
std::optional<std::string> namedKeyEquivalent(std::string_view name);
// With Command held, a folder row whose source has a folder reveals it when chosen.
void wireRevealAction(platform::MenuRow& row,
                      const std::shared_ptr<DynamicSubmenuDelegate>& delegate, bool commandHeld);

// The rows of the Dock submenu: the bundle's "DockMenu.plist" in the older item format, read
// once; empty when it is missing or not an array of dictionaries.
const std::vector<model::MenuItem>& dockMenuTemplate();

} // namespace menu
