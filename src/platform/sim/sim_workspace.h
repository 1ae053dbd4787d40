#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/workspace.h"
#include "platform/main_queue.h"

namespace platform::sim {

// A workspace that records what it is asked and answers from the test's tables. Opening and
// revealing fail with the text the test set for the URL; their completion is posted.
class SimWorkspace : public Workspace {
public:
    // Completions run on the given main queue, its system's.
    explicit SimWorkspace(MainQueue& queue);

    void openURL(const Url& url, Completion completion) override;
    void activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                         Completion completion) override;
    std::optional<Url> urlForApplicationWithBundleIdentifier(std::string_view identifier) override;
    std::optional<Url> urlForApplicationToOpenURL(const Url& url) override;
    std::optional<Image> iconForFile(const std::string& path) override;
    std::optional<Image> iconForContentType(const std::string& identifier) override;
    std::optional<ContentType> contentTypeWithTag(std::string_view tag,
                                                  std::string_view tagClass) override;
    std::optional<Image> namedImage(NamedImage name) override;
    std::optional<FrontmostApplication> frontmostApplication() override { return frontmost; }
    bool forceTerminate(std::int32_t processIdentifier) override;
    bool isAccessibilityTrusted() override { return trusted; }

    // A square bitmap icon of the size in points at the scale, filled with one grey.
    static Image makeIcon(double points, double scale, std::uint8_t grey = 128);

    std::vector<Url> opened;
    std::vector<std::vector<Url>> revealed;
    // URL text → the failure text that opening or revealing it reports.
    std::map<std::string, std::string> failures;

    // Identifier → application.
    std::map<std::string, Url> applications;
    // URL text, else its scheme → the application that opens it.
    std::map<std::string, Url> defaultApplications;

    // Path → icon; a path not listed gets defaultFileIcon.
    std::map<std::string, std::optional<Image>> fileIcons;
    std::optional<Image> defaultFileIcon;
    std::map<std::string, std::optional<Image>> contentTypeIcons;
    // Tag class, then tag → content type.
    std::map<std::string, std::map<std::string, ContentType>> taggedTypes;
    std::map<NamedImage, std::optional<Image>> namedImages;
    std::map<std::string, int> fileIconLookups;
    std::map<std::string, int> contentTypeIconLookups;
    std::map<NamedImage, int> namedImageLookups;
    // Icon lookups of any kind.
    int iconLookups = 0;

    std::optional<FrontmostApplication> frontmost;
    std::vector<std::int32_t> terminated;
    bool refusesTermination = false;
    bool trusted = true;

private:
    void finish(const std::string& key, Completion completion);
    MainQueue& queue_;
};

} // namespace platform::sim
