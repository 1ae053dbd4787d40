#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/single_instance.h"
#include "platform/desktop/transfer_item.h"
#include "platform/text/url.h"

namespace platform {

// What another program hands to one of the program's services.
struct Pasteboard {
    std::vector<TransferItem> items;

    // The file URLs of the items' URL lists, in order, as a reader that takes file URLs only
    // finds them: other URLs, and file URLs that name a host, are left out. None at all when a
    // line is not an absolute URL or the lists are larger than the maximum.
    std::vector<Url> readFileURLs() const;
};

// Larger requests hold no files.
inline constexpr std::size_t maximumServicesRequestSize = 1u << 20;

// Serves a request: the service's message, the pasteboard and the user data; answers an error
// text for the requester, or none when the request was taken.
using ServicesProvider = std::function<std::optional<std::string>(
    std::string_view message, const Pasteboard& pasteboard, std::string_view userData)>;

// The program's services. Requests that come before a provider is set wait for it. Main thread.
class Services {
public:
    using Reply = std::function<void(std::optional<std::string> error)>;

    void setServicesProvider(ServicesProvider provider);
    bool hasProvider() const { return static_cast<bool>(provider_); }
    // A request from another program or process.
    void perform(std::string message, Pasteboard pasteboard, std::string userData, Reply reply);

private:
    struct Request {
        std::string message;
        Pasteboard pasteboard;
        std::string userData;
        Reply reply;
    };
    ServicesProvider provider_;
    std::vector<Request> waiting_;
};

// The services of the installed system, made on first use.
Services& services();

// The pasteboard of a request: one item holding the request's URL list.
Pasteboard pasteboardOf(const ServiceRequest& request);
// Hands the service requests that later launches send over the channel to services().
void serveSingleInstanceRequests(SingleInstance& channel);

} // namespace platform
