#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/menu_item_kind.h"
#include "platform/desktop/workspace.h"
#include "platform/text/url.h"
#include "platform/ui/image.h"

// The 16-point icons of menu rows, drawn small once per key while a menu is open. Main thread.
namespace menu {

// Icons by key, and the mark of a key that has none, for the time a top-level menu is open.
class IconCache {
public:
    // The program's cache, made empty on first use.
    static IconCache& shared();

    // The value stored under the key: an icon, or none for the mark of no icon; absent when the
    // key was not looked up since the cache was emptied.
    const std::optional<platform::Image>* find(const std::string& key) const;
    const std::optional<platform::Image>& store(const std::string& key,
                                                std::optional<platform::Image> icon);
    // Replaced by an empty cache: every key is looked up again.
    void empty();
    std::size_t size() const { return icons_.size(); }

private:
    std::unordered_map<std::string, std::optional<platform::Image>> icons_;
};

// Shorthand for IconCache::shared(), which a closing top-level menu empties.
IconCache& iconCache();

// The icon's side in points.
inline constexpr double menuIconSize = 16;

// The image redrawn into a bitmap of 16 × 16 points at the main screen's scale; none when no
// such bitmap can be made.
std::optional<platform::Image> menuSizedIcon(const platform::Image& image);
// The cached icon of a file (key: its path).
std::optional<platform::Image> iconForFile(const platform::Url& url);
// The uncached icon of a file: none when it does not exist.
std::optional<platform::Image> fileIcon(const std::string& path, const platform::Url& url);
// The file's icon, else the generic folder icon.
std::optional<platform::Image> folderIcon(const platform::Url& url);
// The icon a preference pane bundle names for itself; none for other files.
std::optional<platform::Image> preferencePaneIcon(const platform::Url& url);
// The sidebar icon type of a settings extension bundle; none for other files.
std::optional<platform::ContentType> extensionContentType(const platform::Url& url);
// The cached icon of a content type (key: its identifier).
std::optional<platform::Image> contentTypeIcon(const std::string& identifier);
// The icon of a built-in kind; none for kinds without one.
std::optional<platform::Image> iconForKind(const model::MenuItemKind& kind);

// The three cached fixed icons.
std::optional<platform::Image> thisMacIcon();
std::optional<platform::Image> applicationIcon();
std::optional<platform::Image> networkIcon();
// The desktop's network settings icon.
std::optional<platform::Image> networkSettingsIcon();
// The icon of this computer's model, else the computer icon.
std::optional<platform::Image> macModelIcon();
// The content-type tag class of device models.
inline constexpr std::string_view deviceModelTagClass = "com.apple.device-model-code";

// A system symbol 16 points wide, its height in proportion and rounded; neither cached nor
// redrawn. None when there is no such symbol.
std::optional<platform::Image> symbolIcon(std::string_view name, std::string_view description);

} // namespace menu
