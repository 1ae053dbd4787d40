#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/services.h"
#include "system/items_folder.h"

namespace bridges {

// The services entry "Add to Pomodeck Revela Items": puts alias files of the files and folders
// that another program hands over into the items folder, and shows one alert for the problems.
// Main thread.
class AddToItemsService {
public:
    static constexpr std::string_view message = "addToPomodeckRevelaItems";
    static constexpr std::string_view noFilesError =
        "No files or folders were sent to Pomodeck Revela.";

    // The one instance of the installed system.
    static AddToItemsService& shared();

    // Where the items go: the menu's items folder, which start-up hands in (the menu library
    // depends on this one, not the other way).
    std::function<platform::Url()> itemsFolderURL;

    // The service method: sets error only when the pasteboard held no file URLs. Returns before
    // the files are written.
    void addToPomodeckRevelaItems(const platform::Pasteboard& pasteboard, std::string_view userData,
                                  std::optional<std::string>& error);
    void handleAddToItems(const platform::Pasteboard& pasteboard,
                          std::optional<std::string>& error);
    static std::vector<platform::Url>
    readPasteboardFileURLs(const platform::Pasteboard& pasteboard);
    // The alert for the result; its list shows the first problems and how many more there are.
    void showAddResult(const ItemsFolder::AddResult& result, const platform::Url& folder);
    // Where finished requests go: their alert waits until no other is up, and the results that
    // come meanwhile join it, so that a flood of requests shows one alert at a time.
    void gatherAddResult(ItemsFolder::AddResult result, const platform::Url& folder);

    static constexpr std::size_t listedProblems = 12;

    // The services provider that serves this entry's message.
    platform::ServicesProvider provider();

private:
    void showGatheredResults();

    std::vector<ItemsFolder::AddResult> gathered_;
    std::optional<platform::Url> gatheredFolder_;
};

} // namespace bridges
