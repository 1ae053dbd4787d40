// Reads arbitrary bytes as a settings pane's information dictionary and judges the pane: its
// availability, its name and the cleaned form of every text it holds. The recorded state and the
// known uniform types are small fixed ones on a simulated system.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "menu/settings_pane_provider.h"
#include "platform/defaults/application_domains.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_settings_panes.h"
#include "platform/sim/sim_system.h"
#include "system/settings_pane_availability.h"

namespace {

using platform::PlistValue;

// Kept at namespace scope because std::atexit takes a plain function pointer, so the handler's
// lambda cannot capture the path. It is constructed before the handler is registered, so it is
// still alive when the handler runs at exit.
std::filesystem::path domainFolder;

// Walks the value tree depth first and discards the results: a run fails here only if cleaning
// itself crashes.
void cleanTexts(const PlistValue& value, int depth) {
    // Bounds the recursion. With the root at depth 0, values down to depth 64 are cleaned and
    // anything below is skipped.
    if (depth > 64)
        return;
    if (auto* text = value.asString())
        (void)menu::SettingsPaneProvider::cleanedName(*text);
    if (auto* array = value.asArray())
        for (const auto& element : *array)
            cleanTexts(element, depth + 1);
    if (auto* dictionary = value.asDictionary())
        for (const auto& [key, element] : *dictionary) {
            (void)menu::SettingsPaneProvider::cleanedName(key);
            cleanTexts(element, depth + 1);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto system = std::make_unique<platform::sim::SimSystem>();
    // A writable array, since mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/settings-pane-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    domainFolder = pattern;
    std::atexit([] { std::filesystem::remove_all(domainFolder); });
    // One entry each of integer, boolean and string type, so the recorded state holds differently
    // typed values.
    auto state = PlistValue::dictionary(
        {{"current_state", PlistValue::dictionary({{"a", PlistValue::integer(1)},
                                                   {"b", PlistValue::boolean(false)},
                                                   {"c", PlistValue::string("YES")}})}});
    auto bytes = platform::writeBinaryPropertyList(state);
    if (!bytes)
        std::abort();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the folder is handed to the system below.
    std::ofstream(domainFolder / "com.apple.systemsettings.extensions.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    // The system is set up before the install, because the move leaves this pointer null.
    system->get<platform::ApplicationDomains>().setFolder(domainFolder);
    system->get<platform::sim::SimSettingsPanes>().knownContentTypes = {"com.example.icon"};
    platform::System::install(std::move(system));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = platform::readPropertyList(std::span<const std::uint8_t>(data, size));
    if (!value)
        return 0;
    platform::PaneBundle bundle;
    bundle.bundleURL = platform::Url::fileURLWithPath(
        "/System/Library/ExtensionKit/Extensions/FuzzExtension.appex/");
    // A root that is not a dictionary leaves infoDictionary unset, and the pane is still judged
    // below.
    if (auto* info = value->asDictionary()) {
        bundle.infoDictionary = *info;
        if (auto* identifier = value->find("CFBundleIdentifier");
            identifier && identifier->asString())
            bundle.bundleIdentifier = *identifier->asString();
        if (auto* localized = value->find("localized"); localized && localized->asDictionary())
            bundle.localizedInfoDictionary = *localized->asDictionary();
    }
    bundle.localizedStrings = {{"Name", "Localized"}};
    auto resolution = bridges::SettingsPaneAvailability::resolvePane(bundle);
    // A hidden pane has neither name nor icon.
    if (resolution.hiddenReason && (resolution.name || resolution.icon))
        std::abort();
    (void)menu::SettingsPaneProvider::isSettingsExtension(bundle);
    // An empty name is tolerated only when the input supplied an information dictionary.
    if (menu::SettingsPaneProvider::displayName(bundle).empty() &&
        !bundle.infoDictionary.has_value())
        std::abort();
    cleanTexts(*value, 0);
    return 0;
}
