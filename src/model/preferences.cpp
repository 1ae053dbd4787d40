/*
 * Keeps the settings in memory, filled once from the user defaults and written through on each
 * set. Two tables tie an enum value to its defaults key and fallback by position. The constructor
 * registers the fallbacks before it reads, so a key without a stored value yields its fallback.
 * Later changes made to the defaults by other means don't reach the values held here.
 */
#include "model/preferences.h"

#include "platform/defaults/user_defaults.h"
#include "platform/plist/property_list.h"
#include "platform/system.h"

namespace model {

namespace {

struct FlagRow {
    std::string_view key;
    bool fallback;
};
struct NumberRow {
    std::string_view key;
    std::int64_t fallback;
};

// The rows must stand in the order of Preferences::Flag, because the enum value is the index here
// and in flags_; two rows swapped would still compile and exchange their settings. The row count
// must equal flagCount, since the constructor fills flags_ by looping over this table.
constexpr std::array<FlagRow, 7> flagRows{{
    {"ReplaceAppleMenu", true},
    {"ShowStatusItem", false},
    {"RainbowAppleLogo", true},
    {"ShowIcons", true},
    {"ShowApplicationWindows", false},
    {"ShowHiddenFiles", false},
    {"SortFoldersFirst", true},
}};

constexpr std::array<NumberRow, 4> numberRows{{
    {"RecentItemsLimit", 20},
    {"ScanDepth", 10},
    {"MaximumItemsPerFolder", 250},
    {"HotkeyPrescanDepth", 0},
}};

// Observation property numbers: flags first, then numbers.
int propertyOf(Preferences::Flag flag) {
    return static_cast<int>(flag);
}
int propertyOf(Preferences::Number number) {
    // The offset keeps the two enums apart: flags take 0 to 6 and numbers 100 to 103.
    return 100 + static_cast<int>(number);
}

} // namespace

Preferences::Preferences(platform::UserDefaults& defaults) : defaults_(defaults) {
    platform::PlistValue::Dictionary registration;
    for (auto& row : flagRows)
        registration[std::string(row.key)] = platform::PlistValue::boolean(row.fallback);
    for (auto& row : numberRows)
        registration[std::string(row.key)] = platform::PlistValue::integer(row.fallback);
    defaults_.registerDefaults(registration);
    for (std::size_t i = 0; i < flagRows.size(); ++i)
        flags_[i] = defaults_.boolForKey(flagRows[i].key);
    for (std::size_t i = 0; i < numberRows.size(); ++i)
        numbers_[i] = defaults_.integerForKey(numberRows[i].key);
}

Preferences& Preferences::shared() {
    auto& system = platform::System::current();
    return system.sharedInstance<Preferences>(
        [&] { return std::make_unique<Preferences>(system.get<platform::UserDefaults>()); });
}

std::string_view Preferences::key(Flag flag) {
    return flagRows[static_cast<int>(flag)].key;
}
std::string_view Preferences::key(Number number) {
    return numberRows[static_cast<int>(number)].key;
}

bool Preferences::flag(Flag flag) const {
    registrar_.access(propertyOf(flag));
    return flags_[static_cast<int>(flag)];
}

std::int64_t Preferences::number(Number number) const {
    registrar_.access(propertyOf(number));
    return numbers_[static_cast<int>(number)];
}

void Preferences::setFlag(Flag flag, bool value) {
    auto& stored = flags_[static_cast<int>(flag)];
    bool changed = stored != value;
    stored = value;
    // The write happens even when the value is unchanged, so a fallback can become a stored value.
    // Observers are told last, when both the member and the defaults hold the new value.
    defaults_.setBool(value, key(flag));
    if (changed)
        registrar_.changed(propertyOf(flag));
}

void Preferences::setNumber(Number number, std::int64_t value) {
    auto& stored = numbers_[static_cast<int>(number)];
    bool changed = stored != value;
    stored = value;
    defaults_.setInteger(value, key(number));
    if (changed)
        registrar_.changed(propertyOf(number));
}

Preferences::ScanOptions Preferences::scanOptions() const {
    // The getters record each access, so a tracking reader comes to depend on all five settings.
    // The result is a copy that later changes don't reach.
    return ScanOptions{showHiddenFiles(), sortFoldersFirst(), recentItemsLimit(),
                       maximumScanDepth(), maximumItemsPerFolder()};
}

bool Preferences::showsOnlyRainbowLogo() const {
    // Evaluation stops at the first false term, so a tracking reader records just the settings
    // read so far. That is enough, as the answer can't change until one of those does.
    return drawsRainbowAppleLogo() && !replacesAppleMenu() && !showsStatusItem();
}

} // namespace model
