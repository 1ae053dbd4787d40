/*
 * Builds rows recursively from model items and from the entries of dynamic lists. makeMenuItem
 * picks a shape for an item: a static submenu filled at once, a dynamic submenu that starts with a
 * loading row and a delegate, or a command row whose closure leads back to the menu actions.
 * entryItem does the same for list entries, counting the scan depth down as folders nest. Targets
 * are held weakly by their rows, so the represented object of an action or dynamic row owns its
 * target or delegate and must stay in place. Alternates are attached only after their main row is
 * in the menu and has its shortcut, because both position and modifiers are taken from it.
 */
#include "menu/menu_builder.h"

#include "menu/folder_listing.h"
#include "menu/menu_action_target.h"
#include "menu/menu_actions.h"
#include "menu/menu_icons.h"
#include "menu/system_locations.h"
#include "model/kind_availability.h"
#include "model/legacy_item_format.h"
#include "model/preferences.h"
#include "platform/defaults/bundle.h"
#include "platform/desktop/workspace.h"
#include "platform/input/event_modifiers.h"
#include "platform/system.h"
#include "platform/text/text.h"
#include "platform/ui/application.h"
#include "shell/settings_opener/settings_opener.h"
#include "shell/updater/qvrt_updater.h"
#include "system/badge_counts.h"

namespace menu {

namespace {

using Kind = model::MenuItemKind;
using platform::Menu;
using platform::MenuRow;
namespace modifier = platform::event_modifier;

// The once-made values of the builder, kept while the system is installed.
struct BuilderConstants {
    platform::Font italicFont;
    std::vector<model::MenuItem> dockMenu;
};

std::vector<model::MenuItem> readDockMenu() {
    auto list = platform::dictionaryArrayResource("DockMenu", "plist");
    return list ? model::legacyItems(*list) : std::vector<model::MenuItem>{};
}

// Built on the first request and owned by the current System; italicMenuFont and dockMenuTemplate
// return references into it, so those should not be kept beyond that System.
BuilderConstants& constants() {
    return platform::System::current().sharedInstance<BuilderConstants>([] {
        auto menuFont = platform::fonts().menuFont(0);
        // A menu font without an italic variant is used upright, so noteItem has a font in either
        // case.
        auto italic = platform::fonts().italicVariant(menuFont);
        return std::make_unique<BuilderConstants>(
            BuilderConstants{italic.value_or(menuFont), readDockMenu()});
    });
}

// Kinds whose rows are listed by a delegate when the submenu is shown. makeMenuItem asks only
// after looking for children, so an item here that has children of its own never gets the dynamic
// list.
bool isDynamicKind(Kind::Case kind) {
    switch (kind) {
    case Kind::pomodeckRevelaItems:
    case Kind::mountedVolumes:
    case Kind::recentItems:
    case Kind::recentApps:
    case Kind::recentDocs:
    case Kind::recentFolders:
    case Kind::recentServers:
    case Kind::runningApplications:
    case Kind::shortcuts:
    case Kind::ipAddress:
    case Kind::systemPrefs:
    case Kind::location:
        return true;
    default:
        return false;
    }
}

std::int64_t scanDepth(const model::MenuItem& item) {
    // A depth set on the item wins even when it is 0; the preference fills in only when none is
    // set. With 0, entryItem makes plain rows of folders instead of submenus.
    return item.scanDepth.value_or(model::Preferences::shared().maximumScanDepth());
}

void applyBadge(const model::MenuItem& item, MenuRow& row) {
    auto kind = item.kind.kindCase();
    // Tested first so that rows which can have no badge do not cause the counts to be updated.
    if (!bridges::badgeKinds().contains(kind))
        return;
    auto counts = bridges::updateBadgeCounts();
    // The last branch takes whatever badge kind is neither softwareUpdate nor appStore, so a kind
    // added to badgeKinds would show the settings count unless it gets a branch here.
    std::int64_t count = kind == Kind::softwareUpdate ? counts.softwareUpdate
                         : kind == Kind::appStore     ? counts.appStore
                                                      : counts.systemSettingsAttention;
    if (count > 0)
        row.setBadge(platform::MenuBadge::updates(count));
}

// UTF-8 of one code point of the Basic Multilingual Plane.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The function keys land here: U+F704 becomes the bytes EF 9C 84, from the top 4, middle 6
        // and low 6 bits. Escape, U+001B, is below 0x80 and stays a single byte.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::shared_ptr<MenuRow> systemInformationItem(const model::MenuItem& item) {
    // Without the application the row would do nothing.
    auto application = systemInformationURL();
    if (!application)
        return nullptr;
    // The closure looks the application up again when the row is chosen, rather than keeping the
    // URL found while building.
    auto row = actionItem("System Information", [] {
        if (auto application = systemInformationURL())
            platform::workspace().openURL(*application);
    });
    applyFileIcon(application, *row);
    applyKeyEquivalent(*row, item.keyEquivalent);
    return row;
}

// An item whose kind needs a place this system lacks: a disabled row that says why.
std::shared_ptr<MenuRow> missingPlaceItem(const model::MenuItem& item, const std::string& reason) {
    auto row = disabledRow(item.displayTitle());
    row->setToolTip(reason);
    applyKindIcon(item.kind, *row);
    // The shortcut is still displayed although the row cannot be chosen; performMenuItem refuses
    // the same kinds, which covers the hot key.
    applyKeyEquivalent(*row, item.keyEquivalent);
    return row;
}

// Makes a fresh item of the forced kind, so title, icon and action come from that kind. Only the
// shortcut is carried over: an alternate must share its key with the main row and differ in
// modifiers, which addAlternate then sets.
std::shared_ptr<MenuRow> forcedSessionItem(const model::MenuItem& item, Kind::Case forced) {
    model::MenuItem copy(forced);
    copy.keyEquivalent = item.keyEquivalent;
    return commandItem(copy);
}

std::shared_ptr<MenuRow> forceQuitFrontmostItem(const model::MenuItem& item) {
    auto frontmost = platform::workspace().frontmostApplication();
    // No alternate is offered when nothing is in front, when this program itself is, or when the
    // application has no name to put in the title.
    if (!frontmost || frontmost->processIdentifier == platform::application().processIdentifier() ||
        !frontmost->localizedName || frontmost->localizedName->empty())
        return nullptr;
    // The application is captured by value as it was at building time, so the row ends the one its
    // title names even if another has come to the front since.
    auto row = actionItem("Force Quit " + *frontmost->localizedName,
                          [application = *frontmost] { quitApplication(application); });
    applyFileIcon(frontmost->bundleURL, *row);
    applyKeyEquivalent(*row, item.keyEquivalent);
    return row;
}

} // namespace

