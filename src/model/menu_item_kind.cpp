/*
 * Maps menu item kinds to and from their coded names and gives their titles and explanations. A
 * fixed kind is a case number that selects a row of one table, while the unknown kind has no row
 * and carries its own text, so it is handled before the table is read. A name that matches no row
 * becomes an unknown kind instead of an error, which lets its text survive reading and writing.
 */
#include "model/menu_item_kind.h"

#include <array>

#include "model/hashing.h"
#include "platform/defaults/bundle.h"
#include "platform/session/user_account.h"
#include "platform/text/text.h"

namespace model {

namespace {

struct KindInfo {
    // Written as the "kind" of a coded item. After a rename here, items stored under the old name
    // would read back as unknown.
    const char* rawString;
    // Null for the two Log Out rows, so code has to branch on those cases before making a string
    // from it.
    const char* defaultTitle;
};

// Indexed by case number − 1. The two Log Out titles are made at run time.
constexpr std::array<KindInfo, MenuItemKind::fixedKindCount> kindTable{{
    {"Separator", "-"},
    {"Submenu", "Untitled Submenu"},
    {"FSObject", "File or Folder"},
    {"PomodeckRevelaItems", "Pomodeck Revela Items"},
    {"RevealPomodeckRevelaItems", "Reveal Pomodeck Revela Items"},
    {"MountedVolumes", "Mounted Volumes"},
    {"RecentItems", "Recent Items"},
    {"RecentApps", "Recent Applications"},
    {"RecentDocs", "Recent Documents"},
    {"RecentFolders", "Recent Folders"},
    {"RecentServers", "Recent Servers"},
    {"RunningApplications", "Running Applications"},
    {"DockMenu", "Dock"},
    {"Shortcuts", "Shortcuts"},
    {"IPAddress", "IP Address"},
    {"AboutThisMac", "About This Mac"},
    {"AppStore", "App Store…"},
    {"GetMacOSXSoftware", "Get macOS Software…"},
    {"GetMacOSXSoftware2", "Get macOS Software…"},
    {"SoftwareUpdate", "Software Update…"},
    {"SystemPrefs", "System Settings"},
    {"SimpleSystemPrefs", "System Settings…"},
    {"DockPrefs", "Dock Settings…"},
    {"CustomizePomodeckRevela", "Customize Pomodeck Revela…"},
    {"QuitPomodeckRevela", "Quit Pomodeck Revela"},
    {"Sleep", "Sleep"},
    {"Restart", "Restart…"},
    {"Shutdown", "Shut Down…"},
    {"LogOut", nullptr},
    {"RestartForced", "Restart"},
    {"ShutdownForced", "Shut Down"},
    {"LogOutForced", nullptr},
    {"ForceQuit", "Force Quit…"},
    {"Lock Screen", "Lock Screen"},
    {"Location", "Location"},
    {"DockMagnification", "Dock Magnification"},
    {"DockHiding", "Dock Hiding"},
    {"DockPosLeft", "Position Dock on Left"},
    {"DockPosBottom", "Position Dock on Bottom"},
    {"DockPosRight", "Position Dock on Right"},
    {"OpenWith", "Open With…"},
    {"MoveTo", "Move To…"},
    {"SelectedFolderContents", "Selected Folder Contents"},
    {"SetDesktopPicture", "Set Desktop Picture"},
    {"Gather", "Gather"},
    {"PasteAlias", "Paste Alias"},
    {"PreviewImage", "Preview Image"},
    {"AddToPomodeckRevelaItems", "Add to Pomodeck Revela Items"},
    {"MenuCommand", "Menu Command"},
}};

// Must not be called for unknown, which has no row. Case 1 reads row 0, the separator, so the rows
// have to follow the order of the case numbers; a row put in the wrong place shifts the names and
// titles after it.
const KindInfo& info(MenuItemKind::Case kind) {
    return kindTable[static_cast<std::size_t>(kind) - 1];
}

// Lookup keys: lowercased, then in the canonical form, so that equivalent texts match alike.
// ASCII text, the usual case, is its own canonical form.
std::string lookupKey(std::string_view text) {
    std::string key(text);
    for (char& c : key) {
        // One byte outside ASCII drops the partly lowered key and starts again from the whole
        // text. "RecentApps" never gets here and becomes "recentapps".
        if (static_cast<unsigned char>(c) >= 0x80)
            return platform::text::nfc(platform::text::lower(text));
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

} // namespace

MenuItemKind MenuItemKind::unknownKind(std::string rawText) {
    MenuItemKind kind(unknown);
    kind.unknownText_ = std::move(rawText);
    return kind;
}

std::string MenuItemKind::rawString() const {
    return case_ == unknown ? unknownText_ : info(case_).rawString;
}

std::string MenuItemKind::defaultTitle() const {
    switch (case_) {
    case unknown:
        return unknownText_;
    // Both Log Out titles are made on each call from the account's name; only the unforced one
    // gets the ellipsis.
    case logOut:
        return logOutTitle() + "…";
    case logOutForced:
        return logOutTitle();
    default:
        return info(case_).defaultTitle;
    }
}

std::string MenuItemKind::shownDefaultTitle() const {
    // These three have no title in the table to look up, so they are shown without localization.
    if (case_ == unknown || case_ == logOut || case_ == logOutForced)
        return defaultTitle();
    // For the Sleep row the key is "Kind.Sleep.Title" and the title passed along is "Sleep". Raw
    // names go in unchanged, so Lock Screen gives a key with a space in it.
    const char* title = info(case_).defaultTitle;
    return platform::mainBundle().localizedStringForKey(
        "Kind." + std::string(info(case_).rawString) + ".Title", title, std::nullopt);
}

// nullopt means there is nothing to explain, which is the result for kinds not listed here.
std::optional<std::string> MenuItemKind::unsupportedExplanation() const {
    switch (case_) {
    case openWith:
    case moveTo:
    case selectedFolderContents:
    case setDesktopPicture:
    case gather:
    case pasteAlias:
    case previewImage:
        return "Acted on the files selected in the file manager, through a plug-in of the file "
               "manager's context menu. This system has no such plug-ins.";
    case addToPomodeckRevelaItems:
        return "Acted on the files selected in the file manager, so it is an action of the file "
               "manager now instead of a menu item. Right-click a file or folder there and choose "
               "\u201CAdd to Pomodeck Revela Items\u201D.";
    case menuCommand:
        return "Sent a menu command of an older system to the front application. This system has "
               "no such menu commands.";
    case unknown:
        return "Unrecognized item kind “" + unknownText_ + "”.";
    default:
        return std::nullopt;
    }
}

bool operator==(const MenuItemKind& a, const MenuItemKind& b) {
    if (a.case_ != b.case_)
        return false;
    // A fixed kind is settled by its case number; the text counts only when both are unknown.
    return a.case_ != MenuItemKind::unknown ||
           platform::text::equal(a.unknownText_, b.unknownText_);
}

std::size_t MenuItemKind::hash() const {
    std::size_t seed = static_cast<std::size_t>(case_);
    // Takes in the text only for unknown, matching what equality compares.
    if (case_ == unknown)
        hashCombine(seed, platform::text::hash(unknownText_));
    return seed;
}

// Built on the first call and kept until the program ends, so callers may hold the reference. Raw
// names have to differ by more than case: emplace would keep the lower case number and drop the
// other.
const std::unordered_map<std::string, MenuItemKind::Case>& kindsByRawString() {
    static const auto table = [] {
        std::unordered_map<std::string, MenuItemKind::Case> map;
        for (int i = 1; i <= MenuItemKind::fixedKindCount; ++i) {
            auto kind = static_cast<MenuItemKind::Case>(i);
            map.emplace(lookupKey(info(kind).rawString), kind);
        }
        return map;
    }();
    return table;
}

// Case is ignored, so "SLEEP" finds the Sleep kind and is written back as "Sleep". On a miss the
// original text is stored, not the lookup key, so its spelling is kept.
MenuItemKind kindFromRawString(std::string_view text) {
    auto& table = kindsByRawString();
    auto found = table.find(lookupKey(text));
    if (found != table.end())
        return found->second;
    return MenuItemKind::unknownKind(std::string(text));
}

// The keys must be in lower case, because legacyCommandKind searches with a lowered code: "DOKM"
// finds "dokm".
const std::unordered_map<std::string, MenuItemKind::Case>& legacyCommandCodes() {
    static const std::unordered_map<std::string, MenuItemKind::Case> table{
        {"dokm", MenuItemKind::dockMagnification}, {"dokh", MenuItemKind::dockHiding},
        {"dlft", MenuItemKind::dockPosLeft},       {"dbtm", MenuItemKind::dockPosBottom},
        {"drig", MenuItemKind::dockPosRight},      {"dokp", MenuItemKind::dockPrefs},
    };
    return table;
}

std::optional<MenuItemKind> legacyCommandKind(std::string_view code) {
    auto& table = legacyCommandCodes();
    auto found = table.find(lookupKey(code));
    // Unlike kindFromRawString, a miss gives nothing here instead of an unknown kind.
    if (found == table.end())
        return std::nullopt;
    return MenuItemKind(found->second);
}

std::string logOutTitle() {
    auto name = platform::fullUserName();
    // Without a name the title is plain "Log Out", with no space left at the end.
    return name.empty() ? "Log Out" : "Log Out " + name;
}

} // namespace model
