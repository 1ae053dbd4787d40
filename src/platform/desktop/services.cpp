/*
 * Passes service requests to the provider and reads file URLs from their pasteboards. Requests
 * that come before a provider is set wait in waiting_ and run in arrival order once there is one.
 * Those from the single-instance channel have their URI list wrapped in a one-item pasteboard
 * first.
 */
#include "platform/desktop/services.h"

#include "platform/files/file_system_path.h"
#include "platform/system.h"

namespace platform {

namespace {

// The host part of a URL that has an authority; empty for "file:///path".
std::string_view hostOf(std::string_view text) {
    auto start = text.find("://");
    if (start == std::string_view::npos)
        return {};
    text.remove_prefix(start + 3);
    return text.substr(0, text.find_first_of("/?#"));
}

bool isAbsoluteURL(std::string_view line) {
    if (!Url::parse(line))
        return false;
    // Spaces and control characters are refused. The cast matters where char is signed: bytes from
    // 0x80 up would be negative and count as control characters.
    for (char c : line)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::vector<Url> Pasteboard::readFileURLs() const {
    // The sizes are summed before any parsing, so the limit holds for all items together; a total
    // equal to it passes.
    std::size_t total = 0;
    for (const auto& item : items)
        if (const auto* list = item.data(ContentType::url()))
            total += list->size();
    if (total > maximumServicesRequestSize)
        return {};
    std::vector<Url> urls;
    for (const auto& item : items) {
        const auto* list = item.data(ContentType::url());
        if (!list)
            continue;
        for (auto line : uriListLines(*list)) {
            // One malformed line empties the whole result, including URLs already collected. A
            // well-formed URL that names no local file is merely left out.
            if (!isAbsoluteURL(line))
                return {};
            auto url = *Url::parse(line);
            auto host = hostOf(line);
            if (url.isFileURL() && (host.empty() || host == "localhost") &&
                !fileSystemPath(url).empty())
                urls.push_back(url);
        }
    }
    return urls;
}

void Services::setServicesProvider(ServicesProvider provider) {
    provider_ = std::move(provider);
    // Clearing the provider makes later requests wait again.
    if (!provider_)
        return;
    // The queue is emptied before the calls, because a provider or reply may call back into this
    // object and change waiting_ during the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& request : waiting)
        perform(std::move(request.message), std::move(request.pasteboard),
                std::move(request.userData), std::move(request.reply));
}

void Services::perform(std::string message, Pasteboard pasteboard, std::string userData,
                       Reply reply) {
    if (!provider_) {
        waiting_.push_back(
            {std::move(message), std::move(pasteboard), std::move(userData), std::move(reply)});
        return;
    }
    auto error = provider_(message, pasteboard, userData);
    if (reply)
        reply(std::move(error));
}

Pasteboard pasteboardOf(const ServiceRequest& request) {
    TransferItem item;
    item.setData(ContentType::url(), request.uriList);
    return {{std::move(item)}};
}

void serveSingleInstanceRequests(SingleInstance& channel) {
    // The handler captures nothing and looks the services up at each request.
    channel.setServiceHandler([](ServiceRequest request, SingleInstance::ServiceReply reply) {
        services().perform(request.message, pasteboardOf(request), "", std::move(reply));
    });
}

Services& services() {
    return System::current().sharedInstance<Services>([] { return std::make_unique<Services>(); });
}

} // namespace platform
