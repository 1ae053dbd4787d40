#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridges {

inline constexpr std::string_view scselectToolPath = "/usr/sbin/scselect";

// The network locations, listed and switched through the locations tool. The tool's path and its
// time limit are fields so that tests can run a stand-in.
struct NetworkLocations {
    using Duration = std::chrono::steady_clock::duration;

    struct Location {
        std::string id;
        std::string name; // possibly empty
        bool isCurrent = false;
        // The name as rows show it, "<no name>" when it is empty.
        std::string_view shownName() const {
            return name.empty() ? std::string_view("<no name>") : std::string_view(name);
        }
        friend bool operator==(const Location&, const Location&);
        std::size_t hash() const;
    };

    std::string toolPath{scselectToolPath};
    // A hung tool must not freeze the menu, which lists the locations on the main thread.
    Duration toolTimeout = std::chrono::seconds(10);

    // The locations in name order; empty when the tool cannot run, fails, times out or prints
    // nothing usable. Synchronous, on the main thread.
    std::vector<Location> listLocations() const;
    // Switches to the location off the main thread and calls completion on the main thread with
    // whether the tool succeeded in time.
    void selectLocation(std::string id, std::function<void(bool)> completion) const;

    // The listing's steps over the tool's output: its locations, sorted.
    static std::vector<Location> locationsInOutput(std::string_view output);
    static std::optional<Location> parseLocationLine(std::string_view line);
    // Whether a goes before b: by name, an empty one read as "<no name>", in the Finder's order.
    static bool compareByName(const Location& a, const Location& b);
    // Runs the tool with one pipe for both of its streams: the output when it exits with status
    // 0 within the timeout and prints valid UTF-8, else none.
    static std::optional<std::string> runLocationsTool(const std::string& path,
                                                       const std::vector<std::string>& arguments,
                                                       Duration timeout = std::chrono::seconds(10));
};

} // namespace bridges

template <>
struct std::hash<bridges::NetworkLocations::Location> {
    std::size_t operator()(const bridges::NetworkLocations::Location& location) const {
        return location.hash();
    }
};
