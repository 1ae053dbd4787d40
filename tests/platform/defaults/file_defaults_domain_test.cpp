/*
 * Stores a dictionary of settings in one property list file and checks that no step loses what the
 * file held before. A write goes through a temporary file in the same folder, so a failed write
 * leaves the old file whole and no temporary behind. Content that cannot be read is kept under a
 * name ending in "unreadable", and the log says so. The tests usually read back through a second
 * domain object, so that the value has to come from the disk.
 */
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/file_defaults_domain.h"
#include "platform/plist/binary_plist_builder.h"
#include "platform/sim/sim_log.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using platform::FileDefaultsDomain;
using platform::PlistValue;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// known text also shows that the file exists.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because a directory is listed in no particular order. Hidden files and folders are
// included, which is how leftover temporaries show up.
std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The count tells one stored version from another.
PlistValue domain(std::int64_t count) {
    return PlistValue::dictionary({{"LaunchCount", PlistValue::integer(count)}});
}

class FileDefaultsDomainTest : public SimTest {
protected:
    // Returns the log's own list, so a test with several cases can clear it before each one.
    std::vector<std::string>& logLines() { return sim().get<platform::sim::SimLog>().lines; }
    // The one log line, which must name the file.
    std::string loggedLine(const std::filesystem::path& path) {
        // This function returns a value, so it can use only the non-fatal checks, and the test for
        // an empty list is needed before back() is called.
        EXPECT_EQ(logLines().size(), 1u);
        if (logLines().empty())
            return {};
        EXPECT_NE(logLines().back().find(path.string()), std::string::npos) << logLines().back();
        return logLines().back();
    }
};

TEST_F(FileDefaultsDomainTest, WritesABinaryPropertyListThatReadsBack) {
    TempDir folder;
    // The folder does not exist yet, so the write has to make it.
    const auto path = folder.path() / "new folder" / "com.example.App.plist";
    FileDefaultsDomain file(path);
    EXPECT_EQ(file.read(), PlistValue::dictionary()) << "nothing stored yet";
    ASSERT_TRUE(file.write(domain(4)));
    EXPECT_TRUE(contents(path).starts_with("bplist00"));
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(4));
    EXPECT_EQ(fileNames(path.parent_path()), std::vector<std::string>{"com.example.App.plist"});
}

TEST_F(FileDefaultsDomainTest, AWriteFailingMidwayLeavesThePreviousFile) {
    TempDir folder;
    const auto path = folder.path() / "com.example.App.plist";
    ASSERT_TRUE(FileDefaultsDomain(path).write(domain(1)));
    const std::string before = contents(path);

    // The disk fills after a few bytes.
    FileDefaultsDomain full(
        path,
        [](int fd, std::span<const std::uint8_t> bytes) -> std::expected<void, platform::Failure> {
            // Five bytes really reach the file before the failure, so there is a partial temporary
            // to clean up. A failure of this small write has a different code, which keeps it from
            // passing for the full disk tested below.
            if (::write(fd, bytes.data(), 5) != 5)
                return std::unexpected(platform::Failure::posix(EIO, "write"));
            return std::unexpected(platform::Failure::posix(ENOSPC, "write"));
        });
    auto result = full.write(domain(2));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOSPC);
    // The message must name the settings file, although the writer above speaks only of "write".
    EXPECT_NE(result.error().description.find(path.string()), std::string::npos)
        << result.error().description;
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"com.example.App.plist"})
        << "the temporary file is removed";
}

TEST_F(FileDefaultsDomainTest, ReportsARenameThatCannotReplaceTheTarget) {
    TempDir folder;
    const auto path = folder.mkdir("com.example.App.plist"); // a folder where the file should be
    folder.write("com.example.App.plist/inside", "kept");
    // A file cannot be renamed over a folder, so the write fails at its last step, after the new
    // content has been written out. The folder's content must survive and the temporary must go.
    auto result = FileDefaultsDomain(path).write(domain(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, platform::posixErrorDomain);
    EXPECT_EQ(contents(path / "inside"), "kept");
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"com.example.App.plist"});
}

