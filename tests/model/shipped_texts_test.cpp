#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "model/kind_availability.h"
#include "model/legacy_item_format.h"
#include "model/library_entry.h"
#include "model/menu_item_kind.h"
#include "model/stored_menu.h"
#include "platform/defaults/bundle.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_system_places.h"
#include "support/sim_test.h"

using model::MenuItemKind;
namespace fs = std::filesystem;

namespace {

// A text a user can read, where it comes from, and whether it belongs to a Dock kind, whose own
// titles, descriptions and reason name the Dock.
struct ShownText {
    std::string source;
    std::string text;
    bool ofDockKind = false;
};

bool isDockKind(const MenuItemKind& kind) {
    return model::placeOfKind(kind) == platform::SystemPlace::dock;
}

// Words and signs that only make sense on the operating system the program was first made for.
// "Apple menu", "six colors" and the logo are the program's own subject and stay.
const std::vector<std::pair<std::regex, std::string>>& macWords() {
    static const std::vector<std::pair<std::regex, std::string>> words = [] {
        std::vector<std::pair<std::regex, std::string>> made;
        for (const char* word : {"\\bFinder\\b",
                                 "\\bSpotlight\\b",
                                 "\\bmacOS\\b",
                                 "\\bMac OS\\b",
                                 "\\bOS X\\b",
                                 "\\bMac\\b",
                                 "System Settings",
                                 "System Preferences",
                                 "App Store",
                                 "\\bCarbon\\b",
                                 "AppleScript",
                                 "System Events",
                                 "\\bLaunchpad\\b",
                                 "\\biCloud\\b",
                                 "\\bCommand key\\b",
                                 "\\bOption key\\b",
                                 "\\bControl-F2\\b",
                                 "\u2318",
                                 "\u2325",
                                 "\u2303"})
            made.emplace_back(std::regex(word), word);
        return made;
    }();
    return words;
}
const std::regex dockWord("\\bDock\\b");

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

fs::path resources() {
    return platform::mainBundle().resourcesFolder();
}

// Every string value of a property list, depth first.
void strings(const platform::PlistValue& value, const std::string& source,
             std::vector<ShownText>& out) {
    if (auto text = value.asString())
        out.push_back({source, *text});
    if (auto array = value.asArray())
        for (auto& element : *array)
            strings(element, source, out);
    if (auto dictionary = value.asDictionary())
        for (auto& [key, element] : *dictionary)
            strings(element, source + " " + key, out);
}

// The text of a page, its tags taken out.
std::string pageText(const std::string& html) {
    return std::regex_replace(html, std::regex("<[^>]*>"), " ");
}

class ShippedTextsTest : public SimTest {
protected:
    std::vector<ShownText> collect() {
        std::vector<ShownText> texts;
        // The string table's texts (its keys are never shown).
        auto table =
            platform::readPropertyList(fileText(resources() / "en.lproj/Localizable.strings"));
        EXPECT_TRUE(table && table->asDictionary());
        if (table && table->asDictionary())
            for (auto& [key, value] : *table->asDictionary())
                if (auto text = value.asString())
                    texts.push_back({"Localizable.strings " + key, *text});
        // The palette: titles, descriptions and the titles its items carry.
        for (auto& entry : model::libraryEntries()) {
            bool dock = isDockKind(entry.templateItem.kind);
            texts.push_back({"Library " + entry.id, entry.title, dock});
            texts.push_back({"Library " + entry.id, entry.localizedDescription, dock});
            texts.push_back({"Library " + entry.id, entry.templateItem.displayTitle(), dock});
        }
        // Which string-table texts describe a Dock kind.
        for (auto& text : texts)
            for (auto& entry : model::libraryEntries())
                if (isDockKind(entry.templateItem.kind) && text.text == entry.localizedDescription)
                    text.ofDockKind = true;
        // The rows of the default menu and of the Dock menu, as they show.
        for (auto& item : model::stored_menu::defaultMenu())
            texts.push_back({"Default Apple Menu", item.displayTitle(), isDockKind(item.kind)});
        if (auto dock = platform::dictionaryArrayResource("DockMenu", "plist"))
            for (auto& item : model::legacyItems(*dock))
                texts.push_back({"DockMenu", item.displayTitle(), isDockKind(item.kind)});
        // The pages: About, the read-me, the beta notice.
        for (auto* page : {"About.html", "BetaNotice.html", "Pomodeck Revela Read Me.html"})
            texts.push_back({page, pageText(fileText(resources() / page))});
        // The information keys and the desktop files the program installs.
        if (auto info = platform::readPropertyList(fileText(resources() / "Info.plist")))
            strings(*info, "Info.plist", texts);
        for (auto* folder : {"launcher", "desktop-actions"})
            for (auto& file : fs::directory_iterator(resources() / folder))
                texts.push_back({file.path().filename().string(), fileText(file.path())});
        // What retired kinds and kinds without their place say of themselves.
        for (int number = MenuItemKind::separator; number <= MenuItemKind::menuCommand; ++number) {
            MenuItemKind kind(static_cast<MenuItemKind::Case>(number));
            if (auto explanation = kind.unsupportedExplanation())
                texts.push_back({"explanation of " + kind.rawString(), *explanation});
            // The kind's own title, which an item without a title of its own shows.
            texts.push_back(
                {"title of " + kind.rawString(), kind.shownDefaultTitle(), isDockKind(kind)});
        }
        return texts;
    }
};

TEST_F(ShippedTextsTest, NoTextAUserCanReadIsWordedForAnotherSystem) {
    auto texts = collect();
    EXPECT_GT(texts.size(), 100u);
    for (const auto& shown : texts) {
        for (const auto& [pattern, word] : macWords())
            EXPECT_FALSE(std::regex_search(shown.text, pattern))
                << shown.source << " says " << word << ": " << shown.text;
        if (!shown.ofDockKind) {
            EXPECT_FALSE(std::regex_search(shown.text, dockWord))
                << shown.source << " names the Dock: " << shown.text;
        }
    }
}

TEST_F(ShippedTextsTest, TheCheckFindsTheWordsItLooksFor) {
    std::vector<std::string> caught;
    for (const char* text :
         {"Reveal in Finder", "Spotlight must be on", "About This Mac", "Opens System Settings.",
          "Opens the App Store.", "macOS Service", "press \u2318Q"})
        for (const auto& [pattern, word] : macWords())
            if (std::regex_search(std::string(text), pattern)) {
                caught.push_back(text);
                break;
            }
    EXPECT_EQ(caught.size(), 7u);
    for (const char* fine : {"Apple menu", "six colors", "Macintosh-free", "Docked windows"})
        for (const auto& [pattern, word] : macWords())
            EXPECT_FALSE(std::regex_search(std::string(fine), pattern)) << fine;
    EXPECT_TRUE(std::regex_search(std::string("Moves the Dock"), dockWord));
    EXPECT_FALSE(std::regex_search(std::string("Docked windows"), dockWord));
}

TEST_F(ShippedTextsTest, AKindWithoutItsPlaceSaysSoInThisDesktopsWords) {
    auto& places = sim().get<platform::sim::SimSystemPlaces>();
    for (int number = MenuItemKind::separator; number <= MenuItemKind::menuCommand; ++number) {
        MenuItemKind kind(static_cast<MenuItemKind::Case>(number));
        auto place = model::placeOfKind(kind);
        if (!place)
            continue;
        places.missing = {*place};
        auto reason = model::missingPlaceReason(kind);
        ASSERT_TRUE(reason) << kind.rawString();
        for (const auto& [pattern, word] : macWords())
            EXPECT_FALSE(std::regex_search(*reason, pattern)) << *reason;
        EXPECT_EQ(std::regex_search(*reason, dockWord), isDockKind(kind)) << *reason;
    }
}

} // namespace
