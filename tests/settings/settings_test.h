#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/hotkey_center.h"
#include "model/menu_item.h"
#include "model/menu_store.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_open_panels.h"
#include "settings/menu_items.h"
#include "support/sim_test.h"

// A test of the settings window on the simulated system, with a menu store of its own over the
// system's defaults and the shared hot-key centre.
class SettingsTest : public SimTest {
protected:
    // Replaces the store's menu with the items.
    model::MenuStore& openStore(std::vector<model::MenuItem> items) {
        store_ = std::make_unique<model::MenuStore>(sim().get<platform::UserDefaults>(),
                                                    model::HotkeyCenter::shared());
        store_->commitItems(std::move(items));
        return *store_;
    }
    model::MenuStore& store() { return *store_; }
    platform::sim::SimOpenPanels& panels() { return sim().get<platform::sim::SimOpenPanels>(); }

    static model::MenuItem item(model::MenuItemKind kind, const std::string& title = "",
                                std::vector<model::MenuItem> children = {}) {
        return menu_items::item(std::move(kind), title, std::move(children));
    }
    static model::MenuItem submenu(const std::string& title,
                                   std::vector<model::MenuItem> children = {}) {
        return menu_items::submenu(title, std::move(children));
    }
    static std::vector<std::string> titles(const std::vector<model::MenuItem>& items) {
        return menu_items::titles(items);
    }

private:
    std::unique_ptr<model::MenuStore> store_;
};
