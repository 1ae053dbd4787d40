// Reads arbitrary bytes as a desktop entry, as the settings-panes reader does, with GKeyFile and
// GDesktopAppInfo. Programs are looked for on the PATH of the run; nothing is started.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/gio/desktop_entry_panes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::linux_desktop;
    static const DesktopEntryFile file{"fuzz-panel.desktop",
                                       "/nonexistent/applications/fuzz-panel.desktop"};
    static const std::vector<std::string> desktops{"ubuntu", "GNOME"};
    auto reading =
        readPaneEntry(std::string_view(reinterpret_cast<const char*>(data), size), file, desktops);
    if (reading.kind == PaneEntryReading::Kind::pane &&
        (reading.bundle.bundleIdentifier != file.id || !reading.bundle.infoDictionary))
        std::abort();
    return 0;
}
