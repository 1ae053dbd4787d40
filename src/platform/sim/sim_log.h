/*
 * Stores a copy of each logged line in order, so tests can read them back.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/log.h"

namespace platform::sim {

class SimLog : public Log {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

} // namespace platform::sim
