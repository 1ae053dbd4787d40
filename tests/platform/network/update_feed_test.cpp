/*
 * Checks how an update feed in RSS form is parsed, how versions are read and compared, and which
 * item is offered as an update. Most documents are put together by item() and feedOf(), so that a
 * test can spoil one detail and keep the rest valid. The tests hold two kinds of trouble apart: an
 * incomplete item is dropped while the feed is still accepted, but a document that is not a plain
 * RSS feed fails as a whole.
 */
#include <gtest/gtest.h>

#include "platform/network/update_errors.h"
#include "platform/network/update_feed.h"
#include "platform/text/base64.h"

namespace feed = platform::update_feed;

namespace {

// Encodes 64 bytes, the length a signature must have; one of 63 bytes is refused further down.
const std::string signature = platform::base64::encode(std::vector<std::uint8_t>(64, 9));

// An empty version, short version or channel leaves its element out. A non-empty extra takes the
// place of the default enclosure, so it must bring its own. Nothing is escaped, so arguments have
// to be valid XML text.
std::string item(const std::string& version, const std::string& shortVersion,
                 const std::string& channel = "", const std::string& extra = "") {
    std::string text = "<item><title>Version " + shortVersion + "</title>";
    if (!version.empty())
        text += "<r:version>" + version + "</r:version>";
    if (!shortVersion.empty())
        text += "<r:shortVersion>" + shortVersion + "</r:shortVersion>";
    if (!channel.empty())
        text += "<r:channel>" + channel + "</r:channel>";
    text += extra.empty() ? "<enclosure url=\"https://example.org/tool-" + shortVersion +
                                ".deb\" length=\"1234\" r:signature=\"" + signature + "\"/>"
                          : extra;
    return text + "</item>";
}

// Binds the prefix r to the namespace of the feed's own elements; items that use the prefix need
// this wrapper or an equal declaration.
std::string feedOf(const std::string& items) {
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" "
           "xmlns:r=\"urn:x-pomodeck-revela:updates:1\"><channel><title>Tool</title>" +
           items + "</channel></rss>";
}

TEST(UpdateFeed, ReadsCompleteItems) {
    // White space around the title and the version has to be trimmed, while the notes sit in a
    // CDATA section so that their markup arrives as plain text.
    auto document =
        feedOf("<item><title> Version 2.1 </title><r:version> 2.1.0 </r:version>"
               "<r:shortVersion>2.1</r:shortVersion><r:channel>beta</r:channel>"
               "<description><![CDATA[<p>New <a href=\"https://example.org\">things</a>.</p>]]>"
               "</description><enclosure url=\"https://example.org/t.deb\" length=\"52\" "
               "r:signature=\"" +
               signature + "\"/></item>");
    auto items = feed::parse(document);
    ASSERT_TRUE(items) << items.error().description;
    ASSERT_EQ(items->size(), 1u);
    const auto& found = items->front();
    EXPECT_EQ(found.title, "Version 2.1");
    EXPECT_EQ(found.version, "2.1.0");
    EXPECT_EQ(found.shortVersion, "2.1");
    EXPECT_EQ(found.channel, "beta");
    EXPECT_EQ(found.notes, "<p>New <a href=\"https://example.org\">things</a>.</p>");
    EXPECT_EQ(found.enclosure.url, "https://example.org/t.deb");
    EXPECT_EQ(found.enclosure.length, 52u);
    EXPECT_EQ(found.enclosure.signature, std::vector<std::uint8_t>(64, 9));
}

TEST(UpdateFeed, SkipsIncompleteItems) {
    auto enclosure = [](const std::string& attributes) {
        return "<enclosure " + attributes + "/>";
    };
    const std::string url = "url=\"https://example.org/a\" ";
    const std::string sig = "r:signature=\"" + signature + "\" ";
    // Each case lacks or spoils one thing. The version of twenty nines is about 10 to the power of
    // 20, more than 64 bits can hold (about 1.8 times 10 to the power of 19), so it must be
    // refused rather than wrap round.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"no version", item("", "1.0")},
        {"version not dotted integers", item("1.0b1", "1.0b1")},
        {"empty version part", item("1..2", "1.2")},
        {"version too large", item("99999999999999999999", "big")},
        {"no short version", item("2", "")},
        {"no enclosure", "<item><r:version>2</r:version><r:shortVersion>2</r:shortVersion></item>"},
        {"no url", item("2", "2", "", enclosure("length=\"3\" " + sig))},
        {"no length", item("2", "2", "", enclosure(url + sig))},
        {"zero length", item("2", "2", "", enclosure(url + "length=\"0\" " + sig))},
        {"negative length", item("2", "2", "", enclosure(url + "length=\"-3\" " + sig))},
        {"no signature", item("2", "2", "", enclosure(url + "length=\"3\""))},
        {"signature outside the namespace",
         item("2", "2", "", enclosure(url + "length=\"3\" signature=\"" + signature + "\""))},
        {"short signature",
         item("2", "2", "",
              enclosure(url + "length=\"3\" r:signature=\"" +
                        platform::base64::encode(std::vector<std::uint8_t>(63, 1)) + "\""))},
        {"version outside the namespace",
         "<item><version>2</version><r:shortVersion>2</r:shortVersion>" +
             enclosure(url + "length=\"3\" " + sig) + "</item>"},
    };
    for (const auto& [name, text] : cases) {
        // A good item follows the bad one, so the test shows both that the bad item is dropped and
        // that parsing carries on after it.
        auto items = feed::parse(feedOf(text + item("3", "3.0")));
        ASSERT_TRUE(items) << name << ": " << items.error().description;
        ASSERT_EQ(items->size(), 1u) << name;
        EXPECT_EQ(items->front().version, "3") << name;
    }
}

