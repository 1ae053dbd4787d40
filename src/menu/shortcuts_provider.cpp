#include "menu/shortcuts_provider.h"

#include <algorithm>
#include <unordered_set>

#include "platform/text/collation.h"
#include "platform/text/text.h"
#include "platform/text/uuid.h"

namespace menu {

namespace {

// The limit holds for one run, not for the whole listing: a library with 5 folders takes 7 runs,
// each with its own 10 seconds.
constexpr auto listingTimeout = std::chrono::seconds(10);

// Lines that do not parse are dropped without an error, so unexpected output gives a shorter list,
// not a failure.
std::vector<std::pair<std::string, std::string>> parseListing(std::string_view output) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto line : platform::outputLines(output))
        if (auto entry = ShortcutsProvider::parseShortcutLine(line))
            entries.push_back(std::move(*entry));
    return entries;
}

template <class T>
void sortByName(std::vector<T>& values) {
    // Stable, so shortcuts or folders whose names compare equal stay in the order the tool printed
    // them.
    std::stable_sort(values.begin(), values.end(), [](const T& a, const T& b) {
        return platform::text::localizedStandardCompare(a.name, b.name) ==
               platform::text::Ordering::ascending;
    });
}

std::vector<Shortcut> shortcutsIn(std::string_view output) {
    std::vector<Shortcut> shortcuts;
    for (auto& [id, name] : parseListing(output))
        shortcuts.push_back(Shortcut{std::move(id), std::move(name)});
    return shortcuts;
}

} // namespace

std::string ShortcutsProvider::Failure::description() const {
    switch (kind) {
    case Case::failed:
        return message;
    case Case::notInstalled:
        return "The Shortcuts command-line tool is not installed on this computer.";
    case Case::timedOut:
        return "The Shortcuts service did not respond.";
    }
    return message;
}

std::expected<std::string, ShortcutsProvider::Failure>
ShortcutsProvider::runTool(const std::vector<std::string>& arguments, bool capture,
                           std::optional<Duration> timeout) const {
    if (!platform::isExecutableFile(toolPath))
        return std::unexpected(Failure::notInstalled());
    platform::ProcessRequest request{toolPath, arguments,
                                     capture ? platform::ProcessOutput::captured
                                             : platform::ProcessOutput::errorsOnly};
    // Without a timeout the request gets no watchdog, and the call blocks for as long as the
    // shortcut runs.
    if (timeout)
        request.watchdog = scheduleTermination(*timeout);
    auto result = platform::runProcess(request);
    // A process that could not be started is reported like a missing tool.
    if (!result)
        return std::unexpected(Failure::notInstalled());
    // The ending is sorted out first, because the exit status is consulted only for a process that
    // exited by itself.
    switch (result->ending) {
    case platform::ProcessResult::Ending::timedOut:
        return std::unexpected(Failure::timedOut());
    case platform::ProcessResult::Ending::signaled:
        return std::unexpected(Failure::failed("The shortcuts tool ended on signal " +
                                               std::to_string(result->signal) + "."));
    case platform::ProcessResult::Ending::exited:
        break;
    }
    if (result->exitStatus != 0)
        return std::unexpected(
            Failure::failed(toolFailureMessage(result->errors, result->exitStatus)));
    return platform::text::lossyUtf8(result->output);
}

ShortcutsLibrary ShortcutsProvider::listLibrary() const {
    return listLibraryWith([this](const std::vector<std::string>& arguments) {
        return runTool(arguments, true, listingTimeout);
    });
}

std::expected<void, ShortcutsProvider::Failure>
ShortcutsProvider::runShortcut(const std::string& identifier) const {
    auto result = runTool({"run", identifier}, false, std::nullopt);
    if (!result)
        return std::unexpected(result.error());
    return {};
}

ShortcutsLibrary ShortcutsProvider::listLibraryWith(const ToolRun& run) {
    ShortcutsLibrary library;
    auto ungrouped = run({"list", "--folder-name", "none", "--show-identifiers"});
    // Only this first run can fail the listing. If it does, the tool is not run again and both
    // lists stay empty.
    if (!ungrouped) {
        library.failure = ungrouped.error().description();
        return library;
    }
    library.ungrouped = shortcutsIn(*ungrouped);
    // Holds the identifiers already listed as ungrouped, so that a shortcut the tool also prints
    // for a folder appears once, outside the folder.
    std::unordered_set<std::string, platform::text::Hash, platform::text::Equal> ungroupedIDs;
    for (auto& shortcut : library.ungrouped)
        ungroupedIDs.insert(shortcut.id);

    // When the folder listing fails, the ungrouped shortcuts are still returned and no failure
    // text is set.
    if (auto folders = run({"list", "--folders", "--show-identifiers"})) {
        for (auto& [id, name] : parseListing(*folders)) {
            auto contents = run({"list", "--folder-name", id, "--show-identifiers"});
            // A folder whose own listing fails is left out, while one that turns out empty is
            // kept.
            if (!contents)
                continue;
            auto shortcuts = shortcutsIn(*contents);
            std::erase_if(shortcuts, [&](const Shortcut& shortcut) {
                return ungroupedIDs.contains(shortcut.id);
            });
            sortByName(shortcuts);
            library.folders.push_back(ShortcutFolder{id, name, std::move(shortcuts)});
        }
    }
    sortByName(library.folders);
    sortByName(library.ungrouped);
    return library;
}

std::optional<std::pair<std::string, std::string>>
ShortcutsProvider::parseShortcutLine(std::string_view line) {
    if (!line.ends_with(')'))
        return std::nullopt;
    // The last " (" is the split, so a name may hold parentheses itself: "Notes (old) (UUID)"
    // gives the name "Notes (old)".
    auto open = line.rfind(" (");
    if (open == std::string_view::npos)
        return std::nullopt;
    // Start and length skip " (" and the final ")". For "A (UUID)" with a UUID of 36 characters
    // the line has 40 and open is 1, so the identifier starts at 3 and is 40 - 1 - 3 = 36 long.
    auto identifier = line.substr(open + 2, line.size() - open - 3);
    auto name = line.substr(0, open);
    if (name.empty() || !platform::Uuid::parse(identifier))
        return std::nullopt;
    return std::pair{std::string(identifier), std::string(name)};
}

std::string ShortcutsProvider::toolFailureMessage(std::string_view standardError, int status) {
    auto message = platform::text::trimWhiteSpace(platform::text::lossyUtf8(standardError));
    if (message.empty())
        return "The Shortcuts tool exited with status " + std::to_string(status) + ".";
    // Drops the 7 characters of the prefix: "Error: Not found" becomes "Not found".
    if (message.starts_with("Error: "))
        message.erase(0, 7);
    return message;
}

platform::ProcessWatchdog ShortcutsProvider::scheduleTermination(Duration timeout) {
    return platform::ProcessWatchdog{timeout, std::chrono::seconds(1)};
}

} // namespace menu
