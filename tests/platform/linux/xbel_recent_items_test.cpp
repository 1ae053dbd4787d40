/*
 * Checks how a list of recently used files becomes metadata items with a path, a content type and
 * a last-used date. Bookmark values go through xbel() into XML text, which the first tests hand
 * straight to readRecentlyUsed() with a Context that answers questions about files from memory.
 * The XbelIndexTest cases write the same kind of text to a real file and query XbelMetadataIndex,
 * with simulated time deciding when a read runs. Dates are days of May 2024, and reading takes
 * place on the 20th unless a test moves the clock.
 */
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "platform/linux/gio/xbel_recent_items.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/xbel_metadata_index.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_log.h"
#include "support/scoped_env.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using platform::DesktopEntry;
using platform::MetadataItem;
using platform::WallTime;
using platform::linux_desktop::readRecentlyUsed;
using platform::linux_desktop::RecentlyUsedContext;

namespace {

// The time is UTC: at(10) is 2024-05-10 12:00, and at(10, 0) would be the midnight before it.
WallTime at(int day, int hour = 12) {
    return std::chrono::sys_days{std::chrono::year{2024} / 5 / day} + std::chrono::hours(hour);
}

// Whole seconds are formatted and the fraction is always written as zeros, so at(10) gives
// "2024-05-10T12:00:00.000000Z". Those 27 characters and the terminator fit the buffer.
std::string iso(WallTime time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &parts);
    return text;
}

// One bookmark of a recently-used list.
struct Bookmark {
    // The tests fill this struct by position, so the order of the fields is part of how it is
    // used.
    std::string uri;
    std::string mime = "text/plain";
    // The default lets a bookmark that names just its URI count as used on the 10th; nullopt
    // leaves the attribute out of the XML.
    std::optional<WallTime> modified = at(10);
    std::optional<WallTime> visited;
    bool isPrivate = false;
    struct Application {
        std::string name;
        // The command carries its own apostrophes, as in "'eog %u'".
        std::string exec;
        WallTime stamp;
    };
    std::vector<Application> applications;
};

// Makes text fit for an attribute in double quotes. Each character is looked at once, so the
// ampersand of an inserted "&apos;" is not escaped again: 'eog %u' becomes &apos;eog %u&apos;.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '\'')
            out += "&apos;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else
            out.push_back(c);
    }
    return out;
}

// Absent dates leave out their attribute, and a bookmark without applications leaves out the whole
// applications element. The MIME type goes in unescaped, so it must not hold characters that XML
// treats specially.
std::string xbel(const std::vector<Bookmark>& bookmarks) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
)";
    for (auto& b : bookmarks) {
        // Each bookmark is added on the 1st, earlier than the other dates in use, so an item dated
        // the 1st would show that the added date was wrongly taken for a use.
        text += "  <bookmark href=\"" + escaped(b.uri) + "\" added=\"" + iso(at(1)) + "\"";
        if (b.modified)
            text += " modified=\"" + iso(*b.modified) + "\"";
        if (b.visited)
            text += " visited=\"" + iso(*b.visited) + "\"";
        text += ">\n    <info><metadata owner=\"http://freedesktop.org\">\n";
        text += "      <mime:mime-type type=\"" + b.mime + "\"/>\n";
        if (!b.applications.empty()) {
            text += "      <bookmark:applications>\n";
            for (auto& a : b.applications)
                text += "        <bookmark:application name=\"" + escaped(a.name) + "\" exec=\"" +
                        escaped(a.exec) + "\" modified=\"" + iso(a.stamp) + "\" count=\"1\"/>\n";
            text += "      </bookmark:applications>\n";
        }
        if (b.isPrivate)
            text += "      <bookmark:private/>\n";
        text += "    </metadata></info>\n  </bookmark>\n";
    }
    return text + "</xbel>\n";
}