std::shared_ptr<MenuRow> disabledRow(std::string_view title) {
    auto row = MenuRow::make(std::string(title));
    row->setEnabled(false);
    return row;
}

std::shared_ptr<Menu> submenuTitled(const std::string& title) {
    auto menu = Menu::make(title);
    // With automatic enabling on, the menu would decide the state of its rows itself and override
    // the setEnabled(false) of disabledRow.
    menu->setAutoenablesItems(false);
    return menu;
}

const platform::Font& italicMenuFont() {
    return constants().italicFont;
}

const std::vector<model::MenuItem>& dockMenuTemplate() {
    return constants().dockMenu;
}

// The order of the tests matters: hidden items vanish first, then a missing place yields its
// disabled row even for an item with children, and only then does the kind choose the shape. The
// cases that return from the switch do not reach applyBadge.
std::shared_ptr<MenuRow> makeMenuItem(const model::MenuItem& item, bool commandHeld) {
    if (item.isHidden)
        return nullptr;
    if (auto reason = model::missingPlaceReason(item.kind))
        return missingPlaceItem(item, *reason);
    auto kind = item.kind.kindCase();
    std::shared_ptr<MenuRow> row;
    switch (kind) {
    case Kind::separator:
        return MenuRow::separator();
    case Kind::fsObject:
        return fileItem(item, commandHeld);
    case Kind::dockMenu:
        // The template goes through makeMenuItem again by way of makeSubmenuItem, so it must not
        // contain a dockMenu item itself: the recursion would not end.
        row = makeSubmenuItem(item.displayTitle(), dockMenuTemplate(), commandHeld);
        applyKindIcon(item.kind, *row);
        return row;
    case Kind::quitPomodeckRevela:
        row = commandItem(item);
        // The mark by which containsQuitItem finds this row; it works whatever the title says.
        row->setIdentifier(std::string(quitItemIdentifier));
        return row;
    default:
        break;
    }
    // Children take precedence over the kind: an item of a dynamic kind that has children shows
    // them and not its list.
    if (kind == Kind::submenu || !item.children.empty()) {
        row = makeSubmenuItem(item.displayTitle(), item.children, commandHeld);
    } else if (isDynamicKind(kind)) {
        row = folderSubmenuItem(item.displayTitle(),
                                DynamicMenuSource::kind(item.kind, item.location, scanDepth(item)),
                                commandHeld);
        applyKindIcon(item.kind, *row);
    } else {
        row = commandItem(item);
    }
    applyBadge(item, *row);
    return row;
}

