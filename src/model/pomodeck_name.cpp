/*
 * Splits an item's name into an ordering prefix, a title, a separator mark and a hot key written
 * into the name. parse takes the pieces off in a fixed order: the prefix first, then the separator
 * test, then the hot-key marker, whose text parseKeySpec turns into a key equivalent. A marker
 * that does not parse is left in the title as ordinary text. Equality and hashing go through the
 * platform's text functions and cover the same fields, so names can serve as keys.
 */
#include "model/pomodeck_name.h"

#include <functional>
#include <vector>

#include "model/hashing.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace model {

namespace {

constexpr std::string_view separatorSuffix = "-***";
constexpr std::string_view markerStart = "-*[";
constexpr std::string_view markerEnd = "]*";

enum class Modifier { command, option, control, shift };

// Expects lowercased text; a word that matches nothing here is taken by parseKeySpec as the key.
std::optional<Modifier> modifierWord(std::string_view lowered) {
    // This desktop names the Command key Super (or Meta).
    if (lowered == "cmd" || lowered == "command" || lowered == "super" || lowered == "meta")
        return Modifier::command;
    if (lowered == "opt" || lowered == "alt" || lowered == "option")
        return Modifier::option;
    if (lowered == "control" || lowered == "ctrl" || lowered == "cntl")
        return Modifier::control;
    if (lowered == "shift" || lowered == "sh")
        return Modifier::shift;
    return std::nullopt;
}

bool startsWithFourAsciiCharacters(std::string_view name) {
    if (name.size() < 4)
        return false;
    auto head = name.substr(0, 4);
    for (char c : head)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    // CR LF is two bytes but one character, so with it in the head the byte positions would no
    // longer be character positions.
    return head.find("\r\n") == std::string_view::npos;
}

bool isSeparatorTitle(std::string_view title) {
    // The second test lets a file extension follow the suffix: "Line-***.txt" counts as a
    // separator just as "Line-***" does.
    return title.ends_with(separatorSuffix) ||
           platform::path::deletingPathExtension(title).ends_with(separatorSuffix);
}

} // namespace

PomodeckName PomodeckName::parse(std::string_view rawName) {
    // Names reach here decoded already; bytes that are not UTF-8 are replaced all the same, so
    // that characters and byte ranges agree.
    std::string name = platform::text::lossyUtf8(rawName);
    PomodeckName parsed;
    // Taken off before the other tests, so "10)-***" has the prefix "10)" and is still a
    // separator.
    parsed.orderingPrefix = extractOrderingPrefix(name);
    std::string title = name;
    if (parsed.orderingPrefix)
        title.erase(0, parsed.orderingPrefix->size());
    // Returns before the marker is looked for, so a separator carries neither title nor hot key,
    // only its sort name and any prefix.
    if (isSeparatorTitle(title)) {
        parsed.isSeparator = true;
        parsed.sortName = std::move(name);
        return parsed;
    }
    if (auto marker = parseHotkeySuffix(title)) {
        // The range counts bytes within the title after the prefix is gone. "Mail-*[cmd+m]*.app"
        // has its marker at 4 with length 10, which leaves "Mail.app".
        title.erase(marker->range.location, marker->range.length);
        parsed.hotkey = std::move(marker->keySpec);
    }
    parsed.title = std::move(title);
    // The sort name is the whole name, with prefix and marker still in it.
    parsed.sortName = std::move(name);
    return parsed;
}

std::optional<std::string> PomodeckName::extractOrderingPrefix(std::string_view name) {
    // Four ASCII bytes are four characters (ASCII joins nothing but CR LF): most names are done
    // without breaking them into characters.
    if (startsWithFourAsciiCharacters(name)) {
        // "10)Mail" gives "10)", while "(1)Mail" gives none because a parenthesis opens before the
        // closing one.
        if (name[2] != ')' || name[0] == '(' || name[1] == '(')
            return std::nullopt;
        return std::string(name.substr(0, 3));
    }
    // The third character must be ")".
    if (name.find(')') == std::string_view::npos)
        return std::nullopt;
    // Characters are user-perceived ones.
    auto characters = platform::text::characters(name);
    // Something must follow the prefix: "10)" alone has three characters and stays a plain title.
    if (characters.size() <= 3)
        return std::nullopt;
    if (characters[2] != ")" || characters[0] == "(" || characters[1] == "(")
        return std::nullopt;
    return characters[0] + characters[1] + characters[2];
}