// The attribute must be present, since the optional is dereferenced unchecked; a value of another
// type makes std::get throw. The two functions below work the same way.
std::string pathOf(const MetadataItem& item) {
    return std::get<std::string>(*item.valueForAttribute(platform::metadataItemPathKey));
}
std::string typeOf(const MetadataItem& item) {
    return std::get<std::string>(*item.valueForAttribute(platform::metadataItemContentTypeKey));
}
WallTime dateOf(const MetadataItem& item) {
    return std::get<WallTime>(*item.valueForAttribute(platform::metadataItemLastUsedDateKey));
}

// The pointer leads into the given vector and is valid only as long as that vector is unchanged.
// Where an item may be absent, callers compare with nullptr before they dereference.
const MetadataItem* find(const std::vector<MetadataItem>& items, const std::string& path) {
    for (auto& item : items)
        if (pathOf(item) == path)
            return &item;
    return nullptr;
}

// A context where everything below /home is local and exists, and /net is a network share.
struct Context {
    // The exists callback holds a pointer to this object, so a Context must stay where it was
    // built; a copy's callback would still use the first object's sets. It reads missing when
    // called, which is why tests can fill that set after construction.
    RecentlyUsedContext context;
    std::set<std::string> missing;
    std::vector<std::string> statted;
    Context() {
        // Dates after this moment count as none, so at(25) stands for an unusable date in the
        // tests.
        context.readStart = at(20);
        context.isLocal = [](const std::string& path) { return !path.starts_with("/net/"); };
        context.exists = [this](const std::string& path) {
            statted.push_back(path);
            return !missing.contains(path);
        };
        // A bare name is placed in /usr/bin: "eog" becomes "/usr/bin/eog", the program of the
        // Viewer entry below, while "unknown-tool" becomes a path that no entry has.
        context.resolveProgram = [](const std::string& program) {
            return program.starts_with("/") ? program : "/usr/bin/" + program;
        };
        context.entries = {
            {"org.gnome.TextEditor.desktop", "Text Editor", "/apps/text-editor.desktop",
             std::nullopt, "/usr/bin/gnome-text-editor"},
            {"viewer.desktop", "Viewer", "/apps/viewer.desktop", std::nullopt, "/usr/bin/eog"},
        };
    }
};

TEST(RecentlyUsedReader, ContentTypesOfFoldersDocumentsAndApplications) {
    Context c;
    // The cases cover a folder, a percent-encoded name that must come back with a space, a desktop
    // entry that counts as an application, and a bookmark without a type, which gets the generic
    // binary one.
    auto reading = readRecentlyUsed(
        xbel({{"file:///home/u/Projects", "inode/directory"},
              {"file:///home/u/notes%20today.txt", "text/plain"},
              {"file:///home/u/.local/share/applications/tool.desktop", "application/x-desktop"},
              {"file:///home/u/data", ""}}),
        c.context);
    ASSERT_TRUE(reading.accepted);
    ASSERT_EQ(reading.items.size(), 4u);
    EXPECT_EQ(typeOf(*find(reading.items, "/home/u/Projects")), "public.folder");
    EXPECT_EQ(typeOf(*find(reading.items, "/home/u/notes today.txt")), "text/plain");
    EXPECT_EQ(typeOf(*find(reading.items, "/home/u/.local/share/applications/tool.desktop")),
              "com.apple.application-bundle");
    EXPECT_EQ(typeOf(*find(reading.items, "/home/u/data")), "application/octet-stream");
}

