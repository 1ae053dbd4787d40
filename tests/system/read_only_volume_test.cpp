/*
 * Checks that isOnReadOnlyVolume passes on what a volume reports, including no answer and a failed
 * read. Each test first fills the simulated volume table, then asks about file URLs beneath those
 * paths.
 */
#include "platform/sim/sim_desktop.h"
#include "support/sim_test.h"
#include "system/read_only_volume.h"

namespace {

class ReadOnlyVolumeTest : public SimTest {};

TEST_F(ReadOnlyVolumeTest, AnswersAsTheVolumeReports) {
    auto& volumes = sim().get<platform::sim::SimVolumes>().volumes;
    volumes["/Volumes/Disk Image"] = std::optional<bool>(true);
    // A read that succeeds without a value must come back as nullopt, unlike the failed read on
    // the next line, which becomes false.
    volumes["/Volumes/Quiet"] = std::optional<bool>();
    volumes["/Volumes/Gone"] = std::unexpected(platform::Failure::posix(ENOENT, ""));
    using bridges::isOnReadOnlyVolume;
    using platform::Url;
    EXPECT_EQ(isOnReadOnlyVolume(Url::fileURLWithPath("/Volumes/Disk Image/App.app")), true);
    // "Disk Imagery" begins with the text "Disk Image", so comparing plain string prefixes would
    // wrongly give true.
    EXPECT_EQ(isOnReadOnlyVolume(Url::fileURLWithPath("/Volumes/Disk Imagery/App.app")), false);
    EXPECT_EQ(isOnReadOnlyVolume(Url::fileURLWithPath("/Volumes/Quiet/x")), std::nullopt);
    EXPECT_EQ(isOnReadOnlyVolume(Url::fileURLWithPath("/Volumes/Gone/x")), false)
        << "values that cannot be read count as not read-only";
}

TEST_F(ReadOnlyVolumeTest, AsksForThePathOnDiskOfANameThatIsNotUtf8) {
    // Latin-1, as older disks hold it: the URL keeps the byte percent-coded.
    sim().get<platform::sim::SimVolumes>().volumes["/Volumes/Caf\xE9"] = std::optional<bool>(true);
    auto url = platform::Url::fileURLWithPath("/Volumes/Caf\xE9/App.app");
    EXPECT_EQ(bridges::isOnReadOnlyVolume(url), true) << url.path();
}

} // namespace
