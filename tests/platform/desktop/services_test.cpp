/*
 * Checks two parts of the services support: picking local file URLs out of a pasteboard, and
 * passing service requests to a provider. The pasteboard test feeds URL lists in and compares the
 * URLs that come out as text. The other test runs on a simulated system and follows requests made
 * before and after a provider is set, through to the reply each one gets.
 */
#include <gtest/gtest.h>

#include "platform/desktop/services.h"
#include "support/sim_test.h"

using platform::Pasteboard;
using platform::TransferItem;
using platform::Url;

namespace {

// Makes one item for each list, so two lists stand for two items, not for one list of two lines.
Pasteboard pasteboardOf(const std::vector<std::string>& lists) {
    Pasteboard pasteboard;
    for (const auto& list : lists) {
        TransferItem item;
        item.setData(platform::ContentType::url(), list);
        pasteboard.items.push_back(item);
    }
    return pasteboard;
}

std::vector<std::string> texts(const std::vector<Url>& urls) {
    std::vector<std::string> result;
    for (const auto& url : urls)
        result.push_back(url.string());
    return result;
}

TEST(Pasteboard, FileURLsOnly) {
    struct Case {
        std::string name;
        std::vector<std::string> lists;
        std::vector<std::string> urls;
    };
    const std::vector<Case> cases{
        {"files and folders",
         {"file:///home/u/Notes.txt\r\nfile:///home/u/Projects/\r\n"},
         {"file:///home/u/Notes.txt", "file:///home/u/Projects/"}},
        {"comments and blank lines", {"# from a file manager\r\n\r\nfile:///a\n"}, {"file:///a"}},
        {"localhost names this computer",
         {"file://localhost/etc/hosts"},
         {"file://localhost/etc/hosts"}},
        {"a host is another computer", {"file://server/share/a\r\nfile:///b"}, {"file:///b"}},
        {"other URLs are left out",
         {"https://example.org/\r\nsmb://server/x\r\nfile:///c"},
         {"file:///c"}},
        {"a line that is not a URL spoils the request", {"file:///a\r\n/home/u/Notes.txt"}, {}},
        {"nor is text with spaces", {"file:///a b"}, {}},
        {"several items", {"file:///a", "file:///b\r\n"}, {"file:///a", "file:///b"}},
        {"nothing", {}, {}},
        {"too large", {"file:///" + std::string(1u << 20, 'a')}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(pasteboardOf(c.lists).readFileURLs()), c.urls) << c.name;

    Pasteboard other;
    TransferItem text;
    // The text would read as a file URL, so only its type keeps it out.
    text.setData({"public.plain-text", "text/plain"}, "file:///a");
    other.items.push_back(text);
    EXPECT_TRUE(other.readFileURLs().empty()) << "only URL lists count";
}

class ServicesTest : public SimTest {};

TEST_F(ServicesTest, RequestsWaitForTheProviderAndGetItsAnswer) {
    auto& services = platform::services();
    std::vector<std::optional<std::string>> replies;
    auto reply = [&](std::optional<std::string> error) { replies.push_back(error); };
    // No provider is set yet, so the request is held with its reply. That reply writes to the
    // local vector by reference, so the vector must live until the answer comes.
    services.perform("first", {}, "", reply);
    EXPECT_TRUE(replies.empty());
    std::vector<std::string> served;
    services.setServicesProvider([&](std::string_view message, const Pasteboard&,
                                     std::string_view userData) -> std::optional<std::string> {
        served.push_back(std::string(message) + "/" + std::string(userData));
        if (message == "second")
            return "refused";
        return std::nullopt;
    });
    // By now the held request has to have been served, which is why "first/" precedes
    // "second/data".
    services.perform("second", {}, "data", reply);
    EXPECT_EQ(served, (std::vector<std::string>{"first/", "second/data"}));
    // What the provider returns goes on to the reply as it is: no value for success, or the error
    // text.
    EXPECT_EQ(replies, (std::vector<std::optional<std::string>>{std::nullopt, "refused"}));
    EXPECT_EQ(&platform::services(), &services);
}

} // namespace