std::shared_ptr<MenuRow> makeSubmenuItem(const std::string& title,
                                         const std::vector<model::MenuItem>& children,
                                         bool commandHeld) {
    auto row = MenuRow::make(title);
    auto submenu = submenuTitled(title);
    for (auto& child : children) {
        auto childRow = makeMenuItem(child, commandHeld);
        if (!childRow)
            continue;
        // The row has to be in the submenu before its alternate is made, since addAlternate looks
        // up its index there.
        submenu->addItem(childRow);
        addAlternate(*submenu, *childRow, alternateItem(child));
    }
    // Counts rows rather than children, so a submenu whose children are all hidden gets the
    // placeholder too.
    if (submenu->numberOfItems() == 0)
        submenu->addItem(disabledRow(std::string(noItemsTitle)));
    row->setSubmenu(std::move(submenu));
    return row;
}

void addAlternate(Menu& menu, MenuRow& row, std::shared_ptr<MenuRow> alternate) {
    if (!alternate)
        return;
    if (!row.keyEquivalent().empty()) {
        // Option could not tell the two rows apart if the main one already uses it, so the
        // alternate is given up.
        if (row.keyEquivalentModifierMask() & modifier::option)
            return;
        // Replaces the mask the alternate got from applyKeyEquivalent, so it must come after that
        // call. A main row on Shift-Command gives an alternate on Option-Shift-Command.
        alternate->setKeyEquivalentModifierMask(row.keyEquivalentModifierMask() | modifier::option);
    } else {
        // Without a key the masks alone decide which of the pair is visible: none for the main
        // row, Option for the alternate. The main row's mask is cleared explicitly, as a row's
        // default mask need not be empty.
        row.setKeyEquivalentModifierMask(0);
        alternate->setKeyEquivalentModifierMask(modifier::option);
    }
    alternate->setAlternate(true);
    // An alternate works only directly below its main row. If the row is not found in the menu,
    // the alternate goes to the end.
    auto index = menu.indexOfItem(row);
    menu.insertItem(std::move(alternate), index ? *index + 1 : menu.numberOfItems());
}

// Several helpers can return nothing as well, for instance when there is no frontmost application
// to quit; addAlternate accepts that and leaves the main row alone.
std::shared_ptr<MenuRow> alternateItem(const model::MenuItem& item) {
    if (item.isHidden)
        return nullptr;
    switch (item.kind.kindCase()) {
    case Kind::aboutThisMac:
        return systemInformationItem(item);
    case Kind::restart:
        return forcedSessionItem(item, Kind::restartForced);
    case Kind::shutdown:
        return forcedSessionItem(item, Kind::shutdownForced);
    case Kind::logOut:
        return forcedSessionItem(item, Kind::logOutForced);
    case Kind::forceQuit:
        return forceQuitFrontmostItem(item);
    default:
        return nullptr;
    }
}

void appendFooter(Menu& menu, bool optionHeld, bool addQuit) {
    menu.addItem(MenuRow::separator());
    auto customize = actionItem("Customize Pomodeck Revela…", [] { shell::openSettings(); });
    customize->setKeyEquivalent(",");
    customize->setKeyEquivalentModifierMask(modifier::command);
    applyKindIcon(Kind::customizePomodeckRevela, *customize);
    menu.addItem(customize);
    if (!optionHeld)
        return;
    auto update =
        actionItem("Check for Updates…", [] { shell::QVRTUpdater::shared().runUpdateCheck(); });
    // Read once while the menu is being built; the row does not follow later changes while it is
    // open.
    update->setEnabled(shell::QVRTUpdater::shared().canCheckForUpdates());
    menu.addItem(update);
    if (!addQuit)
        return;
    // This row gets no quitItemIdentifier, so containsQuitItem reports only Quit rows made from
    // model items, not the one in the footer.
    auto quit = actionItem("Quit Pomodeck Revela", [] { platform::application().terminate(); });
    quit->setKeyEquivalent("q");
    quit->setKeyEquivalentModifierMask(modifier::command);
    menu.addItem(quit);
}

// Searches depth first and stops at the first match. A dynamic submenu is searched only for the
// rows it holds at that moment, which is just the loading row until its delegate has filled it.
bool containsQuitItem(const Menu& menu) {
    for (auto& row : menu.items()) {
        if (row->identifier() == quitItemIdentifier)
            return true;
        if (row->submenu() && containsQuitItem(*row->submenu()))
            return true;
    }
    return false;
}

