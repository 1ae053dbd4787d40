/*
 * Gives typed access to the settings through named getters and setters, which are thin calls to
 * flag, number, setFlag and setNumber. The enum value passed along picks the member of the array
 * that holds the setting and the table row with its defaults key. Adding a setting therefore takes
 * an enumerator, a row at the same place in its table and a higher count. Reads come from memory,
 * while a set updates memory, then the defaults, then tells observers if the value differs.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/observation.h"

namespace platform {
// A declaration is enough because only a reference to the defaults is held.
class UserDefaults;
}

namespace model {

// The program's eleven settings, each backed by a user-defaults key. Observable: a reader that
// tracks a property is told of its next change. Main thread only.
class Preferences {
public:
    // The defaults are kept by reference and must outlive this object. Two instances over the same
    // defaults each hold their own values, so a set through one doesn't show in the other.
    explicit Preferences(platform::UserDefaults& defaults);
    // The one instance, over the application's user defaults.
    static Preferences& shared();

    bool replacesAppleMenu() const { return flag(Flag::replacesAppleMenu); }
    bool showsStatusItem() const { return flag(Flag::showsStatusItem); }
    bool drawsRainbowAppleLogo() const { return flag(Flag::drawsRainbowAppleLogo); }
    bool showIcons() const { return flag(Flag::showIcons); }
    bool showsApplicationWindows() const { return flag(Flag::showsApplicationWindows); }
    bool showHiddenFiles() const { return flag(Flag::showHiddenFiles); }
    bool sortFoldersFirst() const { return flag(Flag::sortFoldersFirst); }
    // The numbers come back as stored: no range is applied on reading or setting, so a caller has
    // to cope with zero and negative values.
    std::int64_t recentItemsLimit() const { return number(Number::recentItemsLimit); }
    std::int64_t maximumScanDepth() const { return number(Number::maximumScanDepth); }
    std::int64_t maximumItemsPerFolder() const { return number(Number::maximumItemsPerFolder); }
    std::int64_t hotkeyPrescanDepth() const { return number(Number::hotkeyPrescanDepth); }

    void setReplacesAppleMenu(bool value) { setFlag(Flag::replacesAppleMenu, value); }
    void setShowsStatusItem(bool value) { setFlag(Flag::showsStatusItem, value); }
    void setDrawsRainbowAppleLogo(bool value) { setFlag(Flag::drawsRainbowAppleLogo, value); }
    void setShowIcons(bool value) { setFlag(Flag::showIcons, value); }
    void setShowsApplicationWindows(bool value) { setFlag(Flag::showsApplicationWindows, value); }
    void setShowHiddenFiles(bool value) { setFlag(Flag::showHiddenFiles, value); }
    void setSortFoldersFirst(bool value) { setFlag(Flag::sortFoldersFirst, value); }
    void setRecentItemsLimit(std::int64_t value) { setNumber(Number::recentItemsLimit, value); }
    void setMaximumScanDepth(std::int64_t value) { setNumber(Number::maximumScanDepth, value); }
    void setMaximumItemsPerFolder(std::int64_t value) {
        setNumber(Number::maximumItemsPerFolder, value);
    }
    void setHotkeyPrescanDepth(std::int64_t value) { setNumber(Number::hotkeyPrescanDepth, value); }

    // What folder listings and dynamic submenus take once per listing.
    struct ScanOptions {
        // scanOptions fills these by position, so a new order here needs the same order there;
        // neighbours of the same type would otherwise swap without a compile error.
        bool showHiddenFiles;
        bool sortFoldersFirst;
        std::int64_t recentItemsLimit;
        std::int64_t maximumScanDepth;
        std::int64_t maximumItemsPerFolder;
    };
    ScanOptions scanOptions() const;
    // The painted logo is all the program shows in the menu bar.
    bool showsOnlyRainbowLogo() const;

    // The values are array indexes, table rows and observation property numbers at once. They have
    // to run from 0 without gaps and stay below 100, where the numbers' properties begin.
    enum class Flag {
        replacesAppleMenu,
        showsStatusItem,
        drawsRainbowAppleLogo,
        showIcons,
        showsApplicationWindows,
        showHiddenFiles,
        sortFoldersFirst,
    };
    // Counting starts at 0 again, which is why numbers have their own array and table and an
    // offset in their property numbers.
    enum class Number {
        recentItemsLimit,
        maximumScanDepth,
        maximumItemsPerFolder,
        hotkeyPrescanDepth
    };
    // The stored key can differ from the enumerator: maximumScanDepth is kept under "ScanDepth".
    // The view refers to a constant table and stays valid for the whole run.
    static std::string_view key(Flag flag);
    static std::string_view key(Number number);

    bool flag(Flag flag) const;
    std::int64_t number(Number number) const;
    void setFlag(Flag flag, bool value);
    void setNumber(Number number, std::int64_t value);

private:
    // These must match the count of enumerators in Flag and Number, as they size the arrays that
    // the enum values index without a bounds check.
    static constexpr int flagCount = 7;
    static constexpr int numberCount = 4;

    platform::UserDefaults& defaults_;
    // Mutable because the const getters record each access in it.
    mutable platform::ObservationRegistrar registrar_;
    std::array<bool, flagCount> flags_{};
    std::array<std::int64_t, numberCount> numbers_{};
};

} // namespace model
