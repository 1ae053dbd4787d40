#pragma once

#include <cstdlib>
#include <string>

// A path below the tests folder, such as a fake tool: "menu/tools/shortcuts".
inline std::string testDataPath(const std::string& relative) {
    return std::string(std::getenv("REVELA_TEST_DATA")) + "/" + relative;
}