TEST_F(FileDefaultsDomainTest, ReportsAFolderThatCannotBeMade) {
    TempDir folder;
    folder.write("blocker", "a file");
    // A plain file stands where the parent folder would have to be, so that folder can be neither
    // found nor made.
    auto result = FileDefaultsDomain(folder.path() / "blocker" / "App.plist").write(domain(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, platform::posixErrorDomain);
}

TEST_F(FileDefaultsDomainTest, AValueThatCannotBeEncodedLeavesThePreviousFile) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    FileDefaultsDomain file(path);
    ASSERT_TRUE(file.write(domain(1)));
    // The byte 0xC3 begins a two-byte UTF-8 character and nothing follows it, so the string has no
    // valid encoding.
    auto result = file.write(PlistValue::dictionary({{"Bad", PlistValue::string("\xC3")}}));
    ASSERT_FALSE(result);
    EXPECT_TRUE(
        result.error().is(platform::cocoaErrorDomain, platform::cocoa::propertyListWriteInvalid));
    EXPECT_EQ(file.read(), domain(1));
}

TEST_F(FileDefaultsDomainTest, ReadsUnreadableOrForeignContentAsEmpty) {
    TempDir folder;
    // The second text has the right opening bytes but no usable structure, and the third parses
    // well but has an array at the top, where settings need a dictionary.
    for (std::string_view content :
         {std::string_view("not a property list"), std::string_view("bplist00 truncated"),
          std::string_view("<plist><array/></plist>")}) {
        const auto path = folder.write("App.plist", content);
        EXPECT_EQ(FileDefaultsDomain(path).read(), PlistValue::dictionary()) << content;
    }
    // Files are written in binary form, but an XML one is still read.
    const auto xml =
        folder.write("Xml.plist", "<plist><dict><key>A</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(FileDefaultsDomain(xml).read(),
              PlistValue::dictionary({{"A", PlistValue::integer(3)}}));
}

TEST_F(FileDefaultsDomainTest, KeepsUnreadableContentAsideSoTheNextWriteLosesNothing) {
    TempDir folder;
    const auto path = folder.write("App.plist", "not a property list");
    FileDefaultsDomain file(path);
    EXPECT_EQ(file.read(), PlistValue::dictionary());
    ASSERT_TRUE(file.write(domain(1)));
    // This second read meets a good file, so it must neither set anything aside nor add a log
    // line; the checks below would show either.
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(1));
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable"), "not a property list");
    // A file that reads well is left where it is.
    EXPECT_EQ(fileNames(folder.path()),
              (std::vector<std::string>{"App.plist", "App.plist.unreadable"}));
    // The log says where the old file went.
    EXPECT_NE(loggedLine(path).find(path.string() + ".unreadable"), std::string::npos);
}

TEST_F(FileDefaultsDomainTest, KeepsEveryUnreadableFileNumberedWhenTheNameIsTaken) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    // Each pass puts new bad content at the same path and uses a new domain object. Names already
    // taken are passed over, so the first file keeps the plain name and later ones end in .2 and
    // .3.
    for (const char* content : {"first", "second", "third"}) {
        folder.write("App.plist", content);
        FileDefaultsDomain file(path);
        EXPECT_EQ(file.read(), PlistValue::dictionary()) << content;
        ASSERT_TRUE(file.write(domain(1)));
    }
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable"), "first");
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable.2"), "second");
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable.3"), "third");
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(1));
}

// Reads the domain on another thread, so that a read that blocks fails the test instead of
// hanging it: after the time, the pipe at the path is opened for writing, which frees the read.
PlistValue readWithin(FileDefaultsDomain& file, const std::filesystem::path& fifo = {}) {
    auto reading = std::async(std::launch::async, [&] { return file.read(); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocks";
        // With the non-blocking flag the open fails at once if nobody is reading. It also fails
        // for the default empty path, and then there is nothing to close.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return reading.get();
}

TEST_F(FileDefaultsDomainTest, SomethingOtherThanAFileReadsAsEmptyAndStaysWhereItIs) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    // A case sets up something at the path when its function runs, and the log line must contain
    // the reason.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"folder",
         [&] {
             folder.mkdir("App.plist");
             folder.write("App.plist/inside", "kept");
         },
         "a folder"},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a plain file"},
        {"device", [&] { std::filesystem::create_symlink("/dev/null", path); }, "not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path must be free, because neither a pipe nor a link can be made over an existing
        // entry. For the device case this removes the link and not what it points to.
        std::filesystem::remove_all(path);
        logLines().clear();
        c.make();
        // Describes the entry itself without following a link, so the comparison after the read
        // would notice a link that had been replaced or moved.
        const auto type = std::filesystem::symlink_status(path).type();
        FileDefaultsDomain file(path);
        EXPECT_EQ(readWithin(file, path), PlistValue::dictionary());
        EXPECT_NE(loggedLine(path).find(c.reason), std::string::npos);
        EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"App.plist"})
            << "nothing is kept aside: there is nothing in it to keep";
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
        if (type == std::filesystem::file_type::directory) {
            EXPECT_EQ(contents(path / "inside"), "kept");
        }
    }
}