std::optional<PomodeckName::Marker> PomodeckName::parseHotkeySuffix(std::string_view name) {
    // The last marker start counts, with the first end after it. In "-*[cmd+]]*" the first "]" is
    // not followed by "*", so the spec is "cmd+]".
    auto start = name.rfind(markerStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    auto specStart = start + markerStart.size();
    auto end = name.find(markerEnd, specStart);
    if (end == std::string_view::npos)
        return std::nullopt;
    // Only an extension may follow the marker; with any other text behind it the name has no hot
    // key.
    auto rest = name.substr(end + markerEnd.size());
    if (!rest.empty() && !rest.starts_with('.'))
        return std::nullopt;
    auto keySpec = parseKeySpec(name.substr(specStart, end - specStart));
    if (!keySpec)
        return std::nullopt;
    return Marker{{start, end + markerEnd.size() - start}, std::move(*keySpec)};
}

std::optional<KeyEquivalentSpec> PomodeckName::parseKeySpec(std::string_view keySpec) {
    std::vector<std::string_view> pieces;
    // Splits at each plus sign and skips empty pieces, so "cmd++m" reads like "cmd+m". A plus sign
    // therefore cannot be the key: "cmd++" leaves only a modifier and gives none.
    for (std::size_t begin = 0; begin <= keySpec.size();) {
        auto plus = keySpec.find('+', begin);
        auto piece =
            keySpec.substr(begin, plus == std::string_view::npos ? keySpec.npos : plus - begin);
        if (!piece.empty())
            pieces.push_back(piece);
        if (plus == std::string_view::npos)
            break;
        begin = plus + 1;
    }
    if (pieces.empty())
        return std::nullopt;

    bool command = false;
    bool anyModifier = false;
    KeyEquivalentSpec result;
    std::optional<std::string> key;
    for (auto piece : pieces) {
        auto trimmed = platform::text::trimSpacesAndTabs(piece);
        // Unlike an empty piece, one made up of blanks rejects the whole spec.
        if (trimmed.empty())
            return std::nullopt;
        auto lowered = platform::text::lower(trimmed);
        if (auto modifier = modifierWord(lowered)) {
            anyModifier = true;
            switch (*modifier) {
            case Modifier::command:
                command = true;
                break;
            case Modifier::option:
                result.option = true;
                break;
            case Modifier::control:
                result.control = true;
                break;
            case Modifier::shift:
                result.shift = true;
                break;
            }
            continue;
        }
        // A spec names exactly one key, so "cmd+a+b" is rejected; modifiers may come in any order
        // around it.
        if (key)
            return std::nullopt;
        key = std::move(trimmed);
    }
    if (!key)
        return std::nullopt;

    // Counts user-perceived characters, so an accented letter made of several code points is still
    // one key. Such a key needs a modifier and is uppercased, which makes "cmd+m" and "cmd+M" the
    // same shortcut.
    if (platform::text::characterCount(*key) == 1) {
        if (!anyModifier)
            return std::nullopt;
        result.trigger = KeyEquivalentSpec::Trigger::character(platform::text::upper(*key));
    } else {
        auto name = platform::text::lower(*key);
        // A longer key must be a name that namedKeyCode knows. It may stand without a modifier,
        // except for "esc".
        if (!namedKeyCode(name) || (!anyModifier && name == "esc"))
            return std::nullopt;
        result.trigger = KeyEquivalentSpec::Trigger::named(std::move(name));
    }
    // The result records the absence of Command: "ctrl+m" sets both control and noCommand, while
    // "cmd+m" sets neither.
    result.noCommand = !command;
    return result;
}

bool operator==(const PomodeckName& a, const PomodeckName& b) {
    using platform::text::equal;
    auto equalOptional = [](const std::optional<std::string>& x,
                            const std::optional<std::string>& y) {
        // An absent prefix differs from an empty one; the texts are compared only when both are
        // there.
        return x.has_value() == y.has_value() && (!x || equal(*x, *y));
    };
    return equal(a.title, b.title) && equal(a.sortName, b.sortName) &&
           a.isSeparator == b.isSeparator && a.hotkey == b.hotkey &&
           equalOptional(a.orderingPrefix, b.orderingPrefix);
}

// Must stay in step with operator==: a field hashed here but not compared there could give equal
// names different hashes.
std::size_t PomodeckName::hash() const {
    std::size_t seed = 0;
    hashCombine(seed, platform::text::hash(title));
    hashCombine(seed, platform::text::hash(sortName));
    hashCombine(seed, std::hash<bool>()(isSeparator));
    hashCombine(seed, hotkey.has_value());
    if (hotkey)
        hashCombine(seed, hotkey->hash());
    hashCombine(seed, orderingPrefix.has_value());
    if (orderingPrefix)
        hashCombine(seed, platform::text::hash(*orderingPrefix));
    return seed;
}

} // namespace model
