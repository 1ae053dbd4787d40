#include "system/settings_pane_availability.h"

#include "platform/defaults/application_domains.h"
#include "platform/system.h"

namespace bridges {

namespace {

using platform::PlistValue;
using Dictionary = PlistValue::Dictionary;

const Dictionary* dictionaryAt(const Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.asDictionary();
}

const std::string* textAt(const Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.asString();
}

bool isTrue(const Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    const bool* value = it == dictionary.end() ? nullptr : it->second.asBoolean();
    return value && *value;
}

// A number as a Boolean, as the preferences store them: Booleans and any non-zero number.
std::optional<bool> numberValue(const PlistValue& value) {
    if (auto* boolean = value.asBoolean())
        return *boolean;
    if (auto* integer = value.asInteger())
        return *integer != 0;
    if (auto* real = value.asReal())
        return *real != 0;
    return std::nullopt;
}

// "values_from_preferences" when it is an array of text-to-text dictionaries; else none.
std::optional<std::vector<const Dictionary*>> preferenceSources(const Dictionary& representation) {
    auto it = representation.find("values_from_preferences");
    const PlistValue::Array* array = it == representation.end() ? nullptr : it->second.asArray();
    if (!array)
        return std::nullopt;
    std::vector<const Dictionary*> sources;
    for (const auto& element : *array) {
        auto* source = element.asDictionary();
        if (!source)
            return std::nullopt;
        for (const auto& [key, value] : *source)
            if (!value.asString())
                return std::nullopt;
        sources.push_back(source);
    }
    return sources;
}

platform::ApplicationDomains& domains() {
    return platform::facility<platform::ApplicationDomains>();
}

} // namespace

const std::unordered_set<std::string>& SettingsPaneAvailability::rowOnlyExtensions() {
    static const std::unordered_set<std::string> extensions{
        "com.apple.SecurityImprovements-Settings.extension",
        "com.apple.FollowUpSettings.FollowUpSettingsExtension",
        "com.apple.HeadphoneSettings",
    };
    return extensions;
}

SettingsPaneAvailability::Resolution
SettingsPaneAvailability::resolvePane(const platform::PaneBundle& bundle) {
    if (auto reason = checkExtensionAttributes(bundle))
        return {std::move(reason), std::nullopt, std::nullopt};
    for (const auto& representation : readRepresentations(readSettingsAttributes(bundle))) {
        auto* text = textAt(representation, "predicate");
        if (!text)
            continue;
        auto predicate = parsePredicate(*text);
        if (!predicate)
            continue;
        auto value = evaluateKey(predicate->key, representation);
        if (!value)
            continue;
        if ((*value == predicate->value) == predicate->notEqual)
            continue;
        if (isTrue(representation, "hidden"))
            return {"System Settings does not list this pane on this Mac (" + *text + ").",
                    std::nullopt, std::nullopt};
        return {std::nullopt, readSidebarName(bundle, representation),
                readSidebarIcon(representation)};
    }
    return {};
}

std::optional<std::string>
SettingsPaneAvailability::checkExtensionAttributes(const platform::PaneBundle& bundle) {
    auto attributes = readSettingsAttributes(bundle);
    if (!isTrue(attributes, "allowsXAppleSystemPreferencesURLScheme"))
        return "This pane does not support the x-apple.systempreferences: URL scheme.";
    if (isTrue(attributes, "providesAvailabilityCheck") && readRepresentations(attributes).empty())
        return "System Settings decides this pane by asking the extension itself, which an app "
               "without Apple's entitlements cannot do.";
    if (!bundle.bundleIdentifier)
        return std::nullopt;
    if (rowOnlyExtensions().contains(*bundle.bundleIdentifier))
        return "This pane has no page of its own, System Settings only shows it as a row added "
               "when there is something to show.";
    return std::nullopt;
}

PlistValue::Dictionary
SettingsPaneAvailability::readSettingsAttributes(const platform::PaneBundle& bundle) {
    if (!bundle.infoDictionary)
        return {};
    auto* extension = dictionaryAt(*bundle.infoDictionary, "EXAppExtensionAttributes");
    auto* attributes =
        extension ? dictionaryAt(*extension, "SettingsExtensionAttributes") : nullptr;
    return attributes ? *attributes : Dictionary{};
}

std::vector<PlistValue::Dictionary>
SettingsPaneAvailability::readRepresentations(const PlistValue::Dictionary& attributes) {
    auto it = attributes.find("representations");
    const PlistValue::Array* array = it == attributes.end() ? nullptr : it->second.asArray();
    if (!array)
        return {};
    std::vector<Dictionary> representations;
    for (const auto& element : *array) {
        auto* representation = element.asDictionary();
        if (!representation)
            return {};
        representations.push_back(*representation);
    }
    return representations;
}

std::optional<SettingsPaneAvailability::Predicate>
SettingsPaneAvailability::parsePredicate(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        auto space = text.find(' ');
        auto word = text.substr(0, space);
        if (!word.empty())
            words.push_back(word);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    if (words.size() != 3 || (words[1] != "==" && words[1] != "!="))
        return std::nullopt;
    bool value;
    if (words[2] == "YES" || words[2] == "TRUE")
        value = true;
    else if (words[2] == "NO" || words[2] == "FALSE")
        value = false;
    else
        return std::nullopt;
    return Predicate{std::string(words[0]), words[1] == "!=", value};
}

std::optional<bool>
SettingsPaneAvailability::evaluateKey(std::string_view key,
                                      const PlistValue::Dictionary& representation) {
    if (auto sources = preferenceSources(representation))
        for (const auto* source : *sources) {
            auto* sourceKey = textAt(*source, "key");
            if (!sourceKey || *sourceKey != key)
                continue;
            auto* domain = textAt(*source, "domain");
            if (!domain)
                break;
            // A domain that is not a plain name reads as empty: the key counts as unset.
            auto values = domains().read(*domain);
            auto value = values.find(key);
            return value == values.end() ? false : numberValue(value->second).value_or(false);
        }
    auto state = readCurrentState();
    auto it = state.find(std::string(key));
    if (it == state.end())
        return std::nullopt;
    return it->second;
}

std::unordered_map<std::string, bool> SettingsPaneAvailability::readCurrentState() {
    std::unordered_map<std::string, bool> state;
    auto suite = domains().read(stateSuite);
    auto* current = dictionaryAt(suite, "current_state");
    if (!current)
        return state;
    for (const auto& [key, value] : *current)
        if (auto boolean = numberValue(value))
            state.emplace(key, *boolean);
    return state;
}

std::optional<std::string>
SettingsPaneAvailability::readSidebarName(const platform::PaneBundle& bundle,
                                          const PlistValue::Dictionary& representation) {
    auto* name = textAt(representation, "sidebar-name");
    if (!name || name->empty())
        return std::nullopt;
    return bundle.localizedStringForKey(*name, *name, std::nullopt);
}

std::optional<platform::ContentType>
SettingsPaneAvailability::readSidebarIcon(const PlistValue::Dictionary& representation) {
    auto* identifier = textAt(representation, "sidebar-iconUTTypeIdentifier");
    if (!identifier)
        return std::nullopt;
    return platform::settingsPanes().contentType(*identifier);
}

} // namespace bridges
