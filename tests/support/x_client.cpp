/*
 * Wraps one xcb connection: requests that change something go out and are followed by sync(), and
 * queries wait for their reply and turn it into plain values. Names of properties and selections
 * pass through atom(), which costs a round trip of its own. A query whose reply does not come
 * gives 0, an empty list or nullopt rather than an exception; only a failed connection throws.
 * RootPropertyChanges builds on the client: it records a root property before it changes it and
 * puts the records back when it is destroyed.
 */
#include "support/x_client.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {
// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
} // namespace

XClient::XClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) {
        // xcb_connect returns an object even on failure, and it still has to be released. The
        // destructor does not run when the constructor throws, so that happens here.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the private X server");
    }
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    black_ = screen->black_pixel;
}

XClient::~XClient() {
    xcb_disconnect(connection_);
}

// Creates the atom when the server does not know the name yet, so XCB_ATOM_NONE means that the
// request failed, not that the name is new.
xcb_atom_t XClient::atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t XClient::createWindow(int x, int y, int width, int height, bool overrideRedirect) {
    xcb_window_t id = xcb_generate_id(connection_);
    // The values must stand in the order of their mask bits, lowest first: back pixel, then
    // override redirect.
    std::uint32_t values[] = {black_, overrideRedirect ? 1u : 0u};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    sync();
    return id;
}

// The position is relative to the parent's origin, not the root's. The window stays invisible
// until it is mapped.
xcb_window_t XClient::createChild(xcb_window_t parent, int x, int y, int width, int height,
                                  std::uint32_t color) {
    xcb_window_t id = xcb_generate_id(connection_);
    std::uint32_t values[] = {color};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, parent, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    sync();
    return id;
}

void XClient::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    sync();
}

void XClient::map(xcb_window_t window) {
    xcb_map_window(connection_, window);
    sync();
}

void XClient::unmap(xcb_window_t window) {
    xcb_unmap_window(connection_, window);
    sync();
}

void XClient::moveResize(xcb_window_t window, int x, int y, int width, int height) {
    // A negative position survives the cast: -10 becomes 0xFFFFFFF6, whose low 16 bits the server
    // reads as -10 again.
    std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                              static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    sync();
}

void XClient::raise(xcb_window_t window) {
    std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    sync();
}

// An empty list leaves the property in place with no items, which cardinals() reads back as an
// empty vector, not as nullopt.
void XClient::setCardinals(xcb_window_t window, const char* property, xcb_atom_t type,
                           const std::vector<std::uint32_t>& values) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    sync();
}

void XClient::setAtoms(xcb_window_t window, const char* property,
                       const std::vector<const char*>& names) {
    std::vector<std::uint32_t> atoms;
    for (auto* name : names)
        atoms.push_back(atom(name));
    setCardinals(window, property, XCB_ATOM_ATOM, atoms);
}

void XClient::deleteProperty(xcb_window_t window, const char* property) {
    xcb_delete_property(connection_, window, atom(property));
    sync();
}

// Accepts a property of whatever type as long as its items have 32 bits, so atoms and window ids
// are read this way too. Nullopt means that it is absent, has another format or could not be read.
std::optional<std::vector<std::uint32_t>> XClient::cardinals(xcb_window_t window,
                                                             const char* property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                               nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    // The length comes in bytes: 12 bytes make 3 values.
    auto* first = static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(first,
                                      first + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<std::string> XClient::text(xcb_window_t window, const char* property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                               nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8)
        return std::nullopt;
    auto* first = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // Built from the length, so NUL bytes inside the value are kept, such as the one between the
    // two strings of WM_CLASS.
    return std::string(first, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The server lists children from the bottom of the stack to the top, so a later position means
// higher up.
std::vector<xcb_window_t> XClient::stacking() {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!reply)
        return {};
    auto* first = xcb_query_tree_children(reply.get());
    return {first, first + xcb_query_tree_children_length(reply.get())};
}

xcb_window_t XClient::parent(xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    return reply ? reply->parent : 0;
}

// Climbs until the parent is the root. For a client in a frame on the root, the first step moves
// to the frame and the second returns it. The root itself has no parent and gives 0, as does a
// failed query.
xcb_window_t XClient::topLevel(xcb_window_t window) {
    for (;;) {
        auto above = parent(window);
        if (above == 0 || above == root_)
            return above == 0 ? 0 : window;
        window = above;
    }
}

xcb_window_t XClient::selectionOwner(const char* selection) {
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr));
    return reply ? reply->owner : 0;
}

// The server handles a connection's requests in order, so once this reply is here, all earlier
// requests have been processed. It does not wait for other clients, such as a window manager, to
// react.
void XClient::sync() {
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

RootPropertyChanges::~RootPropertyChanges() {
    // Newest first, so that a property changed twice ends at its first value: going from 1 to 2 to
    // 3 saves 1 and 2, and undoing writes 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->values)
            x_.setCardinals(x_.root(), it->property, it->type, *it->values);
        else
            x_.deleteProperty(x_.root(), it->property);
    }
}

// Must run before the change. cardinals() does not tell the type, so a request for zero bytes of
// data fetches it separately.
void RootPropertyChanges::save(const char* property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x_.connection(),
                               xcb_get_property(x_.connection(), 0, x_.root(), x_.atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                               nullptr));
    saved_.push_back({property, x_.cardinals(x_.root(), property),
                      reply ? reply->type : xcb_atom_t{XCB_ATOM_NONE}});
}

void RootPropertyChanges::set(const char* property, xcb_atom_t type,
                              const std::vector<std::uint32_t>& values) {
    save(property);
    x_.setCardinals(x_.root(), property, type, values);
}

// Removing a property that is not there is harmless: it is saved without values, and undoing
// deletes it again.
void RootPropertyChanges::remove(const char* property) {
    save(property);
    x_.deleteProperty(x_.root(), property);
}
