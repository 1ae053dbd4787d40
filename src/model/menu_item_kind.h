#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace model {

// What a menu item is: one of forty-nine fixed kinds, numbered 1 to 49, or unknown, which keeps
// a raw kind text that no fixed kind matches exactly as it was read.
class MenuItemKind {
public:
    enum Case : std::uint8_t {
        separator = 1,
        submenu,
        fsObject,
        pomodeckRevelaItems,
        revealPomodeckRevelaItems,
        mountedVolumes,
        recentItems,
        recentApps,
        recentDocs,
        recentFolders,
        recentServers,
        runningApplications,
        dockMenu,
        shortcuts,
        ipAddress,
        aboutThisMac,
        appStore,
        getMacOSXSoftware,
        getMacOSXSoftware2,
        softwareUpdate,
        systemPrefs,
        simpleSystemPrefs,
        dockPrefs,
        customizePomodeckRevela,
        quitPomodeckRevela,
        sleep,
        restart,
        shutdown,
        logOut,
        restartForced,
        shutdownForced,
        logOutForced,
        forceQuit,
        lockScreen,
        location,
        dockMagnification,
        dockHiding,
        dockPosLeft,
        dockPosBottom,
        dockPosRight,
        openWith,
        moveTo,
        selectedFolderContents,
        setDesktopPicture,
        gather,
        pasteAlias,
        previewImage,
        addToPomodeckRevelaItems,
        menuCommand,
        unknown,
    };
    static constexpr int fixedKindCount = 49;

    MenuItemKind(Case kind) : case_(kind) {} // NOLINT: fixed kinds convert implicitly
    static MenuItemKind unknownKind(std::string rawText);

    Case kindCase() const { return case_; }
    // 1 to 49 for the fixed kinds, 0 for unknown.
    int number() const { return case_ == unknown ? 0 : static_cast<int>(case_); }
    // The carried text of an unknown kind; empty for fixed kinds.
    const std::string& unknownText() const { return unknownText_; }

    std::string rawString() const;
    std::string defaultTitle() const;
    // The default title as the user reads it: the string table's "Kind.<raw string>.Title" where
    // the table words it for this desktop, else the default title.
    std::string shownDefaultTitle() const;
    std::optional<std::string> unsupportedExplanation() const;

    friend bool operator==(const MenuItemKind& a, const MenuItemKind& b);
    std::size_t hash() const;

private:
    Case case_;
    std::string unknownText_;
};

// The fixed kind of a raw kind string, matched without regard to case; else unknown carrying the
// text unchanged.
MenuItemKind kindFromRawString(std::string_view text);
// Lowercased raw string → fixed kind, for all forty-nine fixed kinds.
const std::unordered_map<std::string, MenuItemKind::Case>& kindsByRawString();

// The kind that an older item's four-letter command code stands for, matched after lowercasing.
std::optional<MenuItemKind> legacyCommandKind(std::string_view code);
// Lowercased command code → kind.
const std::unordered_map<std::string, MenuItemKind::Case>& legacyCommandCodes();
// "Log Out " and the logged-in user's full name, or "Log Out"; read anew on every call.
std::string logOutTitle();

} // namespace model

template <>
struct std::hash<model::MenuItemKind> {
    std::size_t operator()(const model::MenuItemKind& value) const { return value.hash(); }
};
