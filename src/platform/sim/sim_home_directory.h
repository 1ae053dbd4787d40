#pragma once

#include <string>

#include "platform/files/home_directory.h"

namespace platform::sim {

// A home folder the test chooses; by default a path where nothing exists.
class SimHomeDirectory : public HomeDirectory {
public:
    std::string path() const override { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_ = "/nonexistent/sim-home";
};

} // namespace platform::sim