std::shared_ptr<MenuRow> commandItem(const model::MenuItem& item) {
    std::shared_ptr<MenuRow> row;
    int number = item.kind.number();
    // The test relies on the numeric order of the kinds, both ends included. A kind numbered
    // outside this range gets a disabled row, so a new working kind must fall inside it or widen
    // it.
    if (number >= Kind::separator && number <= Kind::dockPosRight) {
        // The closure owns a copy of the item, so the row stays usable if the model changes while
        // the menu is open.
        row = actionItem(item.displayTitle(), [copy = item] { performMenuItem(copy); });
    } else {
        row = disabledRow(item.displayTitle());
    }
    row->setToolTip(item.kind.unsupportedExplanation());
    applyKindIcon(item.kind, *row);
    applyKeyEquivalent(*row, item.keyEquivalent);
    return row;
}

std::shared_ptr<MenuRow> fileItem(const model::MenuItem& item, bool commandHeld) {
    // No location and a location that does not resolve both lead to the same disabled row with the
    // missing-target tool tip.
    auto resolved = item.location ? item.location->resolve() : std::nullopt;
    if (!resolved) {
        auto row = disabledRow(item.displayTitle());
        row->setToolTip(std::string(missingTargetToolTip));
        return row;
    }
    const auto& url = resolved->first;
    auto entry = fileEntry(url);
    // An alias file stands for its target, which the desktop can open and list.
    auto target = entry.url.value_or(url);
    std::shared_ptr<MenuRow> row;
    // Whether the entry is a folder is judged after following an alias, so an alias file to a
    // folder becomes a submenu that lists the target.
    if (entry.isFolder()) {
        row = folderSubmenuItem(item.displayTitle(),
                                DynamicMenuSource::folder(target, scanDepth(item), true),
                                commandHeld);
    } else {
        row = actionItem(item.displayTitle(), [target] { openOrReveal(target); });
    }
    // The icon is taken from the item's own file, while opening and listing use the target.
    applyFileIcon(url, *row);
    applyKeyEquivalent(*row, item.keyEquivalent);
    return row;
}

std::shared_ptr<MenuRow> folderSubmenuItem(const std::string& title, DynamicMenuSource source,
                                           bool commandHeld) {
    auto row = MenuRow::make(title);
    auto submenu = submenuTitled(title);
    auto delegate = DynamicSubmenuDelegate::make(std::move(source));
    submenu->setDelegate(delegate);
    // Makes the row an owner of the delegate. The target set by wireRevealAction is weak and would
    // not keep it alive.
    row->setRepresentedObject(delegate);
    // Keeps the submenu from being empty before the delegate supplies the real rows.
    submenu->addItem(disabledRow(std::string(loadingTitle)));
    row->setSubmenu(std::move(submenu));
    wireRevealAction(*row, delegate, commandHeld);
    return row;
}

void wireRevealAction(MenuRow& row, const std::shared_ptr<DynamicSubmenuDelegate>& delegate,
                      bool commandHeld) {
    // A row that returns here has no action of its own, and choosing it only opens its submenu.
    // Sources without a folder have nothing to reveal, so for them Command changes nothing.
    if (!commandHeld || !delegate->sourceURL())
        return;
    row.setTarget(delegate);
    row.setAction(std::string(DynamicSubmenuDelegate::revealInFinderAction));
}

std::shared_ptr<MenuRow> applicationSubmenuItem(const DynamicEntry& entry,
                                                std::int32_t processIdentifier) {
    auto row = MenuRow::make(entry.title);
    auto submenu = submenuTitled(entry.title);
    auto delegate = DynamicSubmenuDelegate::make(
        DynamicMenuSource::applicationWindows(processIdentifier, entry));
    submenu->setDelegate(delegate);
    row->setRepresentedObject(delegate);
    submenu->addItem(disabledRow(std::string(loadingTitle)));
    row->setSubmenu(std::move(submenu));
    // Unlike a folder row, this one gets its action whether or not Command is held; the delegate
    // answers it.
    row->setTarget(delegate);
    row->setAction(std::string(DynamicSubmenuDelegate::openApplicationAction));
    applyFileIcon(entry.fileURL, *row);
    return row;
}