TEST(RecentlyUsedReader, OnlyLocalPublicFilesThatExistCount) {
    Context c;
    c.missing = {"/home/u/deleted.txt"};
    // Each rejected bookmark fails for a reason of its own: marked private, deleted, on a share,
    // not a file URI, on another host, or holding a zero byte that would end the path early in C
    // calls. The host "localhost" means this machine, so that one stays.
    auto reading = readRecentlyUsed(
        xbel({
            {"file:///home/u/kept.txt"},
            {"file:///home/u/secret.txt", "text/plain", at(10), std::nullopt, true},
            {"file:///home/u/deleted.txt"},
            {"file:///net/share/report.txt"},
            {"https://example.org/page"},
            {"file://otherhost/home/u/remote.txt"},
            {"file:///home/u/nul%00byte.txt"},
            {"file://localhost/home/u/local.txt"},
        }),
        c.context);
    ASSERT_TRUE(reading.accepted);
    std::set<std::string> paths;
    for (auto& item : reading.items)
        paths.insert(pathOf(item));
    EXPECT_EQ(paths, (std::set<std::string>{"/home/u/kept.txt", "/home/u/local.txt"}));
    // The network share's file is never looked at.
    EXPECT_EQ(std::count(c.statted.begin(), c.statted.end(), "/net/share/report.txt"), 0);
}

TEST(RecentlyUsedReader, LastUsedIsTheLatestDateBeforeTheReadBegan) {
    Context c;
    // For a.txt the visit on the 12th beats the change on the 10th, and for b.txt the
    // application's stamp on the 15th does. The visit to c.txt on the 25th is ignored, which
    // leaves the 11th. Neither d.txt nor e.txt has a usable date left, so both drop out.
    auto reading = readRecentlyUsed(
        xbel({{"file:///home/u/a.txt", "text/plain", at(10), at(12)},
              {"file:///home/u/b.txt",
               "text/plain",
               at(10),
               std::nullopt,
               false,
               {{"Text Editor", "'gnome-text-editor %u'", at(15)}}},
              // A date after the read began (as GLib gives a missing one) counts as none.
              {"file:///home/u/c.txt", "text/plain", at(11), at(25)},
              {"file:///home/u/d.txt", "text/plain", at(25)},
              {"file:///home/u/e.txt", "text/plain", std::nullopt}}),
        c.context);
    ASSERT_TRUE(reading.accepted);
    EXPECT_EQ(dateOf(*find(reading.items, "/home/u/a.txt")), at(12));
    EXPECT_EQ(dateOf(*find(reading.items, "/home/u/b.txt")), at(15));
    EXPECT_EQ(dateOf(*find(reading.items, "/home/u/c.txt")), at(11));
    EXPECT_EQ(find(reading.items, "/home/u/d.txt"), nullptr);
    EXPECT_EQ(find(reading.items, "/home/u/e.txt"), nullptr);
}

TEST(RecentlyUsedReader, RecordedApplicationsMatchEntriesWithTheirNewestStamp) {
    Context c;
    c.missing = {"/home/u/gone.txt"};
    // The editor is stamped on the 11th and the 14th, and the later one counts. The viewer stays
    // at the 9th, because its stamps of the 18th and 19th sit on a deleted and a private bookmark.
    // An unknown program and a command with an unclosed quote add no application, yet they do not
    // spoil the rest of the list.
    auto reading =
        readRecentlyUsed(xbel({{"file:///home/u/a.txt",
                                "text/plain",
                                at(10),
                                std::nullopt,
                                false,
                                {{"org.gnome.TextEditor", "'gnome-text-editor %u'", at(11)},
                                 {"Image Viewer", "'eog %u'", at(9)}}},
                               {"file:///home/u/b.txt",
                                "text/plain",
                                at(10),
                                std::nullopt,
                                false,
                                {{"org.gnome.TextEditor", "'gnome-text-editor %u'", at(14)},
                                 {"Unknown", "'unknown-tool %u'", at(14)},
                                 {"Broken", "'unclosed", at(14)}}},
                               // Only counted bookmarks tell of applications.
                               {"file:///home/u/gone.txt",
                                "text/plain",
                                at(10),
                                std::nullopt,
                                false,
                                {{"Image Viewer", "'eog %u'", at(18)}}},
                               {"file:///home/u/private.txt",
                                "text/plain",
                                at(10),
                                std::nullopt,
                                true,
                                {{"Image Viewer", "'eog %u'", at(19)}}}}),
                         c.context);
    ASSERT_TRUE(reading.accepted);
    ASSERT_NE(find(reading.items, "/apps/text-editor.desktop"), nullptr);
    EXPECT_EQ(dateOf(*find(reading.items, "/apps/text-editor.desktop")), at(14));
    EXPECT_EQ(typeOf(*find(reading.items, "/apps/text-editor.desktop")),
              "com.apple.application-bundle");
    ASSERT_NE(find(reading.items, "/apps/viewer.desktop"), nullptr);
    EXPECT_EQ(dateOf(*find(reading.items, "/apps/viewer.desktop")), at(9));
    // Two files and two applications.
    EXPECT_EQ(reading.items.size(), 4u);
}

