/*
 * Builds accessibility trees in SimAccessibility for tests. Elements are made for one pid and
 * belong to no tree until children(), windows() or menuBar() stores them on a parent or on the
 * application element, so a tree grows from its leaves upward. The builder holds just a reference
 * to the simulator, which must outlive it.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/sim/sim_accessibility.h"

// Builds the accessibility tree of one simulated process.
class AXTree {
public:
    AXTree(platform::sim::SimAccessibility& ax, std::int32_t pid) : ax_(ax), pid_(pid) {}

    platform::AXElementRef app() { return ax_.applicationElement(pid_); }

    // An argument left out leaves its attribute unset, which differs from an empty title:
    // separator() sets one.
    platform::AXElementRef element(std::optional<std::string> role = std::nullopt,
                                   std::optional<std::string> title = std::nullopt) {
        auto e = ax_.makeElement(pid_);
        if (role)
            ax_.set(e, platform::ax::roleAttribute, *role);
        if (title)
            ax_.set(e, platform::ax::titleAttribute, *title);
        return e;
    }
    platform::AXElementRef window(const std::string& title, bool minimized = false) {
        auto w = element("AXWindow", title);
        ax_.set(w, platform::ax::minimizedAttribute, minimized);
        return w;
    }
    void children(const platform::AXElementRef& parent, platform::AXElements children) {
        ax_.set(parent, platform::ax::childrenAttribute, std::move(children));
    }
    void windows(platform::AXElements list) {
        ax_.set(app(), platform::ax::windowsAttribute, std::move(list));
    }
    // A tab bar below the window: one group holding the buttons.
    void tabBar(const platform::AXElementRef& window,
                std::vector<std::pair<std::string, bool>> tabs) {
        auto bar = element("AXTabGroup");
        platform::AXElements buttons;
        for (auto& [title, selected] : tabs) {
            auto button = element("AXRadioButton", title);
            ax_.set(button, platform::ax::subroleAttribute, std::string("AXTabButton"));
            // The selected state is stored as the integer 1 or 0, not as a boolean.
            ax_.set(button, platform::ax::valueAttribute, std::int64_t(selected ? 1 : 0));
            buttons.push_back(button);
        }
        children(bar, buttons);
        // This sets the window's whole child list to a toolbar and the bar, so a test that needs
        // further children has to build the list itself.
        children(window, {element("AXToolbar"), bar});
    }

    platform::AXElementRef item(const std::string& title,
                                std::optional<std::string> identifier = std::nullopt) {
        auto i = element("AXMenuItem", title);
        if (identifier)
            ax_.set(i, platform::ax::identifierAttribute, *identifier);
        return i;
    }
    platform::AXElementRef separator() { return element("AXMenuItem", ""); }
    // The menu is an element of its own between a bar item and its entries: barItem() nests
    // AXMenuBarItem, AXMenu, then the items.
    platform::AXElementRef menu(platform::AXElements items) {
        auto m = element("AXMenu");
        children(m, std::move(items));
        return m;
    }
    // A menu-bar item titled title whose menu holds the items.
    platform::AXElementRef barItem(const std::string& title, platform::AXElements items) {
        auto i = element("AXMenuBarItem", title);
        children(i, {menu(std::move(items))});
        return i;
    }
    void menuBar(platform::AXElements items) {
        auto bar = element("AXMenuBar");
        children(bar, std::move(items));
        ax_.set(app(), platform::ax::menuBarAttribute, bar);
    }
    // A Window menu with Zoom All, a separator and the items.
    void windowMenu(platform::AXElements items) {
        // Three fixed entries come first, so the first item passed in has index 3 in the menu.
        platform::AXElements all{item("Minimize", "performMiniaturize:"),
                                 item("Zoom All", "zoomAll:"), separator()};
        all.insert(all.end(), items.begin(), items.end());
        // Window is the second entry of the bar, after File. The call sets the application's menu
        // bar, so it is not meant to be combined with a separate menuBar() call.
        menuBar({barItem("File", {item("Close", "performClose:")}), barItem("Window", all)});
    }

    platform::sim::SimAccessibility& ax() { return ax_; }

private:
    platform::sim::SimAccessibility& ax_;
    std::int32_t pid_;
};
