#include "model/file_hotkeys.h"

#include <deque>
#include <memory>
#include <unordered_set>

#include "menu/folder_listing.h"
#include "platform/directory_listing.h"
#include "platform/file_system_path.h"
#include "platform/main_queue.h"
#include "platform/system.h"
#include "platform/text.h"

namespace model {

namespace {

constexpr std::size_t maximumPrescanFolders = 2000;

std::string pathOf(const platform::Url& url) {
    return url.isFileURL() ? platform::fileSystemPath(url) : url.path();
}

// The path with its symbolic links resolved; as it is when that fails.
std::string resolvedPath(const platform::Url& url) {
    auto path = pathOf(url);
    auto resolved = platform::resolvingSymlinksInPath(path);
    return resolved ? *resolved : path;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The encoded path part of a file URL: after the scheme and the host, before a query.
std::string_view encodedPathPart(const platform::Url& url) {
    std::string_view text = url.string();
    text.remove_prefix(5); // "file:"
    if (text.starts_with("//")) {
        auto slash = text.find('/', 2);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '?' || text[i] == '#')
            return text.substr(0, i);
    return text;
}

// Decodes one byte of an encoded path at i and moves past it.
unsigned char nextByte(std::string_view text, std::size_t& i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
        auto byte = static_cast<unsigned char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 3;
        return byte;
    }
    return static_cast<unsigned char>(text[i++]);
}

std::string decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<char>(nextByte(text, i));
    return out;
}

// Whether the decoded text is ASCII, which is its own normal form.
bool decodesToAscii(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || (c == '%' && i + 1 < text.size() && hexValue(text[i + 1]) >= 8))
            return false;
    }
    return true;
}

// Compares decoded paths byte by byte without making them.
int compareDecoded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        auto x = nextByte(a, i);
        auto y = nextByte(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

bool UrlPathLess::operator()(const platform::Url& a, const platform::Url& b) const {
    if (a == b)
        return false;
    // File URLs come first; other URLs (which no listing gives) by their text.
    if (a.isFileURL() != b.isFileURL())
        return a.isFileURL();
    if (!a.isFileURL())
        return a.string() < b.string();
    // The normalised path first, then its bytes, then the URL text, which keeps distinct URLs
    // apart. Most paths are ASCII, their own normal form: they are compared as they decode.
    auto encodedA = encodedPathPart(a);
    auto encodedB = encodedPathPart(b);
    if (!decodesToAscii(encodedA) || !decodesToAscii(encodedB)) {
        auto pathA = decoded(encodedA);
        auto pathB = decoded(encodedB);
        auto normalA = platform::text::nfc(pathA);
        auto normalB = platform::text::nfc(pathB);
        if (normalA != normalB)
            return normalA < normalB;
        if (pathA != pathB)
            return pathA < pathB;
        return a.string() < b.string();
    }
    if (int order = compareDecoded(encodedA, encodedB))
        return order < 0;
    return a.string() < b.string();
}

FileHotkeys& FileHotkeys::shared() {
    return platform::System::current().sharedInstance<FileHotkeys>(
        [] { return std::make_unique<FileHotkeys>(); });
}

void FileHotkeys::applyScanResults(const FileHotkeyScan& result) {
    bool changed = false;
    for (const auto& [folder, shortcuts] : result) {
        auto stored = byFolder_.find(folder);
        if (shortcuts.empty()) {
            if (stored != byFolder_.end()) {
                byFolder_.erase(stored);
                changed = true;
            }
        } else if (stored == byFolder_.end() || stored->second != shortcuts) {
            byFolder_[folder] = shortcuts;
            changed = true;
        }
    }
    if (!changed)
        return;
    auto merged = flattenFileHotkeys();
    if (merged == centreFileHotkeys_)
        return;
    centreFileHotkeys_ = std::move(merged);
    if (reload_)
        reload_(centreFileHotkeys_);
}

FileHotkeyMap FileHotkeys::flattenFileHotkeys() const {
    FileHotkeyMap merged;
    for (const auto& [folder, shortcuts] : byFolder_)
        merged.insert(shortcuts.begin(), shortcuts.end()); // keeps what a file got first
    return merged;
}

FileHotkeyMap fileHotkeySpecs(const std::vector<menu::DynamicEntry>& entries) {
    FileHotkeyMap shortcuts;
    for (const auto& entry : entries) {
        if (entry.isSeparator || !entry.hotkey || !entry.fileURL)
            continue;
        shortcuts.insert_or_assign(*entry.fileURL, *entry.hotkey);
    }
    return shortcuts;
}

void folderItemURLs(const std::vector<MenuItem>& items, std::vector<platform::Url>& urls) {
    for (const auto& item : items) {
        if (!item.isHidden && item.kind == MenuItemKind::fsObject && item.location) {
            if (auto resolved = item.location->resolve())
                urls.push_back(resolved->first);
        }
        folderItemURLs(item.children, urls);
    }
}

std::vector<platform::Url> foldersToScan(const std::vector<MenuItem>& items) {
    std::vector<platform::Url> candidates{menu::itemsFolderURL()};
    folderItemURLs(items, candidates);
    std::vector<platform::Url> roots;
    std::unordered_set<std::string> seen;
    for (auto& url : candidates)
        if (seen.insert(resolvedPath(url)).second)
            roots.push_back(std::move(url));
    return roots;
}

FileHotkeyScan prescanFolders(const std::vector<platform::Url>& roots, std::int64_t maximumDepth,
                              bool showHiddenFiles) {
    FileHotkeyScan result;
    if (maximumDepth <= 0)
        return result;
    std::deque<std::pair<platform::Url, std::int64_t>> queue;
    for (const auto& root : roots)
        queue.emplace_back(root, 1);
    std::unordered_set<std::string> visited;
    std::size_t listed = 0;
    while (!queue.empty()) {
        if (listed >= maximumPrescanFolders)
            break;
        auto [folder, depth] = std::move(queue.front());
        queue.pop_front();
        if (depth > maximumDepth)
            continue;
        if (!visited.insert(resolvedPath(folder)).second)
            continue;
        // The folders and the shortcuts of folderEntries (hidden files as asked, folders first),
        // in its order, without the rows of the other files.
        auto entries = menu::subfoldersAndFileShortcuts(folder, showHiddenFiles);
        result[folder] = fileHotkeySpecs(entries);
        for (auto& entry : entries)
            if (entry.isDirectory && !entry.isPackage && entry.url)
                queue.emplace_back(std::move(*entry.url), depth + 1);
        ++listed;
    }
    return result;
}

void startFileHotkeyPrescan(const std::vector<MenuItem>& items, const PrescanOptions& options) {
    if (options.hotkeyPrescanDepth < 1)
        return;
    auto roots = foldersToScan(items);
    // The task reaches nothing of the system but the main queue, looked up here.
    auto* main = &platform::mainQueue();
    platform::background().run([roots = std::move(roots), depth = options.hotkeyPrescanDepth,
                                showHidden = options.showHiddenFiles, main] {
        auto result = std::make_shared<FileHotkeyScan>(prescanFolders(roots, depth, showHidden));
        if (result->empty())
            return;
        main->post([result] { FileHotkeys::shared().applyScanResults(*result); });
    });
}

} // namespace model