TEST(UpdateFeed, RefusesWhatIsNotAPlainRSSFeed) {
    // A document type is refused even where its entity is properly declared. The oversized case is
    // 1048576 spaces plus 11 characters of tags, just over 1 MiB.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"not XML", "version 2 is out"},
        {"not well-formed", "<rss><channel></rss>"},
        {"another root", "<feed><channel/></feed>"},
        {"rss in a namespace", "<rss xmlns=\"urn:other\"><channel/></rss>"},
        {"a document type",
         "<!DOCTYPE rss [<!ENTITY v \"2\">]><rss><channel><item><title>&v;</title></item>"
         "</channel></rss>"},
        {"an external document type", "<!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/x.dtd\"><rss/>"},
        {"an undeclared entity", "<rss><channel><title>&v;</title></channel></rss>"},
        {"trailing garbage", "<rss><channel/></rss><rss/>"},
        {"too large", "<rss>" + std::string(1u << 20, ' ') + "</rss>"},
    };
    for (const auto& [name, text] : cases) {
        auto items = feed::parse(text);
        ASSERT_FALSE(items) << name;
        EXPECT_EQ(items.error().domain, platform::updateErrorDomain);
        EXPECT_EQ(items.error().code, platform::update_error::feedUnreadable) << name;
        EXPECT_TRUE(items.error().description.starts_with("The update feed could not be read"))
            << items.error().description;
    }
}

TEST(UpdateFeed, ItemsOutsideTheChannelDoNotCount) {
    // One item stands beside the channel and the other a level too deep inside it. Neither is a
    // direct child, so the list is empty, which is a valid outcome and not an error.
    auto items = feed::parse("<rss xmlns:r=\"urn:x-pomodeck-revela:updates:1\">" + item("2", "2") +
                             "<channel><other>" + item("3", "3") + "</other></channel></rss>");
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

TEST(UpdateFeed, VersionsAreDottedIntegers) {
    using V = std::vector<std::uint64_t>;
    EXPECT_EQ(feed::versionNumbers("1.10.2"), (V{1, 10, 2}));
    EXPECT_EQ(feed::versionNumbers("7"), (V{7}));
    // Each part needs at least one digit and nothing else, so signs, spaces and empty parts are
    // refused.
    for (auto bad : {"", ".", "1.", ".1", "1.a", "1 .2", "-1", "+1", "1.0b2"})
        EXPECT_FALSE(feed::versionNumbers(bad)) << bad;
    struct Case {
        V a, b;
        int order;
    };
    // Parts compare as numbers, so 10 is above 9 and 2 is below 10, where text order would say
    // otherwise. Missing parts count as zero: 1.0 equals 1, and 1 is below 1.0.1.
    for (const auto& c : std::vector<Case>{
             {{1, 10}, {1, 9}, 1}, {{1, 0}, {1}, 0}, {{1}, {1, 0, 1}, -1}, {{2}, {10}, -1}})
        EXPECT_EQ(feed::compareVersions(c.a, c.b), c.order);
}

TEST(UpdateFeed, TheOfferIsTheGreatestNewerVersionOnAnAllowedChannel) {
    // The versions are out of order on purpose, so neither the first nor the last item wins by its
    // place. Items without a channel are open to everyone.
    auto parsed = feed::parse(feedOf(item("3", "0.3", "beta") + item("2", "0.2") +
                                     item("1.9", "0.19") + item("4", "0.4", "nightly")));
    ASSERT_TRUE(parsed);
    struct Case {
        std::string current;
        std::set<std::string> channels;
        std::optional<std::string> offer;
    };
    // From version 1 the offer is 2 without channels, 3 with beta and 4 with nightly as well.
    // Version 2.0.0 equals 2, so it gets no offer, and neither does a current version that cannot
    // be read.
    const std::vector<Case> cases{
        {"1", {}, "0.2"},
        {"1", {"beta"}, "0.3"},
        {"1", {"beta", "nightly"}, "0.4"},
        {"2", {}, std::nullopt},
        {"2.0.0", {}, std::nullopt},
        {"5", {"beta", "nightly"}, std::nullopt},
        {"not a version", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto offer = feed::bestUpdate(*parsed, c.current, c.channels);
        // Offers are told apart by their short version, and no offer maps to an empty optional so
        // that both outcomes fit one comparison.
        EXPECT_EQ(offer ? std::optional(offer->shortVersion) : std::nullopt, c.offer) << c.current;
    }
}

} // namespace
