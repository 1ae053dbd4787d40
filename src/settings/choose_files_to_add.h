#pragma once

#include <functional>
#include <vector>

#include "platform/text/url.h"

namespace settings {

// Asks the user for files and folders to add to the menu. The completion runs once, on the main
// thread: with the chosen file URLs in the chooser's order, or with none when the user cancels.
// The chooser starts in the folder of the last choice while the system is installed, at first
// in the home folder.
void chooseFilesToAdd(std::function<void(std::vector<platform::Url>)> completion);

} // namespace settings
