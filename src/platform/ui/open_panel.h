#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/url.h"

namespace platform {

// How a modal panel was ended.
enum class ModalResponse : long { cancel = 0, ok = 1 };

// A panel in which the user chooses files or folders to open.
struct OpenPanel {
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    // Bundles (folders shown as one file) are entered like folders instead of chosen whole.
    bool treatsFilePackagesAsDirectories = false;
    // The text that tells the user what to choose.
    std::string message;
    // The title of the default button.
    std::string prompt;
    // The folder the panel shows first; none leaves it to the panel, which shows the home folder.
    std::optional<Url> directoryURL;

    friend bool operator==(const OpenPanel&, const OpenPanel&) = default;
};

// Shows open panels. A panel goes on the application's key window as a sheet (else on its main
// window); with no window the application is activated and the panel stands on its own.
class OpenPanels {
public:
    // The response and, for ok, the chosen file URLs in the panel's order. Runs once, on the
    // main thread, after begin() has returned.
    using Completion = std::function<void(ModalResponse, std::vector<Url>)>;

    virtual ~OpenPanels() = default;
    virtual void begin(const OpenPanel& panel, Completion completion) = 0;
};

OpenPanels& openPanels();

} // namespace platform
