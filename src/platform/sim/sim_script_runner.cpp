/*
 * Hands out scripts that log their source into the runner and look up their failure when executed,
 * so failures set after the script was made still apply. A script keeps a reference to its runner,
 * which must outlive it.
 */
#include "platform/sim/sim_script_runner.h"

namespace platform::sim {

namespace {

class SimScript : public Script {
public:
    SimScript(SimScriptRunner& runner, std::string source)
        : runner_(runner), source_(std::move(source)) {}

    std::optional<ScriptErrorInfo> execute() override {
        runner_.executed.push_back(source_);
        auto failure = runner_.failures.find(source_);
        if (failure == runner_.failures.end())
            return std::nullopt;
        return failure->second;
    }

private:
    SimScriptRunner& runner_;
    std::string source_;
};

} // namespace

std::unique_ptr<Script> SimScriptRunner::scriptWithSource(std::string_view source) {
    if (uncompilable.contains(source))
        return nullptr;
    return std::make_unique<SimScript>(*this, std::string(source));
}

} // namespace platform::sim
