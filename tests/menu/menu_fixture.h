#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/menu_item.h"
#include "platform/defaults/application_domains.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_main_queue.h"
#include "platform/sim/sim_menus.h"
#include "platform/sim/sim_system_paths.h"
#include "platform/sim/sim_workspace.h"
#include "platform/ui/menu.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

// The live menu's tests: a simulated system whose home folder, fixed system folders and other
// applications' preferences are folders of the test's own.
class MenuFixture : public SimTest {
protected:
    MenuFixture() {
        sim().get<platform::sim::SimHomeDirectory>().setPath(temp.mkdir("home").string());
        sim().get<platform::sim::SimSystemPaths>().root = temp.mkdir("root").string();
        sim().get<platform::ApplicationDomains>().setFolder(temp.mkdir("domains"));
    }

    platform::sim::SimWorkspace& workspace() { return sim().get<platform::sim::SimWorkspace>(); }
    platform::sim::SimApplication& app() { return sim().get<platform::sim::SimApplication>(); }
    platform::sim::SimAlertPresenter& alerts() {
        return sim().get<platform::sim::SimAlertPresenter>();
    }
    platform::sim::SimFonts& simFonts() { return sim().get<platform::sim::SimFonts>(); }

    // A file (or, with a trailing "/", a folder) under the test's folder.
    platform::Url make(const std::string& relative) {
        if (relative.ends_with("/"))
            return platform::Url::fileURLWithPath(temp.mkdir(relative).string(), true);
        return platform::Url::fileURLWithPath(temp.write(relative, "data").string());
    }
    // A fixed system location, made to exist.
    platform::Url makeFixed(const std::string& fixedPath) {
        return make("root" + fixedPath +
                    (fixedPath.ends_with(".app") || fixedPath.ends_with(".appex") ? "/" : ""));
    }
    static model::MenuItem fileMenuItem(const platform::Url& url) {
        model::MenuItem item(model::MenuItemKind::fsObject);
        item.location = model::ItemLocation::forFileURL(url);
        return item;
    }
    // Chooses a row as a click holding the modifiers does.
    static void click(platform::MenuRow& row, std::uint64_t modifiers = 0) {
        platform::performRowAction(row, platform::Event::click(modifiers));
    }

    TempDir temp;
};

// A model item of the kind, titled when a title is given.
inline model::MenuItem item(model::MenuItemKind kind,
                            std::optional<std::string> title = std::nullopt) {
    model::MenuItem made(std::move(kind));
    made.title = std::move(title);
    return made;
}

// The texts of the rows, a separator as "-", alternates included.
inline std::vector<std::string> rowTitles(const platform::Menu& menu) {
    std::vector<std::string> titles;
    for (auto& row : menu.items())
        titles.push_back(row->isSeparator() ? "-" : row->displayedText());
    return titles;
}
