#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
    std::optional<std::string> unsupportedExplanation() const;

    friend bool operator==(const MenuItemKind& a, const MenuItemKind& b);
    std::size_t hash() const;

private:
    Case case_;
    std::string unknownText_;
};

MenuItemKind kindFromRawString(std::string_view text);
std::optional<MenuItemKind> legacyCommandKind(std::string_view code);
// "Log Out " and the logged-in user's full name, or "Log Out"; read anew on every call.
std::string logOutTitle();

} // namespace model
