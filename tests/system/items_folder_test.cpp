/*
 * Checks how items get their names in the items folder and how links to them are made there, on
 * real files in temporary folders. addItemsNow works on the calling thread: it makes the folder if
 * needed, turns each display name into a file name, looks for a free one and creates the link. It
 * returns the added links and a problem for each item that failed, or only the failure of the
 * folder itself. addItems does this in the background and answers on the main queue. The naming
 * steps are also tested one by one.
 */
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/files/item_link.h"
#include "platform/sim/sim_file_resources.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "system/items_folder.h"

using bridges::ItemsFolder;
using platform::Url;

namespace {

class ItemsFolderTest : public SimTest {
protected:
    // Only names the folder and does not create it, so adding has to. The sources from file() lie
    // beside it in dir, not in it.
    Url folderURL() const { return Url::fileURLWithPath((dir.path() / "Items").string(), true); }
    // The order of a directory iterator is unspecified, so the names are sorted before they are
    // compared. The iterator throws when Items does not exist.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (auto& entry : std::filesystem::directory_iterator(dir.path() / "Items"))
            result.push_back(entry.path().filename().string());
        std::ranges::sort(result);
        return result;
    }
    Url file(const std::string& name) {
        return Url::fileURLWithPath(dir.write(name, "x").string());
    }

    TempDir dir;
};

TEST_F(ItemsFolderTest, FreeNamesNumberTheNameBeforeItsLastExtension) {
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    };
    // The number starts at 2 and goes before the last extension only, so "archive.tar.gz" becomes
    // "archive.tar 2.gz". The dot that begins ".profile" starts no extension, so the number goes
    // to the end.
    const std::vector<Case> cases{
        {"Notes.txt", {}, "Notes.txt"},
        {"Notes.txt", {"Notes.txt", "Notes 2.txt"}, "Notes 3.txt"},
        {"Projects", {"Projects"}, "Projects 2"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
        {".profile", {".profile"}, ".profile 2"},
    };
    for (const auto& c : cases) {
        TempDir folder;
        for (const auto& taken : c.taken)
            folder.write(taken, "");
        auto url = ItemsFolder::findFreeItemURL(c.name,
                                                Url::fileURLWithPath(folder.path().string(), true));
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(url) << c.name;
        EXPECT_EQ(url->lastPathComponent(), c.expected) << c.name;
    }
}

TEST_F(ItemsFolderTest, ADanglingLinkTakesItsName) {
    TempDir folder;
    // The link's target does not exist. A check that follows links would call the name free, yet
    // no new link could be made under it.
    std::filesystem::create_symlink(folder.path() / "gone", folder.path() / "Notes.txt");
    EXPECT_TRUE(
        ItemsFolder::itemExists(Url::fileURLWithPath((folder.path() / "Notes.txt").string())));
    EXPECT_EQ(ItemsFolder::findFreeItemURL("Notes.txt",
                                           Url::fileURLWithPath(folder.path().string(), true))
                  ->lastPathComponent(),
              "Notes 2.txt");
}

TEST_F(ItemsFolderTest, AddsLinksThatFileManagersOpenAsTheItems) {
    auto notes = file("Notes.txt");
    auto projects = Url::fileURLWithPath(dir.mkdir("Projects").string(), true);
    // Notes is passed twice, so the second link must find the first one's name taken and become
    // "Notes 2.txt".
    auto result = ItemsFolder::addItemsNow({notes, projects, notes}, folderURL());
    EXPECT_FALSE(result.folderFailure);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.added.size(), 3u);
    // A space sorts before a dot, which puts "Notes 2.txt" ahead of "Notes.txt".
    EXPECT_EQ(names(), (std::vector<std::string>{"Notes 2.txt", "Notes.txt", "Projects"}));
    for (auto name : {"Notes.txt", "Notes 2.txt", "Projects"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "Items" / name)) << name;
    // The second link leads straight to the source and not to the first link.
    EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "Items/Notes 2.txt"), notes.path());
    // Opening the link reads the source, whose content is the "x" that file() wrote.
    std::ifstream through(dir.path() / "Items/Notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(through), {}), "x");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Items/Projects"));
    auto link = (dir.path() / "Items/Projects").string();
    // A link without a bookmark is resolved with an empty one; the source folder is expected in
    // both cases.
    EXPECT_EQ(platform::resolveItemLink(
                  link, platform::itemLinkBookmark(link).value_or(std::vector<std::uint8_t>{})),
              (dir.path() / "Projects").string());
}

TEST_F(ItemsFolderTest, ProblemsNameTheItemAndTheOthersAreStillAdded) {
    auto missing = Url::fileURLWithPath((dir.path() / "Gone.txt").string());
    // The missing item stands in the middle, so two added items prove that the work went on after
    // the failure.
    auto result = ItemsFolder::addItemsNow({file("a"), missing, file("b")}, folderURL());
    EXPECT_EQ(result.added.size(), 2u);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].name, "Gone.txt");
    // The wording of the reason is left open; it only has to be there.
    EXPECT_FALSE(result.problems[0].reason.empty());
}