// The tests run from special to general: separator, unavailable entry, folder with depth left,
// application with windows, entry without a URL, plain row. A folder met with no depth left falls
// through and is normally a plain row that openEntry handles.
std::shared_ptr<MenuRow> entryItem(const DynamicEntry& entry, std::int64_t remainingDepth,
                                   bool commandHeld, bool withinUserFolders) {
    if (entry.isSeparator)
        return MenuRow::separator();
    std::shared_ptr<MenuRow> row;
    if (entry.unavailabilityReason) {
        row = noteItem(entry.title, *entry.unavailabilityReason);
    } else if (entry.isFolder() && remainingDepth >= 1 && entry.url) {
        // Each level uses up one step: at depth 2 the submenu's source gets 1, the folders in it
        // get 0, and folders listed at 0 have no submenu.
        row = folderSubmenuItem(
            entry.title,
            DynamicMenuSource::folder(*entry.url, remainingDepth - 1, withinUserFolders),
            commandHeld);
    } else if (entry.processIdentifier && model::Preferences::shared().showsApplicationWindows() &&
               platform::workspace().isAccessibilityTrusted()) {
        // Returns directly because applicationSubmenuItem has already set the icon. If the
        // preference is off or accessibility is not granted, the application gets an ordinary row
        // instead.
        return applicationSubmenuItem(entry, *entry.processIdentifier);
    } else if (!entry.url) {
        return disabledRow(entry.title);
    } else {
        row = actionItem(entry.title, [copy = entry] { openEntry(copy); });
    }
    // Uses the entry's fileURL, not the url it opens, so an entry without a file keeps a row
    // without an icon.
    applyFileIcon(entry.fileURL, *row);
    return row;
}

std::shared_ptr<MenuRow> noteItem(const std::string& title, const std::string& toolTip) {
    auto row = disabledRow(title);
    row->setAttributedTitle(platform::AttributedTitle{title, italicMenuFont(), std::nullopt});
    row->setToolTip(toolTip);
    return row;
}

// The closure must not be empty, because MenuActionTarget ends the program on one.
std::shared_ptr<MenuRow> actionItem(const std::string& title, std::function<void()> action) {
    auto target = MenuActionTarget::make(std::move(action));
    auto row = MenuRow::make(title, std::string(MenuActionTarget::invokeAction));
    row->setTarget(target);
    // The only lasting owner of the target once this function returns. Replacing the represented
    // object of such a row would destroy the target and leave the row without effect.
    row->setRepresentedObject(target);
    return row;
}

void applyKindIcon(const model::MenuItemKind& kind, MenuRow& row) {
    if (!model::Preferences::shared().showIcons())
        return;
    // When no icon is found the row's image is left untouched.
    if (auto icon = iconForKind(kind))
        row.setImage(std::move(icon));
}

void applyFileIcon(const std::optional<platform::Url>& url, MenuRow& row) {
    if (!url || !model::Preferences::shared().showIcons())
        return;
    if (auto icon = iconForFile(*url))
        row.setImage(std::move(icon));
}

std::optional<std::string> namedKeyEquivalent(std::string_view name) {
    auto lowered = platform::text::lower(name);
    // Only the names the hot-key centre can register, so that no row shows a key that no
    // shortcut can have.
    if (!model::namedKeyCodes().contains(lowered))
        return std::nullopt;
    if (lowered == "esc")
        return utf8(0x1B);
    // The remaining names are an "f" and a number, and std::stoi throws on anything else, so
    // another kind of name in namedKeyCodes needs its own branch above. "F5" is lowered to "f5",
    // gives 5, and becomes U+F708.
    int number = std::stoi(lowered.substr(1));
    return utf8(static_cast<char32_t>(0xF704 + number - 1));
}

void applyKeyEquivalent(MenuRow& row, const std::optional<model::KeyEquivalentSpec>& spec) {
    if (!spec)
        return;
    using Trigger = model::KeyEquivalentSpec::Trigger;
    std::string key;
    if (spec->trigger.kind == Trigger::Case::character) {
        // Lower case because a capital letter as key equivalent implies Shift; here Shift comes
        // only from the mask below.
        key = platform::text::lower(spec->trigger.text);
    } else {
        auto named = namedKeyEquivalent(spec->trigger.text);
        // Leaves before anything is set, so an unknown key name gives a row without a shortcut
        // rather than one with modifiers alone.
        if (!named)
            return;
        key = *named;
    }
    row.setKeyEquivalent(std::move(key));
    std::uint64_t mask = 0;
    if (spec->shift)
        mask |= modifier::shift;
    if (spec->control)
        mask |= modifier::control;
    if (spec->option)
        mask |= modifier::option;
    // Command is part of the shortcut unless the spec opts out: shift alone set gives
    // Shift-Command, and shift with noCommand gives Shift only.
    if (!spec->noCommand)
        mask |= modifier::command;
    row.setKeyEquivalentModifierMask(mask);
}

} // namespace menu