TEST_F(FileDefaultsDomainTest, AFileThatCannotBeReadIsKeptAsideAndNamedInTheLog) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases{
        // Larger than any settings file: refused by its size, never read (a sparse file).
        {"too large",
         [&] {
             folder.write("App.plist", "");
             // One byte over the limit is enough for a refusal. The empty file has to be written
             // first, since resizing does not create one.
             std::filesystem::resize_file(path, FileDefaultsDomain::maximumFileSize + 1);
         },
         "larger than 64 MiB"},
        // Reading this process's memory at address 0 fails, as a failing disk does.
        {"read error", [&] { std::filesystem::create_symlink("/proc/self/mem", path); },
         "could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a settings file and a kept one. If the kept one remained, the
        // next would get a numbered name and the checks below would fail.
        for (const auto& name : fileNames(folder.path()))
            std::filesystem::remove_all(folder.path() / name);
        logLines().clear();
        c.make();
        FileDefaultsDomain file(path);
        EXPECT_EQ(readWithin(file), PlistValue::dictionary());
        const auto line = loggedLine(path);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find(path.string() + ".unreadable"), std::string::npos) << line;
        // Here the read itself moves the file away, whereas a file with just one bad value stays
        // in place until the first write.
        EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"App.plist.unreadable"});
        // Nothing has replaced it until a value is written.
        ASSERT_TRUE(file.write(domain(1)));
        EXPECT_EQ(FileDefaultsDomain(path).read(), domain(1));
    }
}

TEST_F(FileDefaultsDomainTest, TheNextWriteRemovesTemporariesThatAnEndedWriteLeft) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    ASSERT_TRUE(FileDefaultsDomain(path).write(domain(1)));
    const std::string junk(100'000, 'x');
    // A temporary is named with a dot, the file's name, another dot and six characters. These two
    // match and are unlocked, so the next write may remove them.
    folder.write(".App.plist.a1B2c3", junk);
    folder.write(".App.plist.ZZZZZZ", junk);
    // Not of the domain's pattern, or of another domain: left alone.
    folder.write(".App.plist.short", "other");
    folder.write(".App.plist.a1B2c3.bak", "other");
    folder.write(".Other.plist.a1B2c3", "other");
    folder.write("App.plist.unreadable", "other");
    // Six characters follow the last dot, as in a temporary's name, but this is a folder and so
    // must stay.
    folder.mkdir(".App.plist.dirXYZ");
    // A write in progress in another process holds a lock on its temporary.
    const auto busy = folder.write(".App.plist.busy00", "in progress");
    // A flock lock belongs to the open file and not to the process, so holding it through this
    // descriptor blocks the domain's own attempt just as another process would.
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    FileDefaultsDomain file(path);
    EXPECT_EQ(file.read(), domain(1)) << "reading removes nothing";
    // The settings file and the eight entries added above; the write then removes two, and seven
    // are left.
    EXPECT_EQ(fileNames(folder.path()).size(), 9u);
    // The lock has to be held until the write is over. Closing the descriptor earlier would
    // release it and make the busy file look abandoned.
    ASSERT_TRUE(file.write(domain(2)));
    ::close(held);
    EXPECT_EQ(fileNames(folder.path()),
              (std::vector<std::string>{
                  ".App.plist.a1B2c3.bak", ".App.plist.busy00", ".App.plist.dirXYZ",
                  ".App.plist.short", ".Other.plist.a1B2c3", "App.plist", "App.plist.unreadable"}));
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(2));
}

