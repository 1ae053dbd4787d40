/*
 * Reads the settings of other applications from a folder that holds one property list per
 * identifier. Whatever cannot be read as a dictionary, from a missing file to a pipe, must give an
 * empty dictionary, so the caller has no failure to handle. Identifiers that could lead to another
 * path give the same result.
 */
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/application_domains.h"
#include "support/temp_dir.h"

using platform::ApplicationDomains;
using platform::PlistValue;

namespace {

TEST(ApplicationDomains, ReadsAnotherApplicationsDomainByItsIdentifier) {
    TempDir folder;
    auto bytes = platform::writeBinaryPropertyList(
        PlistValue::dictionary({{"BadgeCount", PlistValue::integer(2)}}));
    ASSERT_TRUE(bytes);
    // One domain is stored in binary form and the next as XML, since both must be readable.
    folder.write("domains/com.example.store.plist",
                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    folder.write("domains/com.example.text.plist",
                 "<plist><dict><key>On</key><true/></dict></plist>");
    folder.write("domains/com.example.list.plist", "<plist><array/></plist>");
    // Lies one level above the domains folder, so "../secret" would reach a real dictionary. An
    // empty result for it then means the identifier was refused, not that the file was absent.
    folder.write("secret.plist", "<plist><dict><key>Secret</key><true/></dict></plist>");

    const ApplicationDomains domains(folder.path() / "domains");
    EXPECT_EQ(domains.read("com.example.store"),
              (PlistValue::Dictionary{{"BadgeCount", PlistValue::integer(2)}}));
    EXPECT_EQ(domains.read("com.example.text"),
              (PlistValue::Dictionary{{"On", PlistValue::boolean(true)}}));
    EXPECT_TRUE(domains.read("com.example.list").empty()) << "not a dictionary";
    EXPECT_TRUE(domains.read("com.example.missing").empty());
    for (std::string_view outside :
         {"../secret", "..", "", ".hidden", "a/b", "com.example.store\n"})
        EXPECT_TRUE(domains.read(outside).empty()) << outside;
}

TEST(ApplicationDomains, ReadsNothingFromWhatIsNotAFile) {
    TempDir folder;
    folder.mkdir("domains/com.example.folder.plist");
    folder.write("domains/com.example.folder.plist/inside", "x");
    const auto fifo = folder.path() / "domains" / "com.example.pipe.plist";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ApplicationDomains domains(folder.path() / "domains");
    EXPECT_TRUE(domains.read("com.example.folder").empty());
    // Read on another thread, so that a read that waits on the pipe fails instead of hanging.
    auto reading = std::async(std::launch::async, [&] { return domains.read("com.example.pipe"); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read waits on the pipe";
        // Opening the pipe for writing supplies the end a blocked reader waits for, and closing it
        // ends the reader's input, so get() below can return. The non-blocking flag makes the open
        // fail instead of wait if no reader is there.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_TRUE(reading.get().empty());
}

TEST(ApplicationDomains, ReadsNothingWithoutAFolder) {
    EXPECT_TRUE(ApplicationDomains("").read("com.example.store").empty());
}

} // namespace
