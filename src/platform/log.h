#pragma once

#include <string_view>

namespace platform {

// Where the program's few log lines go. The line is message text, never a format.
class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

void log(std::string_view line);

} // namespace platform
