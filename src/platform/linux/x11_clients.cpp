/*
 * Reads what X11 clients tell about their windows, and asks the window manager to switch desktop
 * or window, over an xcb connection handed in by the caller. The constructor looks up the atoms;
 * if the connection is bad or the EWMH atoms do not load, the property readers return empty
 * results and the window-manager requests do nothing. Readers send their requests as a batch
 * before waiting for replies, which saves a round trip per property. Change requests may sit in
 * xcb's buffer until flush is called.
 */
#include "platform/linux/x11_clients.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include "platform/text/text.h"

namespace platform::linux_desktop {

// Kept out of the header so that users of the class need no EWMH include. The atoms in connection
// may be used only while ready is true.
struct X11Clients::Ewmh {
    xcb_ewmh_connection_t connection{};
    bool ready = false;
};

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Waits for the answer to an earlier request. The null error argument drops any X error, so a
// window that has gone shows up as a null reply, which the decoders below turn into nullopt.
Reply reply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return Reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
}

// Only sends the request; the answer is collected with reply. The length counts 32-bit units, also
// for text, and a longer value is cut there. The first 0 keeps the property on the window, the
// second reads from its start.
xcb_get_property_cookie_t property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                   xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(c, 0, window, name, type, 0, longs);
}

// The 32-bit items of a reply of the format.
std::optional<std::vector<std::uint32_t>> cardinals(const Reply& r) {
    // A property that is not set comes back with type none and format 0. One of another type than
    // asked for has its real type but no data, so the result can be an empty vector; callers check
    // for that before taking the first item.
    if (!r || r->format != 32 || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 12 bytes make 3 items.
    auto count = static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4;
    return std::vector<std::uint32_t>(items, items + count);
}

std::optional<std::string> bytes(const Reply& r) {
    if (!r || r->format != 8 || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

// Latin-1 bytes equal their code points, so those from 0x80 up become two UTF-8 bytes: 0xE9 gives
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    // Unsigned, since a signed char would be negative from 0x80 up and pass the ASCII test.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A text property up to its first NUL, decoded lossily.
std::optional<std::string> text(const Reply& r) {
    auto raw = bytes(r);
    if (!raw)
        return std::nullopt;
    if (auto nul = raw->find('\0'); nul != std::string::npos)
        raw->resize(nul);
    // Some properties are requested with any type, so the type in the reply picks the decoding:
    // STRING is Latin-1, the rest is read as UTF-8.
    if (r->type == XCB_ATOM_STRING)
        return latin1ToUtf8(*raw);
    return text::lossyUtf8(*raw);
}

// The desktop-file ID a client names, without ".desktop"; none for a name no file can have.
std::optional<std::string> applicationIdentifier(std::optional<std::string> name) {
    constexpr std::string_view suffix = ".desktop";
    if (!name)
        return std::nullopt;
    if (name->ends_with(suffix))
        name->resize(name->size() - suffix.size());
    // Tested after the suffix is cut: "editor.desktop" gives "editor", while a bare ".desktop"
    // ends up empty and gives none.
    if (name->empty() || name->find('/') != std::string::npos)
        return std::nullopt;
    return name;
}

// Creates the atom if the server does not know it yet, and waits for the reply. A failed request
// gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    auto* r = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

X11Clients::X11Clients(xcb_connection_t* connection, int screen)
    : connection_(connection), screen_(screen), ewmh_(std::make_unique<Ewmh>()) {
    if (!connection_ || xcb_connection_has_error(connection_)) {
        // The methods that use the connection test this pointer first, so a broken connection
        // turns them into no-ops.
        connection_ = nullptr;
        return;
    }
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && iterator.rem; ++i)
        xcb_screen_next(&iterator);
    root_ = iterator.data ? iterator.data->root : 0;
    auto* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_->connection);
    ewmh_->ready = xcb_ewmh_init_atoms_replies(&ewmh_->connection, cookies, nullptr) != 0;
    wmState_ = intern(connection_, "WM_STATE");
    gtkApplicationId_ = intern(connection_, "_GTK_APPLICATION_ID");
    kdeDesktopFile_ = intern(connection_, "_KDE_NET_WM_DESKTOP_FILE");
    if (ewmh_->ready) {
        auto& e = ewmh_->connection;
        // Copied out so that isTaskListWindow can work without the EWMH connection. The values go
        // in by position, so their order has to match Atoms.
        atoms_ = {e._NET_WM_WINDOW_TYPE_NORMAL, e._NET_WM_WINDOW_TYPE_DOCK,
                  e._NET_WM_WINDOW_TYPE_DESKTOP, e._NET_WM_STATE_SKIP_TASKBAR,
                  e._NET_WM_STATE_HIDDEN};
    }
}

// Frees the atom table only if it was loaded. The connection itself is not closed here.
X11Clients::~X11Clients() {
    if (ewmh_->ready)
        xcb_ewmh_connection_wipe(&ewmh_->connection);
}

// Sends four requests, then collects four replies. A property that is missing or malformed leaves
// its field of Root as it was made.
X11Clients::Root X11Clients::readRoot() {
    Root root;
    if (!connection_ || !ewmh_->ready)
        return root;
    auto& e = ewmh_->connection;
    auto clients =
        property(connection_, root_, e._NET_CLIENT_LIST, XCB_ATOM_WINDOW, maximumClients);
    auto stacking =
        property(connection_, root_, e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, maximumClients);
    auto active = property(connection_, root_, e._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    auto desktop = property(connection_, root_, e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    if (auto list = cardinals(reply(connection_, clients)))
        root.clients = std::vector<xcb_window_t>(list->begin(), list->end());
    if (auto list = cardinals(reply(connection_, stacking)))
        root.stacking = std::vector<xcb_window_t>(list->begin(), list->end());
    if (auto value = cardinals(reply(connection_, active)); value && !value->empty())
        root.activeWindow = (*value)[0];
    if (auto value = cardinals(reply(connection_, desktop)); value && !value->empty())
        root.currentDesktop = (*value)[0];
    return root;
}

// Works in two passes: the first sends the requests for the windows, the second collects replies
// in the same order. The result has one Client per window, also for a window that has gone, whose
// fields then stay at their defaults. Both passes must test the same field bits, because a reply
// may be fetched only for a request that was sent. For 50 windows and the title field, 100
// requests go out before the first wait.
std::vector<X11Clients::Client> X11Clients::read(std::span<const xcb_window_t> windows,
                                                 unsigned fields) {
    std::vector<Client> clients;
    if (!connection_ || !ewmh_->ready)
        return clients;
    auto& e = ewmh_->connection;
    struct Pending {
        xcb_res_query_client_ids_cookie_t process{};
        xcb_get_property_cookie_t windowClass{}, applicationId{}, desktopFile{}, machine{}, type{},
            state{}, desktop{}, name{}, wmName{}, iccm{};
    };
    // From bytes to the 32-bit units that property takes; a limit of 1024 bytes would be 256
    // units.
    constexpr std::uint32_t textLongs = maximumTextBytes / 4;
    std::vector<Pending> pending(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto w = windows[i];
        auto& p = pending[i];
        if (fields & process) {
            // Asks the X-Resource extension for the process ID the server knows for the window's
            // client, rather than a property the client wrote itself.
            xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.process = xcb_res_query_client_ids(connection_, 1, &spec);
        }
        if (fields & windowClass) {
            p.windowClass = property(connection_, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, textLongs);
            p.applicationId = property(connection_, w, gtkApplicationId_, e.UTF8_STRING, textLongs);
            p.desktopFile = property(connection_, w, kdeDesktopFile_, e.UTF8_STRING, textLongs);
        }
        if (fields & machine)
            p.machine =
                property(connection_, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, textLongs);
        if (fields & windowType)
            p.type = property(connection_, w, e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64);
        if (fields & windowState)
            p.state = property(connection_, w, e._NET_WM_STATE, XCB_ATOM_ATOM, 64);
        if (fields & desktop)
            p.desktop = property(connection_, w, e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
        if (fields & title) {
            p.name = property(connection_, w, e._NET_WM_NAME, e.UTF8_STRING, textLongs);
            p.wmName = property(connection_, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, textLongs);
        }
        // This property's type is the same atom as its name. Of the two items requested, the state
        // comes first and is the one used below.
        if (fields & iccmState)
            p.iccm = property(connection_, w, wmState_, wmState_, 2);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto& p = pending[i];
        Client client;
        client.window = windows[i];
        if (fields & process) {
            auto* r = xcb_res_query_client_ids_reply(connection_, p.process, nullptr);
            if (r) {
                for (auto it = xcb_res_query_client_ids_ids_iterator(r); it.rem;
                     xcb_res_client_id_value_next(&it)) {
                    // An entry of another kind, or one without a value, would make the read of
                    // element 0 below meaningless.
                    if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
                        xcb_res_client_id_value_value_length(it.data) < 1)
                        continue;
                    auto value = xcb_res_client_id_value_value(it.data)[0];
                    // Rules out 0 and values that would turn negative in a signed 32-bit process
                    // ID.
                    if (value >= 1 && value <= static_cast<std::uint32_t>(INT32_MAX))
                        client.processIdentifier = static_cast<std::int32_t>(value);
                }
                std::free(r);
            }
        }
        if (fields & windowClass) {
            // Held as a raw pointer because a successful parse hands the reply over to parts, and
            // the wipe below frees it. A Reply here would free it a second time.
            auto* r = xcb_get_property_reply(connection_, p.windowClass, nullptr);
            xcb_icccm_get_wm_class_reply_t parts{};
            if (r && r->type == XCB_ATOM_STRING && r->format == 8 &&
                xcb_icccm_get_wm_class_from_reply(&parts, r)) {
                // The names point into the reply, so they are converted before the wipe.
                client.windowClass = WindowClass{text::lossyUtf8(parts.instance_name),
                                                 text::lossyUtf8(parts.class_name)};
                xcb_icccm_get_wm_class_reply_wipe(&parts);
            } else {
                std::free(r);
            }
            auto applicationId = text(reply(connection_, p.applicationId));
            auto desktopFile = text(reply(connection_, p.desktopFile));
            // The GTK name takes precedence; the KDE one is used only if the first is absent. Both
            // replies are collected either way.
            if (auto id = applicationIdentifier(applicationId ? applicationId : desktopFile)) {
                // A client can name an application ID without a usable WM_CLASS, and then gets a
                // WindowClass holding just the ID.
                if (!client.windowClass)
                    client.windowClass = WindowClass{};
                client.windowClass->applicationId = std::move(id);
            }
        }
        if (fields & machine)
            client.machine = text(reply(connection_, p.machine));
        if (fields & windowType)
            if (auto list = cardinals(reply(connection_, p.type)))
                client.types.assign(list->begin(), list->end());
        if (fields & windowState)
            if (auto list = cardinals(reply(connection_, p.state)))
                client.states.assign(list->begin(), list->end());
        if (fields & desktop)
            if (auto value = cardinals(reply(connection_, p.desktop)); value && !value->empty())
                client.desktop = (*value)[0];
        if (fields & title) {
            auto name = text(reply(connection_, p.name));
            auto wmName = text(reply(connection_, p.wmName));
            // The EWMH name wins when it is set, even if empty; WM_NAME stands in only when it is
            // absent.
            client.title = name ? name : wmName;
        }
        if (fields & iccmState)
            if (auto value = cardinals(reply(connection_, p.iccm)); value && !value->empty())
                client.iccmState = (*value)[0];
        clients.push_back(std::move(client));
    }
    return clients;
}

// Gives the window's area in root coordinates, or none unless both replies arrive. The position in
// the geometry reply is relative to the parent, often a window manager's frame, so the window's
// own corner is translated instead: at 4,24 inside a borderless frame at 100,100 it comes out as
// 104,124.
std::optional<X11Clients::Rectangle> X11Clients::rootGeometry(xcb_window_t window) {
    if (!connection_)
        return std::nullopt;
    auto geometry = xcb_get_geometry(connection_, window);
    auto translation = xcb_translate_coordinates(connection_, window, root_, 0, 0);
    auto* size = xcb_get_geometry_reply(connection_, geometry, nullptr);
    auto* origin = xcb_translate_coordinates_reply(connection_, translation, nullptr);
    std::optional<Rectangle> rectangle;
    if (size && origin)
        rectangle = Rectangle{origin->dst_x, origin->dst_y, size->width, size->height};
    std::free(size);
    std::free(origin);
    return rectangle;
}

// Sends a message to the root window; the window manager decides whether to act on it, so the
// desktop may not change.
void X11Clients::requestCurrentDesktop(std::uint32_t desktop) {
    if (connection_ && ewmh_->ready)
        xcb_ewmh_request_change_current_desktop(&ewmh_->connection, screen_, desktop,
                                                XCB_CURRENT_TIME);
}

// The source type OTHER marks the request as a direct user action, as from a pager, which window
// managers may treat differently from an application raising itself.
void X11Clients::requestActiveWindow(xcb_window_t window) {
    if (connection_ && ewmh_->ready)
        xcb_ewmh_request_change_active_window(&ewmh_->connection, screen_, window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_WINDOW_NONE);
}

// The checked form ties an error to this request so that it can be discarded; with the plain form
// it would turn up among the events.
void X11Clients::mapWindow(xcb_window_t window) {
    // A window gone meanwhile is no failure of the program's: its error is dropped here.
    if (connection_)
        xcb_discard_reply(connection_, xcb_map_window_checked(connection_, window).sequence);
}

void X11Clients::flush() {
    if (connection_)
        xcb_flush(connection_);
}

// Read once and kept for the life of the process, so a later change of host name is not noticed. A
// failed call gives an empty name. The zeroed spare byte keeps the buffer terminated.
const std::string& X11Clients::hostName() {
    static const std::string name = [] {
        char buffer[HOST_NAME_MAX + 1] = {};
        if (gethostname(buffer, sizeof buffer - 1) != 0)
            return std::string();
        return std::string(buffer);
    }();
    return name;
}

// A client that names no machine counts as local. Otherwise the whole names must agree, ignoring
// case: "Desk" matches "desk".
bool X11Clients::isThisHost(const std::optional<std::string>& machine) {
    if (!machine)
        return true;
    const auto& host = hostName();
    // The sizes are compared first because std::equal reads as many characters from host as
    // machine has.
    return machine->size() == host.size() &&
           std::equal(machine->begin(), machine->end(), host.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // can hold.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Needs a client read with both the window type and the window state; without them the lists are
// empty and the window passes. No type counts as normal, and one normal entry among several is
// enough: dock plus normal passes, dock alone does not. The skip-taskbar state rules a window out
// whatever its type.
bool isTaskListWindow(const X11Clients::Client& client, const X11Clients::Atoms& atoms) {
    bool normal = client.types.empty() || std::find(client.types.begin(), client.types.end(),
                                                    atoms.normalType) != client.types.end();
    bool skipped = std::find(client.states.begin(), client.states.end(), atoms.skipTaskbar) !=
                   client.states.end();
    return normal && !skipped;
}

} // namespace platform::linux_desktop
