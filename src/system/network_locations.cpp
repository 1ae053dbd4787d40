#include "system/network_locations.h"

#include <algorithm>
#include <chrono>

#include "platform/main_queue.h"
#include "platform/session/process.h"
#include "platform/text/collation.h"
#include "platform/text/text.h"

namespace bridges {

namespace {

std::string_view trim(std::string_view text, std::string_view characters) {
    auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

bool containsWhiteSpace(std::string_view text) {
    for (auto& character : platform::text::characters(text))
        if (platform::text::isWhiteSpace(character))
            return true;
    return false;
}

} // namespace

bool operator==(const NetworkLocations::Location& a, const NetworkLocations::Location& b) {
    return a.isCurrent == b.isCurrent && platform::text::equal(a.id, b.id) &&
           platform::text::equal(a.name, b.name);
}

// Hashes the same three fields that equality compares, with the text library's hash to go with its
// equal(); a field added to one must be added to the other.
std::size_t NetworkLocations::Location::hash() const {
    std::size_t h = platform::text::hash(id);
    h = h * 31 + platform::text::hash(name);
    return h * 31 + std::hash<bool>()(isCurrent);
}

std::optional<std::string>
NetworkLocations::runLocationsTool(const std::string& path,
                                   const std::vector<std::string>& arguments, Duration timeout) {
    auto result = platform::runProcess(
        {path, arguments, platform::ProcessOutput::combined, platform::ProcessWatchdog{timeout}});
    if (!result || result->ending != platform::ProcessResult::Ending::exited ||
        result->exitStatus != 0 || !platform::text::isValidUtf8(result->output))
        return std::nullopt;
    return std::move(result->output);
}

std::optional<NetworkLocations::Location>
NetworkLocations::parseLocationLine(std::string_view line) {
    auto t = trim(line, " \t");
    auto open = t.rfind('(');
    auto close = t.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close)
        return std::nullopt;
    auto name = t.substr(open + 1, close - open - 1);
    // The id is what stands before the first parenthesis, without the mark of the current
    // location: "* 12AB (Home)" gives the id "12AB", the name "Home" and isCurrent true.
    auto id = trim(t.substr(0, t.find('(')), " *\t");
    // This drops headings: "Defined sets include: (* == current set)" has parentheses too, but the
    // text before them contains spaces.
    if (id.empty() || containsWhiteSpace(id))
        return std::nullopt;
    return Location{std::string(id), std::string(name), t.starts_with('*')};
}

bool NetworkLocations::compareByName(const Location& a, const Location& b) {
    return platform::text::localizedStandardCompare(a.shownName(), b.shownName()) ==
           platform::text::Ordering::ascending;
}

std::vector<NetworkLocations::Location> NetworkLocations::listLocations() const {
    auto output = runLocationsTool(toolPath, {}, toolTimeout);
    return output ? locationsInOutput(*output) : std::vector<Location>{};
}

std::vector<NetworkLocations::Location>
NetworkLocations::locationsInOutput(std::string_view output) {
    std::vector<Location> locations;
    for (auto line : platform::outputLines(output))
        if (auto location = parseLocationLine(line))
            locations.push_back(std::move(*location));
    // Stable, so locations whose names compare equal keep the tool's order.
    std::stable_sort(locations.begin(), locations.end(), compareByName);
    return locations;
}

void NetworkLocations::selectLocation(std::string id, std::function<void(bool)> completion) const {
    // The path and time limit are copied into the job, which therefore does not need this object
    // to live until it runs.
    platform::background().run([path = toolPath, timeout = toolTimeout, id = std::move(id),
                                completion = std::move(completion)]() mutable {
        bool switched = runLocationsTool(path, {id}, timeout).has_value();
        platform::mainQueue().post(
            [switched, completion = std::move(completion)] { completion(switched); });
    });
}

} // namespace bridges