// A settings file of three values: "Menu", "ShowIcons" false and "RecentItemsLimit" 5, the menu
// as given.
std::string settingsWithMenu(const std::function<std::size_t(BinaryPlistBuilder&)>& menu) {
    BinaryPlistBuilder builder(4);
    // The top dictionary refers to objects that have no numbers yet. Adding it empty reserves
    // number 0, which is later replaced and named as the top when the file is built.
    builder.add({}); // the top dictionary, filled in below
    std::vector<std::size_t> refs{builder.addAscii("Menu"), builder.addAscii("ShowIcons"),
                                  builder.addAscii("RecentItemsLimit")};
    refs.push_back(menu(builder));
    refs.push_back(builder.add({0x08}));
    refs.push_back(builder.add({0x10, 0x05}));
    // A dictionary of three entries lists its key references first and then its value references
    // in the same order. That is why the three keys are collected before the three values; each
    // reference takes four bytes.
    auto top = BinaryPlistBuilder::header(0xD0, 3);
    for (std::size_t ref : refs)
        BinaryPlistBuilder::put(top, ref, 4);
    builder.replace(0, std::move(top));
    const auto bytes = builder.build(0);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(FileDefaultsDomainTest, AValueThatCannotBeReadTakesNothingElseWithIt) {
    // What must remain once the unreadable menu has been dropped.
    const PlistValue others = PlistValue::dictionary(
        {{"ShowIcons", PlistValue::boolean(false)}, {"RecentItemsLimit", PlistValue::integer(5)}});
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases{
        // A menu over the reader's object limit, as another program might store it.
        {"menu too large", settingsWithMenu([](BinaryPlistBuilder& builder) {
             // Both elements of each array refer to the same object below, so the file stays small
             // while the number of objects met in reading it grows as 1, 3, 7, 15. The loop stops
             // at the first total above the limit.
             std::size_t below = builder.add({0x09});
             for (std::size_t objects = 1; objects <= platform::maximumPlistObjects;
                  objects = 2 * objects + 1)
                 below = builder.addArray({below, below});
             return below;
         })},
        // 2^64 - 1, as a 16-byte integer.
        {"unsigned 64-bit integer", settingsWithMenu([](BinaryPlistBuilder& builder) {
             return builder.add(
                 {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
         })},
        {"unsigned 64-bit integer in XML",
         "<plist><dict><key>Menu</key><array><integer>18446744073709551615</integer></array>"
         "<key>ShowIcons</key><false/><key>RecentItemsLimit</key><integer>5</integer>"
         "</dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const auto path = folder.write("App.plist", c.content);
        logLines().clear();
        FileDefaultsDomain file(path);
        EXPECT_EQ(file.read(), others);
        const auto line = loggedLine(path);
        // The log must name the value that was dropped, so its key is expected in parentheses.
        EXPECT_NE(line.find("(Menu)"), std::string::npos) << line;
        EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"App.plist"})
            << "nothing moves until a write";

        // The first write keeps the whole file as it was; later ones only write.
        auto changed = others;
        changed.asDictionary()->insert_or_assign("ShowIcons", PlistValue::boolean(true));
        ASSERT_TRUE(file.write(changed));
        // The second write must not keep another copy: the folder still holds a single unreadable
        // file, without a number.
        ASSERT_TRUE(file.write(changed));
        EXPECT_EQ(fileNames(folder.path()),
                  (std::vector<std::string>{"App.plist", "App.plist.unreadable"}));
        // The kept file equals the original byte for byte, so the value that could not be read is
        // still in it.
        EXPECT_EQ(contents(folder.path() / "App.plist.unreadable"), c.content);
        // Looks at the newest line directly, because loggedLine accepts only a log of exactly one
        // line.
        EXPECT_NE(logLines().back().find(path.string() + ".unreadable"), std::string::npos)
            << logLines().back();
        EXPECT_EQ(FileDefaultsDomain(path).read(), changed);
    }
}

TEST_F(FileDefaultsDomainTest, KeepsAValueAsideInAFileOfItsOwnNumberedWhenTaken) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    FileDefaultsDomain file(path);
    const PlistValue first = PlistValue::array({PlistValue::string("first")});
    const PlistValue second = PlistValue::integer(2);
    // On success the result is the path of the new file, whose name joins the settings file's
    // name, the key and "unreadable". The settings file itself need not exist.
    auto kept = file.keepAside("Menu", first);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (folder.path() / "App.plist.Menu.unreadable").string());
    kept = file.keepAside("Menu", second);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (folder.path() / "App.plist.Menu.unreadable.2").string());
    // The kept files are property lists in their own right, with the value at the top, whether
    // that is an array or a plain number.
    EXPECT_EQ(platform::readPropertyList(contents(folder.path() / "App.plist.Menu.unreadable")),
              first);
    EXPECT_EQ(platform::readPropertyList(contents(folder.path() / "App.plist.Menu.unreadable.2")),
              second);
    // A key cannot lead out of the folder.
    kept = file.keepAside("../Menu", second);
    ASSERT_TRUE(kept);
    // The two dots and the slash each become an underscore, so the key turns into part of a file
    // name in the same folder.
    EXPECT_EQ(*kept, (folder.path() / "App.plist.___Menu.unreadable").string());
}

} // namespace
