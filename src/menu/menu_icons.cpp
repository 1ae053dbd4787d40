/*
 * Turns files, content types, built-in item kinds and system images into menu-row icons and keeps
 * most of the results in one shared cache. A cached lookup first asks the cache for its key, and
 * on a miss computes the icon, shrinks it with menuSizedIcon and stores the outcome even when
 * there is none. File paths, content type identifiers and fixed names such as "thisMac" are keys
 * in the same map, so a new fixed name must not equal any of the others. iconForKind sits on top
 * and chooses which of these lookups serves a built-in item.
 */
#include "menu/menu_icons.h"

#include <cmath>

#include "menu/folder_listing.h"
#include "menu/system_locations.h"
#include "model/item_location.h"
#include "platform/desktop/screens.h"
#include "platform/desktop/settings_panes.h"
#include "platform/desktop/workspace.h"
#include "platform/files/file_system_path.h"
#include "platform/session/hardware_model.h"
#include "platform/system.h"
#include "platform/text/path_text.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "system/settings_pane_availability.h"

namespace menu {

namespace {

using Kind = model::MenuItemKind;

// A value computed on first need under a fixed key and kept, also when there is none.
template <class Make>
std::optional<platform::Image> cachedFixed(const std::string& key, Make make) {
    auto& cache = iconCache();
    // A null pointer means the key was never looked up, while a pointer to an empty optional means
    // it was looked up and has no icon. Testing the pointer rather than the icon keeps a failed
    // lookup from being repeated.
    if (auto* found = cache.find(key))
        return *found;
    return cache.store(key, make());
}

std::optional<platform::Image> sized(const std::optional<platform::Image>& image) {
    return image ? menuSizedIcon(*image) : std::nullopt;
}

} // namespace

IconCache& IconCache::shared() {
    return platform::System::current().sharedInstance<IconCache>(
        [] { return std::make_unique<IconCache>(); });
}

const std::optional<platform::Image>* IconCache::find(const std::string& key) const {
    auto it = icons_.find(key);
    return it == icons_.end() ? nullptr : &it->second;
}

const std::optional<platform::Image>& IconCache::store(const std::string& key,
                                                       std::optional<platform::Image> icon) {
    // Overwrites what the key held. The returned reference survives later insertions, because an
    // unordered_map does not move its elements when it grows.
    return icons_[key] = std::move(icon);
}

void IconCache::empty() {
    // Destroys the stored values, so pointers from find and references from store must not be kept
    // across this call.
    icons_ = {};
}

IconCache& iconCache() {
    return IconCache::shared();
}

std::optional<platform::Image> menuSizedIcon(const platform::Image& image) {
    // With no screen attached there is no scale to ask for, so 2 is assumed, which gives 32
    // pixels.
    double scale =
        platform::screens().frames().empty() ? 2 : platform::screens().backingScaleFactor();
    int pixels = static_cast<int>(menuIconSize * scale);
    if (pixels <= 0)
        return std::nullopt;
    // A bitmap already of that size is what the redraw would make: it is shared, not copied.
    if (auto& bitmap = image.bitmap(); bitmap && bitmap->width == pixels &&
                                       bitmap->height == pixels &&
                                       image.size() == platform::Size{menuIconSize, menuIconSize})
        return image;
    auto source = image.cgImage();
    if (!source)
        return std::nullopt;
    platform::Bitmap bitmap(pixels, pixels);
    {
        // The scale is computed back from the whole pixel count, because the conversion to int
        // cuts off fractions. A screen scale of 1.3 gives 20.8, cut to 20 pixels, and 20 / 16 =
        // 1.25 makes the 16-point square fill the bitmap exactly.
        platform::Canvas canvas(bitmap, pixels / menuIconSize);
        canvas.drawImage({0, 0, menuIconSize, menuIconSize}, *source);
    }
    // The canvas draws into the bitmap, so the block above ends its life before the bitmap is
    // moved away.
    auto icon = platform::Image::withBitmap(std::move(bitmap), pixels / menuIconSize);
    // The new image is built from pixels alone, so the description has to be carried over by hand.
    icon.setAccessibilityDescription(image.accessibilityDescription());
    return icon;
}

std::optional<platform::Image> iconForFile(const platform::Url& url) {
    // The path as the file system names it, without a folder's trailing "/".
    auto path = model::normalizedPath(url);
    auto& cache = iconCache();
    if (auto* found = cache.find(path))
        return *found;
    // A path without a file is stored as having no icon, so a file created there later shows one
    // only after the cache is emptied.
    return cache.store(path, fileIcon(path, url));
}

std::optional<platform::Image> fileIcon(const std::string& path, const platform::Url& url) {
    // The file system's own bytes, for a name that is not UTF-8.
    auto onDisk = url.isFileURL() ? platform::fileSystemPath(url) : path;
    auto type = platform::fileTypeAt(onDisk);
    if (!type)
        return std::nullopt;
    // The extension once, from the path at hand, rather than the URL's path decoded again for each
    // kind of bundle.
    auto extension = platform::path::pathExtension(path);
    // Once the bundle yields a type, that type's icon is the final answer, even when it is none.
    // Only an extension without a type goes on to the workspace icon below.
    if (extension == platform::settingsExtensionExtension)
        if (auto type = extensionContentType(url))
            return contentTypeIcon(type->identifier);
    // Unlike the case above, a pane that names no usable icon falls through to the icon the
    // workspace gives the file.
    if (extension == "prefPane")
        if (auto icon = preferencePaneIcon(url))
            return sized(icon);
    return sized(platform::workspace().iconForExistingFile(onDisk, *type));
}

std::optional<platform::Image> preferencePaneIcon(const platform::Url& url) {
    if (platform::path::pathExtension(url.path()) != "prefPane")
        return std::nullopt;
    auto bundle = platform::settingsPanes().bundleAt(url);
    if (!bundle || !bundle->infoDictionary)
        return std::nullopt;
    auto it = bundle->infoDictionary->find("NSPrefPaneIconFile");
    auto* name = it == bundle->infoDictionary->end() ? nullptr : it->second.asString();
    if (!name || name->empty())
        return std::nullopt;
    // The name is tried as written, then without its extension: "Pane.tiff" is looked up first,
    // then "Pane".
    if (auto image = bundle->imageForResource(*name))
        return image;
    return bundle->imageForResource(platform::path::deletingPathExtension(*name));
}

std::optional<platform::ContentType> extensionContentType(const platform::Url& url) {
    if (platform::path::pathExtension(url.path()) != platform::settingsExtensionExtension)
        return std::nullopt;
    auto bundle = platform::settingsPanes().bundleAt(url);
    if (!bundle)
        return std::nullopt;
    return bridges::SettingsPaneAvailability::resolvePane(*bundle).icon;
}

std::optional<platform::Image> folderIcon(const platform::Url& url) {
    if (auto icon = iconForFile(url))
        return icon;
    // Folders without an icon of their own share this one entry, so the generic icon is drawn once
    // for all of them.
    return cachedFixed("genericFolder", [] {
        return sized(platform::workspace().iconForContentType(platform::folderContentType));
    });
}

std::optional<platform::Image> contentTypeIcon(const std::string& identifier) {
    // Capturing the identifier by reference works because cachedFixed calls the function before it
    // returns and does not keep it.
    return cachedFixed(identifier,
                       [&] { return sized(platform::workspace().iconForContentType(identifier)); });
}

std::optional<platform::Image> iconForKind(const model::MenuItemKind& kind) {
    switch (kind.kindCase()) {
    case Kind::pomodeckRevelaItems:
    case Kind::revealPomodeckRevelaItems:
        return folderIcon(itemsFolderURL());
    case Kind::recentServers:
        return networkIcon();
    case Kind::dockMenu:
    case Kind::dockPrefs:
        return iconForFile(dockURL());
    case Kind::shortcuts:
        return iconForFile(shortcutsAppURL());
    case Kind::aboutThisMac:
        return thisMacIcon();
    case Kind::appStore:
        return iconForFile(appStoreURL());
    case Kind::getMacOSXSoftware:
    case Kind::getMacOSXSoftware2: {
        // Each step needs the one before: the page text, its parsed URL, then the application that
        // opens it. If any is absent, the row has no icon.
        auto page = macOSSoftwarePage();
        auto url = page ? platform::Url::parseStrict(*page) : std::nullopt;
        auto application = url ? defaultApplicationURL(*url) : std::nullopt;
        return application ? iconForFile(*application) : std::nullopt;
    }
    case Kind::softwareUpdate:
        if (auto icon = iconForFile(softwareUpdateExtensionURL()))
            return icon;
        return iconForFile(systemSettingsURL());
    case Kind::systemPrefs:
    case Kind::simpleSystemPrefs:
        return iconForFile(systemSettingsURL());
    case Kind::customizePomodeckRevela:
    case Kind::quitPomodeckRevela:
        return applicationIcon();
    case Kind::location:
        // Nothing is at the fixed place on a desktop without it: the theme's icon stands in.
        if (auto icon = iconForFile(networkExtensionURL()))
            return icon;
        return networkSettingsIcon();
    // A kind without a case above gets no icon, so a new kind that should show one needs its own
    // case.
    default:
        return std::nullopt;
    }
}

std::optional<platform::Image> thisMacIcon() {
    // macModelIcon neither caches nor resizes. Both happen here, so menu rows should come through
    // this function.
    return cachedFixed("thisMac", [] { return sized(macModelIcon()); });
}

std::optional<platform::Image> applicationIcon() {
    return cachedFixed("NSApp.applicationIcon",
                       [] { return sized(platform::application().applicationIconImage()); });
}

std::optional<platform::Image> networkIcon() {
    return cachedFixed("network", [] {
        return sized(platform::workspace().namedImage(platform::NamedImage::network));
    });
}

std::optional<platform::Image> networkSettingsIcon() {
    return cachedFixed("networkSettings", [] {
        return sized(platform::workspace().namedImage(platform::NamedImage::networkSettings));
    });
}

std::optional<platform::Image> macModelIcon() {
    auto& workspace = platform::workspace();
    if (auto model = platform::hardwareModel()) {
        auto type = workspace.contentTypeWithTag(*model, deviceModelTagClass);
        // A dynamic type is one the system makes up for a tag that nothing declares, so it says
        // nothing about the model. Such a type is passed over in favour of the computer icon.
        if (type && !type->isDynamic)
            if (auto icon = workspace.iconForContentType(type->identifier))
                return icon;
    }
    return workspace.namedImage(platform::NamedImage::computer);
}

std::optional<platform::Image> symbolIcon(std::string_view name, std::string_view description) {
    auto symbol = platform::systemSymbolImage(name);
    if (!symbol)
        return std::nullopt;
    symbol->setAccessibilityDescription(std::string(description));
    auto size = symbol->size();
    // A zero width would divide by zero, so such a symbol keeps its size. A 20 × 17 symbol becomes
    // 16 wide and 16 * 17 / 20 = 13.6, rounded to 14, high.
    if (size.width > 0)
        symbol->setSize({menuIconSize, std::round(menuIconSize * size.height / size.width)});
    return symbol;
}

} // namespace menu
