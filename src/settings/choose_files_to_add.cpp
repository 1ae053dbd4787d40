/*
 * Shows one chooser for files and folders alike and passes the outcome on as a plain list of URLs.
 */
#include "settings/choose_files_to_add.h"

#include "platform/ui/open_panel.h"

namespace settings {

void chooseFilesToAdd(std::function<void(std::vector<platform::Url>)> completion) {
    platform::OpenPanel panel;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = true;
    panel.allowsMultipleSelection = true;
    panel.treatsFilePackagesAsDirectories = false;
    panel.message = "Choose a file or folder to add to the menu.";
    panel.prompt = "Add";
    // The callback owns the completion, which therefore outlives this function's return. For a
    // response other than ok it passes an empty list, whatever URLs came along.
    platform::openPanels().begin(
        panel, [completion = std::move(completion)](platform::ModalResponse response,
                                                    std::vector<platform::Url> urls) {
            completion(response == platform::ModalResponse::ok ? std::move(urls)
                                                               : std::vector<platform::Url>{});
        });
}

} // namespace settings
