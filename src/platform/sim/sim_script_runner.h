#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/session/script_runner.h"

namespace platform::sim {

// Answers as the test says: sources in uncompilable cannot be used, sources in failures fail
// with that error information, every other script succeeds. Records the sources run.
class SimScriptRunner : public ScriptRunner {
public:
    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;

    std::set<std::string, std::less<>> uncompilable;
    std::map<std::string, ScriptErrorInfo, std::less<>> failures;
    std::vector<std::string> executed;
};

} // namespace platform::sim