TEST(RecentlyUsedReader, DatesBeyondTheClocksYearsCountAsNone) {
    // The wall clock holds the years from 1677 to 2262; GLib reads years up to 9999.
    using std::chrono::sys_days, std::chrono::year;
    struct Case {
        std::string text;
        std::optional<WallTime> date; // what it counts as
    };
    // Counted in 64-bit nanoseconds, a date out of range would wrap instead of failing: the year
    // 4052 would land near 1714, which lies before the read and would pass as a real date. The
    // 22nd of September 1677 is the first full day in range and must still be accepted.
    const std::vector<Case> cases{
        {"4052-05-01T00:00:00Z", std::nullopt},
        {"1000-01-01T00:00:00Z", std::nullopt},
        {"9999-12-31T23:59:59.999999Z", std::nullopt},
        {"0001-01-01T00:00:00Z", std::nullopt},
        {"1677-09-22T00:00:00Z", sys_days{year{1677} / 9 / 22}},
        {"2024-05-15T00:00:00Z", sys_days{year{2024} / 5 / 15}},
    };
    // The 3rd is used for nothing else in the text, so replacing it changes just the dates under
    // test.
    const std::string placeholder = iso(at(3));
    for (const auto& c : cases) {
        Context context;
        // The date stands where the placeholder stands: with a visit, alone, and as an
        // application's stamp.
        auto text = xbel({{"file:///home/u/visited.txt", "text/plain", at(3), at(12)},
                          {"file:///home/u/alone.txt", "text/plain", at(3)},
                          {"file:///home/u/opened.txt",
                           "text/plain",
                           at(10),
                           std::nullopt,
                           false,
                           {{"Image Viewer", "'eog %u'", at(3)}}}});
        // The search goes on from the place just replaced. It ends because no case text contains
        // the placeholder; one that did would be found again without end.
        for (auto pos = text.find(placeholder); pos != std::string::npos;
             pos = text.find(placeholder, pos))
            text.replace(pos, placeholder.size(), c.text);
        auto reading = readRecentlyUsed(text, context.context);
        ASSERT_TRUE(reading.accepted) << c.text;
        auto* visited = find(reading.items, "/home/u/visited.txt");
        ASSERT_NE(visited, nullptr) << c.text;
        // The visit on the 12th is the fallback. The case of 15 May 2024 moves the date to the
        // 15th, while 1677 and the unusable dates leave it at the 12th.
        EXPECT_EQ(dateOf(*visited), std::max(at(12), c.date.value_or(at(12)))) << c.text;
        auto* alone = find(reading.items, "/home/u/alone.txt");
        // This bookmark has no other date, so it is listed exactly when the case's date is usable.
        ASSERT_EQ(alone != nullptr, c.date.has_value()) << c.text;
        if (alone) {
            EXPECT_EQ(dateOf(*alone), *c.date) << c.text;
        }
        auto* opened = find(reading.items, "/home/u/opened.txt");
        ASSERT_NE(opened, nullptr) << c.text;
        EXPECT_EQ(dateOf(*opened), std::max(at(10), c.date.value_or(at(10)))) << c.text;
        // The replaced stamp is the viewer's only one, so the application disappears with it,
        // although the file it opened keeps its date of the 10th.
        auto* viewer = find(reading.items, "/apps/viewer.desktop");
        ASSERT_EQ(viewer != nullptr, c.date.has_value()) << c.text;
        if (viewer) {
            EXPECT_EQ(dateOf(*viewer), *c.date) << c.text;
        }
    }
}

