#include "settings/choose_files_to_add.h"

#include <optional>

#include "platform/files/file_system_path.h"
#include "platform/files/home_directory.h"
#include "platform/system.h"
#include "platform/text/path_text.h"
#include "platform/ui/open_panel.h"

namespace settings {

namespace {

// The folder that held the last files chosen.
struct ChooserState {
    std::optional<platform::Url> lastFolder;
};

ChooserState& chooserState() {
    return platform::System::current().sharedInstance<ChooserState>(
        [] { return std::make_unique<ChooserState>(); });
}

} // namespace

void chooseFilesToAdd(std::function<void(std::vector<platform::Url>)> completion) {
    platform::OpenPanel panel;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = true;
    panel.allowsMultipleSelection = true;
    panel.treatsFilePackagesAsDirectories = false;
    panel.message = "Choose a file or folder to add to the menu.";
    panel.prompt = "Add";
    auto& state = chooserState();
    panel.directoryURL =
        state.lastFolder.value_or(platform::Url::fileURLWithPath(platform::homeDirectory(), true));
    platform::openPanels().begin(panel, [completion = std::move(completion)](
                                            platform::ModalResponse response,
                                            std::vector<platform::Url> urls) {
        if (response != platform::ModalResponse::ok) {
            completion({});
            return;
        }
        if (!urls.empty() && urls.front().isFileURL())
            chooserState().lastFolder = platform::Url::fileURLWithPath(
                platform::path::deletingLastPathComponent(platform::fileSystemPath(urls.front())),
                true);
        completion(std::move(urls));
    });
}

} // namespace settings
