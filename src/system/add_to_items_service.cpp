/*
 * Takes file URLs from another program's pasteboard, has ItemsFolder write links for them in the
 * background, and reports what failed in one modal alert. A request enters through provider() and
 * handleAddToItems, which returns before the links are written; its result comes back through
 * gatherAddResult. There it joins a batch held in gathered_ and gatheredFolder_ until no alert is
 * up, when showGatheredResults empties both and shows the batch. The callbacks reach the object
 * through shared() instead of capturing it, so the batch lives in that one instance.
 */
#include "system/add_to_items_service.h"

#include <algorithm>

#include "platform/files/file_system_path.h"
#include "platform/system.h"
#include "platform/text/text.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"

namespace bridges {

namespace {

// A name or reason as the alert shows it: long ones cut at a character, so that no request
// can make the alert larger than the screen.
std::string shortened(const std::string& text, std::size_t limit) {
    // The size in bytes is never below the number of characters, so a text this short needs no
    // splitting.
    if (text.size() <= limit)
        return text;
    // A character is rarely longer than a few bytes; the cut looks at a bounded prefix only.
    auto characters = platform::text::characters(std::string_view(text).substr(0, limit * 8));
    if (characters.size() <= limit)
        return text;
    std::string cut;
    for (std::size_t i = 0; i < limit; ++i)
        cut += characters[i];
    return cut + "\u2026";
}

std::string quotedName(const std::string& name) {
    return "\u201C" + shortened(name, 80) + "\u201D";
}

} // namespace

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
    // Read before returning: the pasteboard is only borrowed for this call, while the links are
    // written later from this list.
    auto urls = readPasteboardFileURLs(pasteboard);
    if (urls.empty()) {
        error = std::string(noFilesError);
        return;
    }
    // Calling an empty std::function would throw, so a request that comes before start-up has
    // handed in the folder gets an error text instead.
    if (!itemsFolderURL) {
        error = "Pomodeck Revela is not ready to add items yet.";
        return;
    }
    // Asked for once, so that the links and a later alert refer to the same folder even if the
    // setting changes in between.
    auto folder = itemsFolderURL();
    ItemsFolder::addItems(std::move(urls), folder, [folder](ItemsFolder::AddResult result) {
        AddToItemsService::shared().gatherAddResult(std::move(result), folder);
    });
}

void AddToItemsService::showAddResult(const ItemsFolder::AddResult& result,
                                      const platform::Url& folder) {
    platform::Alert alert;
    alert.buttons = {"OK"};
    // Checked first, because with no folder no item was tried and both lists are empty.
    if (result.folderFailure) {
        alert.messageText = "The Pomodeck Revela Items folder could not be created.";
        alert.informativeText = platform::fileSystemPath(folder) + "\n\n" + *result.folderFailure;
    } else if (result.problems.empty()) {
        return;
    } else {
        std::string lines;
        // With 15 problems the list has 12 lines and then "… and 3 more"; with 12 or fewer the
        // last line is left out.
        auto listed = std::min(result.problems.size(), listedProblems);
        for (std::size_t i = 0; i < listed; ++i) {
            const auto& problem = result.problems[i];
            if (!lines.empty())
                lines += "\n";
            lines += quotedName(problem.name) + " (" + shortened(problem.reason, 160) + ")";
        }
        if (result.problems.size() > listed)
            lines += "\n\u2026 and " + std::to_string(result.problems.size() - listed) + " more";
        alert.informativeText = lines;
        // The item is named in the headline only when it was the whole outcome. Otherwise the
        // headline counts: 2 problems beside 3 added items give "2 of 5 items".
        if (result.added.empty() && result.problems.size() == 1)
            alert.messageText = quotedName(result.problems.front().name) +
                                " could not be added to Pomodeck Revela Items.";
        else
            alert.messageText = std::to_string(result.problems.size()) + " of " +
                                std::to_string(result.problems.size() + result.added.size()) +
                                " items could not be added to Pomodeck Revela Items.";
    }
    // The request came from another program, which is probably still in front, so this one is
    // activated before its alert runs.
    platform::application().activate();
    platform::facility<platform::AlertPresenter>().runModal(alert);
}

void AddToItemsService::gatherAddResult(ItemsFolder::AddResult result,
                                        const platform::Url& folder) {
    // Successful adds are silent; they count only in an alert that waits already.
    if (gathered_.empty() && result.problems.empty() && !result.folderFailure)
        return;
    // The first result of a batch sets the folder for its alert; later results do not replace it.
    if (!gatheredFolder_)
        gatheredFolder_ = folder;
    // Stored before the presenter is asked, so the result is in place however soon the callback
    // runs.
    gathered_.push_back(std::move(result));
    // Only the step from empty to one result asks for a callback. Later results find a size above
    // 1 and just join, which gives each batch a single alert request.
    if (gathered_.size() == 1)
        platform::facility<platform::AlertPresenter>().whenNoAlertIsUp(
            [] { AddToItemsService::shared().showGatheredResults(); });
}

void AddToItemsService::showGatheredResults() {
    // The batch is taken out and both members reset before an alert runs. A result that arrives
    // while the alert is up then starts a new batch with a callback of its own.
    auto gathered = std::move(gathered_);
    // Has a value here, because gatherAddResult sets the folder before it stores the first result
    // and asks for this callback.
    auto folder = *gatheredFolder_;
    gathered_.clear();
    gatheredFolder_.reset();
    // A folder that cannot be made has its own alert; the other results wait for the next one.
    auto failed = std::ranges::find_if(gathered, [](const ItemsFolder::AddResult& result) {
        return result.folderFailure.has_value();
    });
    // Only the first folder failure is shown and stands for the others in the batch. With one
    // failure, one result with a problem and then one success, the failure gets this alert and the
    // other two form the next batch.
    if (failed != gathered.end()) {
        ItemsFolder::AddResult failure;
        failure.folderFailure = failed->folderFailure;
        // gathered_ is empty again at this point, so the usual rules apply: a success ahead of the
        // first problem is dropped, and that first problem asks for the next callback.
        for (auto& result : gathered)
            if (!result.folderFailure)
                gatherAddResult(std::move(result), folder);
        showAddResult(failure, folder);
        return;
    }
    // One alert covers the whole batch: a request with 3 added and 1 problem and another with 2
    // added and 1 problem are reported as "2 of 7 items".
    ItemsFolder::AddResult merged;
    for (auto& result : gathered) {
        merged.added.insert(merged.added.end(), result.added.begin(), result.added.end());
        merged.problems.insert(merged.problems.end(), result.problems.begin(),
                               result.problems.end());
    }
    showAddResult(merged, folder);
}

platform::ServicesProvider AddToItemsService::provider() {
    // The callable captures nothing and looks the service up at each request, so it does not
    // depend on the object that made it. An empty return value means the request was accepted, not
    // that the links exist already.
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
