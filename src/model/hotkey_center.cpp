#include "model/hotkey_center.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "model/hashing.h"
#include "model/keyboard_layout.h"
#include "model/menu_item_kind.h"
#include "platform/files/file_system_path.h"
#include "platform/system.h"
#include "platform/text/path_text.h"

namespace model {

namespace {

// The kinds that still act: separator (1) to dockPosRight (40).
bool kindTakesHotKeys(const MenuItemKind& kind) {
    int number = kind.number();
    return number >= MenuItemKind::separator && number <= MenuItemKind::dockPosRight;
}

std::uint32_t hotKeyModifiers(const KeyEquivalentSpec& shortcut) {
    std::uint32_t modifiers = 0;
    if (!shortcut.noCommand)
        modifiers += platform::hot_key_modifier::command;
    if (shortcut.shift)
        modifiers += platform::hot_key_modifier::shift;
    if (shortcut.option)
        modifiers += platform::hot_key_modifier::option;
    if (shortcut.control)
        modifiers += platform::hot_key_modifier::control;
    return modifiers;
}

std::optional<std::uint16_t> keyCodeOf(const KeyEquivalentSpec::Trigger& trigger) {
    if (trigger.kind == KeyEquivalentSpec::Trigger::Case::named)
        return namedKeyCode(platform::text::lower(trigger.text));
    return keyCodeForCharacter(trigger.text);
}

// Whether the decoded text is ASCII, which is its own normal form: such paths are compared as
// they decode, without making and normalising them.
bool decodesToAscii(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 ||
            (c == '%' && i + 1 < text.size() && platform::path::hexValue(text[i + 1]) >= 8))
            return false;
    }
    return true;
}

// Compares decoded paths byte by byte without making them.
int compareDecoded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        auto x = platform::nextPercentDecodedByte(a, i);
        auto y = platform::nextPercentDecodedByte(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

// The length of the start that two encoded paths share, cut back to a whole escape: what comes
// before it decodes alike in both. A "%" always starts an escape or stands for itself, since the
// digits that follow one are never "%".
std::size_t sharedStart(std::string_view a, std::string_view b) {
    auto same = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    if (same >= 1 && a[same - 1] == '%')
        return same - 1;
    if (same >= 2 && a[same - 2] == '%')
        return same - 2;
    return same;
}

// A folder's path is its path without the final "/", so "/x/N/" sorts before "/x/N.txt".
std::string_view withoutFinalSlash(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    return path;
}

} // namespace

bool FilePathOrder::operator()(const platform::Url& a, const platform::Url& b) const {
    if (a == b)
        return false;
    // File URLs come first; other URLs (which no listing gives) by their text.
    if (a.isFileURL() != b.isFileURL())
        return a.isFileURL();
    if (!a.isFileURL())
        return a.string() < b.string();
    // The normalised path first, then its bytes, then the URL text, which keeps distinct URLs
    // (such as a folder's with and without the final "/") apart. Where the paths differ only in
    // ASCII, which is its own normal form and never joins what stands before it, they are
    // compared as they decode from the first difference.
    auto encodedA = withoutFinalSlash(platform::encodedFilePath(a));
    auto encodedB = withoutFinalSlash(platform::encodedFilePath(b));
    auto shared = sharedStart(encodedA, encodedB);
    auto restA = encodedA.substr(shared);
    auto restB = encodedB.substr(shared);
    if (!decodesToAscii(restA) || !decodesToAscii(restB)) {
        auto pathA = platform::percentDecodedBytes(encodedA);
        auto pathB = platform::percentDecodedBytes(encodedB);
        auto normalA = platform::text::nfc(pathA);
        auto normalB = platform::text::nfc(pathB);
        if (normalA != normalB)
            return normalA < normalB;
        if (pathA != pathB)
            return pathA < pathB;
        return a.string() < b.string();
    }
    if (int order = compareDecoded(restA, restB))
        return order < 0;
    return a.string() < b.string();
}

FileHotkeyMap makeFileHotkeyMap(std::vector<std::pair<platform::Url, KeyEquivalentSpec>> pairs) {
    // File paths that decode to ASCII without a NUL are in the order of their decoded bytes, then
    // of the URL text: one key each, made once, sorts them.
    std::vector<std::string> keys;
    keys.reserve(pairs.size());
    for (const auto& [url, keySpec] : pairs) {
        auto encoded = withoutFinalSlash(platform::encodedFilePath(url));
        if (!url.isFileURL() || !decodesToAscii(encoded))
            break;
        auto key = platform::percentDecodedBytes(encoded);
        if (key.find('\0') != std::string::npos)
            break;
        key += '\0';
        key += url.string();
        keys.push_back(std::move(key));
    }
    FileHotkeyMap map;
    if (keys.size() < pairs.size()) {
        for (auto& [url, keySpec] : pairs)
            map.insert_or_assign(std::move(url), std::move(keySpec));
        return map;
    }
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Of the pairs for one file, the last one counts.
        if (i + 1 < order.size() && keys[order[i]] == keys[order[i + 1]])
            continue;
        auto& [url, keySpec] = pairs[order[i]];
        map.emplace_hint(map.end(), std::move(url), std::move(keySpec));
    }
    return map;
}

