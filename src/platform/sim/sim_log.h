#pragma once

#include "platform/log.h"

#include <string>
#include <vector>

namespace platform::sim {

class SimLog : public Log {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

} // namespace platform::sim