TEST(RecentlyUsedReader, AFileGLibRefusesGivesNothing) {
    Context c;
    // The same URI twice makes the whole list invalid, not just the second bookmark.
    auto repeated = xbel({{"file:///home/u/a.txt"}, {"file:///home/u/a.txt"}});
    auto badDate = xbel({{"file:///home/u/a.txt"}});
    // The offset 10 is the length of modified=" and the 4 characters after it are the year, so
    // 2024 becomes 20x4.
    badDate.replace(badDate.find("modified=\"") + 10, 4, "20x4");
    for (auto& text : {repeated, badDate, std::string("<xbel><bookmark"), std::string()}) {
        auto reading = readRecentlyUsed(text, c.context);
        EXPECT_FALSE(reading.accepted) << text;
        EXPECT_TRUE(reading.items.empty());
    }
}

// The index over a real list file in a temporary XDG_DATA_HOME, with real desktop entries.
class XbelIndexTest : public SimTest {
protected:
    // Members are built in the order of their declaration: the folder, the environment that points
    // into it, the entries, then the index that uses them. The files are written after that, so
    // the index cannot count on finding them when it is constructed.
    XbelIndexTest()
        : dataHome_("XDG_DATA_HOME", (root_.path() / "data").string()),
          dataDirs_("XDG_DATA_DIRS", (root_.path() / "none").string()),
          path_("PATH", (root_.path() / "bin").string()),
          index_("", entries_, (root_.path() / "mountinfo").string()) {
        sim().clock().setWallTime(at(20));
        // One ext4 mount at / puts every path on a local disk until a test writes another table.
        root_.write("mountinfo", "20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n");
        // PATH holds just the temporary bin folder, so the program named by the entry and by the
        // bookmarks has to exist there and be executable.
        auto tool = root_.write("bin/gnome-text-editor", "#!/bin/sh\n");
        chmod(tool.c_str(), 0755);
        editorEntry_ = root_.write("data/applications/org.gnome.TextEditor.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Text Editor\n"
                                   "Exec=gnome-text-editor %U\n");
        folder_ = root_.mkdir("home/Projects");
        document_ = root_.write("home/notes.txt", "notes");
    }

    // The old content is replaced, and the unnamed stream closes at the end of the statement, so
    // the text is complete on disk before a query starts. The data folder exists because the
    // constructor has put an entry below it.
    void writeList(const std::string& text) {
        auto file = root_.path() / "data/recently-used.xbel";
        std::ofstream(file, std::ios::binary) << text;
    }
    // Yields three items: the folder on the 12th, and the document and the editor both on the
    // 13th, since the application's stamp is later than the document's own date.
    std::string standardList() {
        return xbel({{"file://" + folder_.string(), "inode/directory", at(12)},
                     {"file://" + document_.string(),
                      "text/plain",
                      at(11),
                      std::nullopt,
                      false,
                      {{"org.gnome.TextEditor", "'gnome-text-editor %u'", at(13)}}}});
    }