std::size_t HotkeyCenter::Target::hash() const {
    std::size_t payload =
        std::visit([](const auto& v) { return std::hash<std::decay_t<decltype(v)>>()(v); }, value);
    std::size_t seed = value.index();
    hashCombine(seed, payload);
    return seed;
}

bool operator==(const HotkeyCenter::Conflict& a, const HotkeyCenter::Conflict& b) {
    return a.target == b.target && platform::text::equal(a.shortcut, b.shortcut) &&
           a.reason == b.reason;
}

std::size_t HotkeyCenter::Conflict::hash() const {
    std::size_t seed = target.hash();
    hashCombine(seed, platform::text::hash(shortcut));
    hashCombine(seed, static_cast<std::size_t>(reason));
    return seed;
}

HotkeyCenter& HotkeyCenter::shared() {
    return platform::System::current().sharedInstance<HotkeyCenter>(
        [] { return std::make_unique<HotkeyCenter>(); });
}

void HotkeyCenter::reload() {
    unregisterAll();
    if (!eventHandler_)
        eventHandler_ = platform::hotKeys().installHandler(hotKeyEventHandler);
    TakenShortcuts taken;
    registerMenuItemShortcuts(menuItems, taken);
    // The map is ordered by path, so the file with the lower path wins a shared shortcut.
    for (const auto& [url, shortcut] : fileHotkeys) {
        auto target = Target::file(url);
        auto text = shortcut.description();
        if (taken.insert(text).second)
            registerShortcut(shortcut, target);
        else
            addConflict(Conflict{target, text, Conflict::Reason::taken});
    }
}

void HotkeyCenter::unregisterAll() {
    for (const auto& [id, registration] : registrations_)
        platform::hotKeys().unregisterHotKey(registration.ref);
    registrations_.clear();
    conflictsByTarget_.clear();
    conflicts_.clear();
}

void HotkeyCenter::addConflict(Conflict conflict) {
    auto [it, inserted] = conflicts_.insert(std::move(conflict));
    if (inserted)
        conflictsByTarget_.try_emplace(it->target, &*it);
}

const HotkeyCenter::Conflict* HotkeyCenter::conflictOf(const Target& target) const {
    auto found = conflictsByTarget_.find(target);
    return found == conflictsByTarget_.end() ? nullptr : found->second;
}

void HotkeyCenter::registerShortcut(const KeyEquivalentSpec& shortcut, const Target& target) {
    auto keyCode = keyCodeOf(shortcut.trigger);
    if (!keyCode) {
        // Listed, so the editor does not show a shortcut that can never fire as working.
        addConflict(Conflict{target, shortcut.description(), Conflict::Reason::noKey});
        return;
    }
    auto ref = platform::hotKeys().registerHotKey(*keyCode, hotKeyModifiers(shortcut),
                                                  platform::HotKeyID{signature, nextHotKeyID_});
    if (!ref) {
        addConflict(Conflict{target, shortcut.description(), Conflict::Reason::refused});
        return;
    }
    registrations_.emplace(nextHotKeyID_, Registration{*ref, target});
    ++nextHotKeyID_;
}

void HotkeyCenter::registerMenuItemShortcuts(const std::vector<MenuItem>& items,
                                             TakenShortcuts& taken) {
    for (const auto& item : items) {
        if (item.keyEquivalent && kindTakesHotKeys(item.kind)) {
            auto target = Target::item(item.id);
            auto text = item.keyEquivalent->description();
            if (taken.insert(text).second)
                registerShortcut(*item.keyEquivalent, target);
            else
                addConflict(Conflict{target, text, Conflict::Reason::taken});
        }
        registerMenuItemShortcuts(item.children, taken);
    }
}

void HotkeyCenter::dispatchHotKey(std::uint32_t id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end() || !onTrigger)
        return;
    // The callback may reload (emptying registrations) or replace itself: work on copies.
    auto target = it->second.target;
    auto trigger = onTrigger;
    trigger(std::move(target));
}

void hotKeyEventHandler(platform::HotKeyID hotKeyID) {
    HotkeyCenter::shared().dispatchHotKey(hotKeyID.id);
}

} // namespace model
