#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a failed script reports: an error number, a message, or both, or neither.
struct ScriptErrorInfo {
    std::optional<std::int64_t> number;
    std::optional<std::string> message;
    friend bool operator==(const ScriptErrorInfo&, const ScriptErrorInfo&) = default;
};

class Script {
public:
    virtual ~Script() = default;
    // Runs the script synchronously; none when it succeeded, else its error information.
    virtual std::optional<ScriptErrorInfo> execute() = 0;
};

// Runs scripts that drive other applications (System Events). Main thread.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // A script made from the source, or null when the source cannot be used.
    virtual std::unique_ptr<Script> scriptWithSource(std::string_view source) = 0;
};

} // namespace platform