    // The paths a query of the predicate finds, newest first.
    std::vector<std::string> query(const std::string& predicate) {
        // Runs one whole query: the read is carried out by runUntilIdle(), so results are taken
        // only after that call. The predicate must be valid, as the parsed optional is
        // dereferenced unchecked.
        auto q = index_.makeQuery();
        q->setPredicate(*platform::MetadataPredicate::fromMetadataQueryString(predicate));
        q->setSortDescriptors({{std::string(platform::metadataItemLastUsedDateKey), false}});
        q->setSearchScopes({std::string(platform::metadataQueryLocalComputerScope)});
        bool finished = false;
        auto token = q->observeDidFinishGathering([&] { finished = true; });
        EXPECT_TRUE(q->startQuery());
        sim().runUntilIdle();
        EXPECT_TRUE(finished);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < q->resultCount(); ++i)
            paths.push_back(pathOf(*q->resultAtIndex(i)));
        return paths;
    }

    TempDir root_;
    ScopedEnv dataHome_, dataDirs_, path_;
    platform::linux_desktop::XdgDesktopEntries entries_;
    platform::linux_desktop::XbelMetadataIndex index_;
    std::filesystem::path editorEntry_, folder_, document_;
};

TEST_F(XbelIndexTest, QueriesFindFoldersDocumentsAndApplicationsNewestFirst) {
    writeList(standardList());
    // 2592000 seconds are 30 days, so the window reaches back from 20 May to 20 April and takes in
    // the whole list.
    EXPECT_EQ(
        query("kMDItemLastUsedDate >= $time.now(-2592000)"),
        (std::vector<std::string>{document_.string(), editorEntry_.string(), folder_.string()}));
    // The document's date is its application's stamp; the application comes from its entry.
    EXPECT_EQ(query("kMDItemLastUsedDate >= $time.now(-2592000) && "
                    "kMDItemContentType == 'com.apple.application-bundle'"),
              std::vector<std::string>{editorEntry_.string()});
    EXPECT_EQ(query("kMDItemContentType == 'public.folder'"),
              std::vector<std::string>{folder_.string()});
    // Thirty days after the last use, nothing is recent.
    sim().clock().setWallTime(at(20) + std::chrono::days(40));
    // The clock now stands at 29 June, so the window begins on 30 May, after the newest use on the
    // 13th. The list file is the same; the limit moves with the time of the query.
    EXPECT_TRUE(query("kMDItemLastUsedDate >= $time.now(-2592000)").empty());
}

TEST_F(XbelIndexTest, OnlyFilesOnLocalVolumesCount) {
    // A network share in the home with a local disk inside it, and a point mounted twice, the
    // later mount covering the earlier. A mount point lies on its own mount, not its folder's.
    auto share = root_.mkdir("home/share");
    // The nearest mount above a path decides, so this folder and c.txt are local although the
    // share around them is not.
    auto disk = root_.mkdir("home/share/disk");
    auto covered = root_.mkdir("home/covered");
    auto onShare = root_.write("home/share/a.txt", "a");
    auto alsoOnShare = root_.write("home/share/b.txt", "b");
    auto onDisk = root_.write("home/share/disk/c.txt", "c");
    auto onCovered = root_.write("home/covered/d.txt", "d");
    std::string table = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // The rows have the same mount ID and parent, so for the folder mounted twice just their order
    // tells that cifs lies over ext4. A row for the share reads "30 20 0:40 / <share> rw - nfs4
    // source rw", with the file system type after the dash.
    for (auto& [point, type] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {share, "nfs4"}, {disk, "ext4"}, {covered, "ext4"}, {covered, "cifs"}})
        table += "30 20 0:40 / " + point.string() + " rw - " + type + " source rw\n";
    root_.write("mountinfo", table);
    std::vector<Bookmark> list;
    for (auto& path :
         {share, onShare, alsoOnShare, disk, onDisk, covered, onCovered, document_, folder_})
        list.push_back({"file://" + path.string()});
    // These bookmarks give just a URI and so take the default date of the 10th, well inside the 30
    // days. What is left out of the result is therefore left out for its volume.
    writeList(xbel(list));
    auto found = query("kMDItemLastUsedDate >= $time.now(-2592000)");
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              (std::set<std::string>{disk.string(), onDisk.string(), document_.string(),
                                     folder_.string()}));
}

