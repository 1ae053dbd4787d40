/*
 * Turns a services request into alias files and reports how it went. The callable from provider()
 * checks the message name and passes the pasteboard to the shared instance, which reads the file
 * URLs, asks itemsFolderURL for the destination and hands both to ItemsFolder::addItems. The
 * result arrives later on the main queue, where showAddResult says nothing on full success and
 * otherwise runs one modal alert. itemsFolderURL has to be set before a request can add anything.
 */
#include "system/add_to_items_service.h"

#include "platform/files/file_system_path.h"
#include "platform/system.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"

namespace bridges {

AddToItemsService& AddToItemsService::shared() {
    return platform::System::current().sharedInstance<AddToItemsService>(
        [] { return std::make_unique<AddToItemsService>(); });
}

void AddToItemsService::addToPomodeckRevelaItems(const platform::Pasteboard& pasteboard,
                                                 std::string_view,
                                                 std::optional<std::string>& error) {
    handleAddToItems(pasteboard, error);
}

std::vector<platform::Url>
AddToItemsService::readPasteboardFileURLs(const platform::Pasteboard& pasteboard) {
    return pasteboard.readFileURLs();
}

void AddToItemsService::handleAddToItems(const platform::Pasteboard& pasteboard,
                                         std::optional<std::string>& error) {
    auto urls = readPasteboardFileURLs(pasteboard);
    if (urls.empty()) {
        error = std::string(noFilesError);
        return;
    }
    // An empty std::function throws when called, so a request that comes before the folder source
    // is set gets an error text instead.
    if (!itemsFolderURL) {
        error = "Pomodeck Revela is not ready to add items yet.";
        return;
    }
    auto folder = itemsFolderURL();
    // The completion runs after this method has returned, so it holds the folder by value and
    // cannot use error; file failures reach the user through the alert.
    ItemsFolder::addItems(std::move(urls), folder, [folder](ItemsFolder::AddResult result) {
        AddToItemsService::shared().showAddResult(result, folder);
    });
}

void AddToItemsService::showAddResult(const ItemsFolder::AddResult& result,
                                      const platform::Url& folder) {
    platform::Alert alert;
    alert.buttons = {"OK"};
    // This test comes first because a folder failure leaves both lists empty, which the next
    // branch would take for success.
    if (result.folderFailure) {
        alert.messageText = "The Pomodeck Revela Items folder could not be created.";
        alert.informativeText = platform::fileSystemPath(folder) + "\n\n" + *result.folderFailure;
    } else if (result.problems.empty()) {
        return;
    } else {
        std::string lines;
        for (const auto& problem : result.problems) {
            if (!lines.empty())
                lines += "\n";
            lines += "\u201C" + problem.name + "\u201D (" + problem.reason + ")";
        }
        alert.informativeText = lines;
        // A lone failure is named in the title; otherwise the title counts, so 2 problems and 3
        // added items give "2 of 5 items".
        if (result.added.empty() && result.problems.size() == 1)
            alert.messageText = "\u201C" + result.problems.front().name +
                                "\u201D could not be added to Pomodeck Revela Items.";
        else
            alert.messageText = std::to_string(result.problems.size()) + " of " +
                                std::to_string(result.problems.size() + result.added.size()) +
                                " items could not be added to Pomodeck Revela Items.";
    }
    platform::application().activate();
    platform::facility<platform::AlertPresenter>().runModal(alert);
}

platform::ServicesProvider AddToItemsService::provider() {
    // The lambda captures nothing and looks up the shared instance per call, so it does not depend
    // on the object that made it.
    return [](std::string_view name, const platform::Pasteboard& pasteboard,
              std::string_view userData) -> std::optional<std::string> {
        if (name != message)
            return "Pomodeck Revela has no service \u201C" + std::string(name) + "\u201D.";
        std::optional<std::string> error;
        AddToItemsService::shared().addToPomodeckRevelaItems(pasteboard, userData, error);
        return error;
    };
}

} // namespace bridges
