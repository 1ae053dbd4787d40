/*
 * Plays the desktop's workspace from tables the test fills in: applications, icons, content types
 * and failures. Requests to open or reveal are recorded at once, while their outcome goes through
 * finish, which posts the completion to the main queue. Lookups answer directly from the tables,
 * and the icon lookups also count themselves, in total and per key, so a test can check caching.
 */
#include "platform/sim/sim_workspace.h"

#include <algorithm>

namespace platform::sim {

SimWorkspace::SimWorkspace(MainQueue& queue) : defaultFileIcon(makeIcon(32, 2)), queue_(queue) {
    // Each named image gets its own grey, so a test can tell them apart by a pixel. At 32 points
    // and scale 2 each is 64 pixels square.
    namedImages[NamedImage::computer] = makeIcon(32, 2, 40);
    namedImages[NamedImage::network] = makeIcon(32, 2, 60);
    namedImages[NamedImage::networkSettings] = makeIcon(32, 2, 80);
}

Image SimWorkspace::makeIcon(double points, double scale, std::uint8_t grey) {
    int pixels = static_cast<int>(points * scale);
    Bitmap bitmap(pixels, pixels);
    // A pixel takes four bytes: three equal colour values make the grey, and the fourth, 255,
    // makes it opaque.
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        bitmap.pixels[i] = bitmap.pixels[i + 1] = bitmap.pixels[i + 2] = grey;
        bitmap.pixels[i + 3] = 255;
    }
    return Image::withBitmap(std::move(bitmap), scale);
}

void SimWorkspace::finish(const std::string& key, Completion completion) {
    // The failure is looked up now and carried along as a copy, so changing the table before the
    // queue runs does not alter this outcome. An empty optional tells the completion that the
    // request succeeded.
    std::optional<std::string> failure;
    if (auto it = failures.find(key); it != failures.end())
        failure = it->second;
    // Posting means the completion does not run inside the caller's own call; a test has to run
    // the main queue to see it. A caller that passes no completion posts nothing.
    if (completion)
        queue_.post([completion = std::move(completion), failure] { completion(failure); });
}

void SimWorkspace::openURL(const Url& url, Completion completion) {
    opened.push_back(url);
    finish(url.string(), std::move(completion));
}

void SimWorkspace::activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                                   Completion completion) {
    revealed.push_back(urls);
    // One completion covers the whole list, and only the first URL decides whether it fails. The
    // check for an empty list is needed because front() on an empty vector is undefined.
    finish(urls.empty() ? std::string() : urls.front().string(), std::move(completion));
}

std::optional<Url>
SimWorkspace::urlForApplicationWithBundleIdentifier(std::string_view identifier) {
    auto it = applications.find(std::string(identifier));
    if (it == applications.end())
        return std::nullopt;
    return it->second;
}

std::optional<Url> SimWorkspace::urlForApplicationToOpenURL(const Url& url) {
    // An entry for the exact URL comes before one for its scheme. With entries for both "https"
    // and one full https address, that address gets its own application and other https URLs get
    // the general one.
    if (auto it = defaultApplications.find(url.string()); it != defaultApplications.end())
        return it->second;
    if (auto it = defaultApplications.find(url.scheme()); it != defaultApplications.end())
        return it->second;
    return std::nullopt;
}

std::optional<Image> SimWorkspace::iconForFile(const std::string& path) {
    // Counted before the search, so a lookup that falls back to the default icon counts as well.
    ++iconLookups;
    ++fileIconLookups[path];
    if (auto it = fileIcons.find(path); it != fileIcons.end())
        return it->second;
    return defaultFileIcon;
}

std::optional<Image> SimWorkspace::iconForContentType(const std::string& identifier) {
    ++iconLookups;
    ++contentTypeIconLookups[identifier];
    if (auto it = contentTypeIcons.find(identifier); it != contentTypeIcons.end())
        return it->second;
    // Unlike a file, an unknown content type has no default icon, so the caller must handle an
    // empty answer.
    return std::nullopt;
}

std::optional<ContentType> SimWorkspace::contentTypeWithTag(std::string_view tag,
                                                            std::string_view tagClass) {
    // The table is keyed by tag class first, then by tag, so the same tag can mean different types
    // in different classes. find is used rather than [], which would add empty entries to the
    // test's table.
    auto byClass = taggedTypes.find(std::string(tagClass));
    if (byClass == taggedTypes.end())
        return std::nullopt;
    auto it = byClass->second.find(std::string(tag));
    if (it == byClass->second.end())
        return std::nullopt;
    return it->second;
}

std::optional<Image> SimWorkspace::namedImage(NamedImage name) {
    ++iconLookups;
    ++namedImageLookups[name];
    if (auto it = namedImages.find(name); it != namedImages.end())
        return it->second;
    return std::nullopt;
}

bool SimWorkspace::forceTerminate(std::int32_t processIdentifier) {
    // A refused request leaves no trace in terminated, which therefore lists only the processes
    // that were reported as ended.
    if (refusesTermination)
        return false;
    terminated.push_back(processIdentifier);
    return true;
}

} // namespace platform::sim