TEST_F(ItemsFolderTest, AThousandTakenNamesAreAProblem) {
    std::filesystem::create_directories(dir.path() / "Items");
    // Takes every name that would be tried, so none is left to find.
    for (const auto& name : ItemsFolder::candidateNames("Notes.txt"))
        dir.write("Items/" + name, "");
    EXPECT_EQ(ItemsFolder::candidateNames("Notes.txt").size(), 1000u);
    EXPECT_FALSE(ItemsFolder::findFreeItemURL("Notes.txt", folderURL()));
    // The source lies in dir itself, so writing it does not touch the file of the same name in
    // Items.
    auto result = ItemsFolder::addItemsNow({file("Notes.txt")}, folderURL());
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0],
              (ItemsFolder::Problem{"Notes.txt", "The folder already holds a thousand items "
                                                 "called \u201CNotes.txt\u201D."}));
}

TEST_F(ItemsFolderTest, AFolderThatCannotBeMadeIsTheOnlyOutcome) {
    // A regular file under the folder's name keeps the directory from being created.
    dir.write("Items", "a file stands here");
    auto result = ItemsFolder::addItemsNow({file("a")}, folderURL());
    ASSERT_TRUE(result.folderFailure);
    // The item is reported neither as added nor as a problem, since the folder's failure stands
    // for the whole request.
    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.problems.empty());
}

TEST_F(ItemsFolderTest, DisplayNamesBecomeSafeFileNames) {
    struct Case {
        std::string display;
        std::string file;
    };
    // A slash and a NUL cannot be part of a file name and become "-". An empty name, "." and ".."
    // cannot name a new item and become "Untitled", while "..." is an ordinary name. The explicit
    // length 3 keeps the text after the NUL, which a plain literal would lose.
    const std::vector<Case> cases{
        {"Notes.txt", "Notes.txt"},
        {"USB/Backup", "USB-Backup"},
        {"..", "Untitled"},
        {".", "Untitled"},
        {"", "Untitled"},
        {std::string("a\0b", 3), "a-b"},
        {"...", "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemsFolder::makeFileName(c.display), c.file) << c.display;
}

TEST_F(ItemsFolderTest, TheRootIsNamedForItsVolumeAndUnsafeLabelsAreNotPaths) {
    struct Case {
        std::string link;
        std::string display;
        std::string file;
    };
    // Label links name a label with "\x.." escapes, so a label can hold "/" or be "..".
    const std::vector<Case> cases{
        {"Backup", "Backup", "Backup"},
        {"USB\\x2fBackup", "USB/Backup", "USB-Backup"},
        {"\\x2e\\x2e", "..", "Untitled"},
    };
    // An ordinary file stands in for the device. The mount table says that "/" is mounted from it
    // and the label link points to it, so the root's name is found by going from the mount to the
    // device to the label.
    auto device = dir.write("sda1", "");
    auto mounts = dir.write("mountinfo", "22 1 8:1 / / rw - ext4 " + device.string() + " rw\n");
    for (const auto& c : cases) {
        TempDir labels;
        std::filesystem::create_symlink(device, labels.path() / c.link);
        sim().get<platform::sim::SimFileResources>().setMountTable(mounts.string(),
                                                                   labels.path().string());
        auto root = Url::fileURLWithPath("/", true);
        // The display name is the decoded label, unchanged: "\x2e\x2e" is shown as "..", and only
        // the file name made from it becomes "Untitled".
        EXPECT_EQ(ItemsFolder::makeDisplayName(root), c.display);
        TempDir items;
        auto result =
            ItemsFolder::addItemsNow({root}, Url::fileURLWithPath(items.path().string(), true));
        ASSERT_EQ(result.added.size(), 1u) << c.link;
        EXPECT_EQ(result.added[0], Url::fileURLWithPath((items.path() / c.file).string()));
        // Together with the path above, a single entry shows that "USB/Backup" became one link and
        // not a link in a subfolder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(items.path()), {}), 1);
    }
    // Paths other than the root are named by their last component.
    EXPECT_EQ(ItemsFolder::makeDisplayName(Url::fileURLWithPath("/home/u/Notes.txt")), "Notes.txt");
}

TEST_F(ItemsFolderTest, TwoThreadsAddingOneNameGetTwoNames) {
    auto notes = file("Notes.txt");
    // Whether the threads meet at the same name depends on timing, so the race is run twenty
    // times, each in an empty folder.
    for (int round = 0; round < 20; ++round) {
        TempDir folder;
        auto url = Url::fileURLWithPath(folder.path().string(), true);
        ItemsFolder::AddResult first, second;
        // Each thread writes a result of its own, which is read only after the join, so the test
        // needs no lock.
        std::thread a([&] { first = ItemsFolder::addItemsNow({notes}, url); });
        std::thread b([&] { second = ItemsFolder::addItemsNow({notes}, url); });
        a.join();
        b.join();
        ASSERT_EQ(first.added.size(), 1u);
        ASSERT_EQ(second.added.size(), 1u);
        // Both threads may find "Notes.txt" free at once. The one that comes second has to move on
        // to another name, not fail or replace the first link.
        EXPECT_NE(first.added[0], second.added[0]);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
    }
}

TEST_F(ItemsFolderTest, AddingRunsInTheBackgroundAndAnswersOnTheMainQueue) {
    std::optional<ItemsFolder::AddResult> result;
    ItemsFolder::addItems({file("a")}, folderURL(), [&](ItemsFolder::AddResult r) { result = r; });
    // The call has only queued the work: nothing is created until the simulator's queues run.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Items"));
    sim().runUntilIdle();
    // The result is set only by the callback, so a value here proves that the answer arrived.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added.size(), 1u);
}

} // namespace
