#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/menu.h"

// Writes down what menus' delegates and rows' actions do, in order.
struct MenuJournal {
    std::vector<std::string> lines;
};

// "update NAME" and "close NAME"; fills the menu as it updates when told how.
class JournalDelegate : public platform::MenuDelegate {
public:
    JournalDelegate(MenuJournal& journal, std::string name, bool searchable = true)
        : journal_(journal), name_(std::move(name)), searchable_(searchable) {}
    void menuNeedsUpdate(platform::Menu& menu) override {
        journal_.lines.push_back("update " + name_);
        if (fill)
            fill(menu);
    }
    void menuDidClose(platform::Menu&) override { journal_.lines.push_back("close " + name_); }
    bool menuHasKeyEquivalent(platform::Menu&, const platform::Event&) override {
        return searchable_;
    }
    std::function<void(platform::Menu&)> fill;

private:
    MenuJournal& journal_;
    std::string name_;
    bool searchable_;
};

// "ACTION TITLE flags N", and " by key" when a key chose the row.
class JournalTarget : public platform::ActionTarget {
public:
    explicit JournalTarget(MenuJournal& journal) : journal_(journal) {}
    bool performAction(std::string_view action, platform::MenuRow* sender) override {
        const auto& event = platform::application().currentEvent();
        journal_.lines.push_back(
            std::string(action) + " " + sender->title() + " flags " +
            (event ? std::to_string(event->modifierFlags) : std::string("none")) +
            (event && event->type == platform::Event::Type::keyDown ? " by key" : ""));
        return true;
    }

private:
    MenuJournal& journal_;
};