TEST_F(XbelIndexTest, TheFileIsParsedAgainOnlyWhenItChangedAndNeverWritten) {
    auto text = standardList();
    writeList(text);
    auto file = root_.path() / "data/recently-used.xbel";
    auto written = std::filesystem::last_write_time(file);
    // Both queries start a read, but the second finds the file unchanged and uses the items
    // already parsed, hence two reads and one parse.
    query("kMDItemLastUsedDate >= $time.now(-2592000)");
    query("kMDItemLastUsedDate >= $time.now(-2592000)");
    EXPECT_EQ(index_.filesParsed(), 1);
    EXPECT_EQ(index_.readsStarted(), 2);
    // Reading leaves the list as the applications wrote it.
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // The shorter list drops the document and with it the editor's only stamp, so an answer from
    // the earlier parse would show up as two extra paths.
    writeList(xbel({{"file://" + folder_.string(), "inode/directory", at(12)}}));
    EXPECT_EQ(query("kMDItemLastUsedDate >= $time.now(-2592000)"),
              std::vector<std::string>{folder_.string()});
    EXPECT_EQ(index_.filesParsed(), 2);
    // A missing file gives no items.
    std::filesystem::remove(file);
    // The items of the last parse must not outlive the file they came from.
    EXPECT_TRUE(query("kMDItemLastUsedDate >= $time.now(-2592000)").empty());
}

TEST_F(XbelIndexTest, ARefusedOrOversizedFileGivesNothingAndOneLogLinePerVersion) {
    auto& log = sim().logSink().lines;
    // Two documents in a row have two root elements, which is not well-formed XML, so the list is
    // refused as a whole. The second query meets the same version of the file and adds no log
    // line.
    writeList(standardList() + standardList());
    EXPECT_TRUE(query("kMDItemLastUsedDate >= $time.now(-2592000)").empty());
    EXPECT_TRUE(query("kMDItemLastUsedDate >= $time.now(-2592000)").empty());
    EXPECT_EQ(log.size(), 1u);
    std::string big = standardList();
    // 17 << 20 is 17,825,792 spaces. White space between elements is harmless in XML, so size is
    // the one reason to refuse this list.
    big.insert(big.find("<bookmark "), std::string(17 << 20, ' '));
    writeList(big);
    EXPECT_TRUE(query("kMDItemLastUsedDate >= $time.now(-2592000)").empty());
    EXPECT_EQ(log.size(), 2u);
    // The refused list was counted as parsed; the oversized one is turned away before parsing and
    // leaves the count at 1.
    EXPECT_EQ(index_.filesParsed(), 1);
    writeList(standardList());
    // A good version after two bad ones is read as usual and logs nothing.
    EXPECT_EQ(query("kMDItemLastUsedDate >= $time.now(-2592000)").size(), 3u);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(XbelIndexTest, QueriesShareAReadButNotOneOlderThanTheBound) {
    writeList(standardList());
    // Starts a query without running the simulation, so its read stays pending when the lambda
    // returns.
    auto start = [&] {
        auto q = index_.makeQuery();
        q->setPredicate(*platform::MetadataPredicate::fromMetadataQueryString(
            "kMDItemLastUsedDate >= $time.now(-2592000)"));
        q->setSearchScopes({std::string(platform::metadataQueryLocalComputerScope)});
        EXPECT_TRUE(q->startQuery());
        return q;
    };
    auto first = start();
    // Joins the read that the first query started, as the unchanged count below shows.
    auto second = start();
    EXPECT_EQ(index_.readsStarted(), 1);
    // The read has not run: it hangs as far as the index knows.
    sim().clock().advance(11s);
    // The pending read is now 11 seconds old, too old to join, so this query starts one of its
    // own.
    auto third = start();
    EXPECT_EQ(index_.readsStarted(), 2);
    // Both reads now finish, and the queries that waited on the older one get their items too.
    sim().runUntilIdle();
    EXPECT_EQ(first->resultCount(), 3u);
    EXPECT_EQ(second->resultCount(), 3u);
    EXPECT_EQ(third->resultCount(), 3u);
}

} // namespace
