#include "platform/linux/atspi_bridge.h"

#include <atomic>
#include <atspi/atspi.h>
#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace platform::linux_desktop {

using Cancel = std::atomic<bool>;

// An accessible object with one reference that this node owns. The bus name and path are copied so
// that same() can compare nodes without asking the bus.
struct AtspiBridge::Node {
    AtspiAccessible* object = nullptr;
    std::string bus;
    std::string path;
    std::int32_t process = 0;
    // Weak, because a handle may outlive the bridge.
    std::weak_ptr<Impl> owner;
    ~Node();
};

// The bus thread with its job queue. The thread uses a raw pointer to this object, so stop() must
// have joined it before the object goes.
struct AtspiBridge::Impl : std::enable_shared_from_this<Impl> {
    GMainContext* context = g_main_context_new();
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    std::promise<bool> readyPromise;
    // Declared after readyPromise, which it is made from. Shared, so that isAvailable can read the
    // answer more than once.
    std::shared_future<bool> ready = readyPromise.get_future().share();
    // Not atomic, unlike the flags above: start and stop must be called from the same thread.
    bool started = false;

    ~Impl() { g_main_context_unref(context); }

    void start() {
        if (started)
            return;
        started = true;
        running = true;
        thread = std::thread([this] { run(); });
    }

    void stop() {
        if (!started)
            return;
        // Set before the wakeup, so that the woken loop sees it. The join then waits for a running
        // job and for the last drain.
        stopping = true;
        g_main_context_wakeup(context);
        thread.join();
        running = false;
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        // Ends the blocking iteration in run(). If the thread is not blocked at this moment, its
        // next iteration returns at once, so the job is not left waiting.
        g_main_context_wakeup(context);
    }

    void drain() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty())
                    return;
                // Taken out under the lock but run and destroyed outside it: a job that drops the
                // last copy of a handle makes ~Node call post, which locks the same mutex.
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    void run() {
        g_main_context_push_thread_default(context);
        // Without a bus libatspi cannot be set up at all: it aborts on a missing connection.
        bool available = atspi_get_a11y_bus() != nullptr;
        if (available) {
            atspi_set_main_context(context);
            // atspi_init returns 0 on success and 1 when it was already set up; both will do.
            available = atspi_init() <= 1;
            atspi_set_timeout(methodTimeoutMilliseconds, -1);
        }
        // Set exactly once, with or without a bus. The loop runs in both cases, so that stop()
        // works the same way.
        readyPromise.set_value(available);
        while (!stopping) {
            g_main_context_iteration(context, TRUE);
            drain();
        }
        // Runs jobs that were posted between the last pass and the stop, among them releases of
        // objects.
        drain();
        g_main_context_pop_thread_default(context);
    }

    // Takes over the caller's reference to the object; callers that still hold a list of
    // references add one first. Null gives a null handle.
    AtspiBridge::Handle wrap(AtspiAccessible* object, std::int32_t process) {
        if (!object)
            return nullptr;
        auto node = std::make_shared<Node>();
        node->object = object;
        auto* base = ATSPI_OBJECT(object);
        if (base->app && base->app->bus_name)
            node->bus = base->app->bus_name;
        if (base->path)
            node->path = base->path;
        node->process = process;
        node->owner = weak_from_this();
        return node;
    }
};

// The last copy of a handle may go on another thread, so the release is posted. The job captures
// the bare pointer because the node no longer exists when it runs.
AtspiBridge::Node::~Node() {
    auto impl = owner.lock();
    if (!impl || !impl->running || impl->stopping) {
        // The thread is gone: the object stays with libatspi, which the process leaves soon.
        return;
    }
    auto* held = object;
    impl->post([held] { g_object_unref(held); });
}

namespace {

using Role = AtspiBridge::Role;

// Folds the library's roles into the few that the bridge tells apart. Windows and dialogs count as
// frames, so frame() can find them by title too.
Role roleOf(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_APPLICATION:
        return Role::application;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return Role::frame;
    case ATSPI_ROLE_MENU_BAR:
        return Role::menuBar;
    case ATSPI_ROLE_MENU:
        return Role::menu;
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
        return Role::menuItem;
    case ATSPI_ROLE_SEPARATOR:
        return Role::separator;
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return Role::pageTabList;
    case ATSPI_ROLE_PAGE_TAB:
        return Role::pageTab;
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_SPREADSHEET:
    case ATSPI_ROLE_DOCUMENT_PRESENTATION:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
        return Role::document;
    default:
        return Role::other;
    }
}

// One libatspi call that may go to the application. Once one has taken libatspi's whole bound,
// the application let it run out: the job is cancelled, so that it asks nothing more and the
// bridge pauses the application, whichever of the two bounds ran out first.
template <class Call>
auto ask(Cancel& cancel, Call call) -> decltype(call()) {
    if (cancel)
        return {};
    auto start = std::chrono::steady_clock::now();
    auto result = call();
    if (std::chrono::steady_clock::now() - start >=
        std::chrono::milliseconds(AtspiBridge::methodTimeoutMilliseconds))
        cancel = true;
    return result;
}

Role roleOf(AtspiAccessible* object, Cancel& cancel) {
    return roleOf(ask(cancel, [&] { return atspi_accessible_get_role(object, nullptr); }));
}

std::string nameOf(AtspiAccessible* object, Cancel& cancel) {
    gchar* name = ask(cancel, [&] { return atspi_accessible_get_name(object, nullptr); });
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

std::optional<AtspiBridge::Info> infoOf(AtspiAccessible* object, Cancel& cancel) {
    GError* error = nullptr;
    auto role = ask(cancel, [&] { return atspi_accessible_get_role(object, &error); });
    if (error || cancel) {
        g_clear_error(&error);
        return std::nullopt;
    }
    AtspiBridge::Info info;
    info.role = roleOf(role);
    info.name = nameOf(object, cancel);
    // Only a tab's selection is ever read, and the state set can cost a call to the application.
    if (info.role != AtspiBridge::Role::pageTab)
        return info;
    if (AtspiStateSet* states =
            ask(cancel, [&] { return atspi_accessible_get_state_set(object); })) {
        info.selected = atspi_state_set_contains(states, ATSPI_STATE_SELECTED);
        g_object_unref(states);
    }
    return info;
}

// The children of an object, each with a reference of its own, within the bound.
std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* object, Cancel& cancel) {
    std::vector<AtspiAccessible*> children;
    int count = ask(cancel, [&] { return atspi_accessible_get_child_count(object, nullptr); });
    for (int i = 0; i < count && i < AtspiBridge::maximumChildren && !cancel; ++i)
        if (auto* child = ask(
                cancel, [&] { return atspi_accessible_get_child_at_index(object, i, nullptr); }))
            children.push_back(child);
    return children;
}

void unrefAll(std::vector<AtspiAccessible*>& objects) {
    for (auto* object : objects)
        g_object_unref(object);
    objects.clear();
}

// The application object of the process, with a reference; null when it has none.
AtspiAccessible* applicationOf(std::int32_t process, Cancel& cancel) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    auto applications = childrenOf(desktop, cancel);
    for (auto*& application : applications) {
        if (cancel)
            break;
        if (static_cast<std::int32_t>(atspi_accessible_get_process_id(application, nullptr)) ==
            process) {
            found = application;
            application = nullptr;
            break;
        }
    }
    std::erase(applications, nullptr);
    unrefAll(applications);
    g_object_unref(desktop);
    return found;
}

std::vector<AtspiAccessible*> framesOf(std::int32_t process, Cancel& cancel) {
    std::vector<AtspiAccessible*> frames;
    auto* application = applicationOf(process, cancel);
    if (!application)
        return frames;
    for (auto* child : childrenOf(application, cancel)) {
        if (roleOf(child, cancel) == Role::frame && !cancel)
            frames.push_back(child);
        else
            g_object_unref(child);
    }
    g_object_unref(application);
    return frames;
}

long distance(AtspiAccessible* frame, const AtspiBridge::FrameHint& hint, Cancel& cancel) {
    AtspiComponent* component = atspi_accessible_get_component_iface(frame);
    if (!component)
        return LONG_MAX;
    AtspiRect* rect = ask(cancel, [&] {
        return atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    });
    g_object_unref(component);
    if (!rect)
        return LONG_MAX;
    long d = std::labs(rect->x - hint.x) + std::labs(rect->y - hint.y) +
             std::labs(rect->width - hint.width) + std::labs(rect->height - hint.height);
    g_free(rect);
    return d;
}

bool pressByAction(AtspiAccessible* object, Cancel& cancel) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (!action)
        return false;
    int count = ask(cancel, [&] { return atspi_action_get_n_actions(action, nullptr); });
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0 && !cancel; ++i) {
        gchar* name = ask(cancel, [&] { return atspi_action_get_action_name(action, i, nullptr); });
        if (name && g_strcmp0(name, "click") == 0)
            chosen = i;
        g_free(name);
    }
    if (chosen < 0 && count > 0)
        chosen = 0;
    bool done =
        chosen >= 0 && ask(cancel, [&] { return atspi_action_do_action(action, chosen, nullptr); });
    g_object_unref(action);
    return done;
}

bool selectInParent(AtspiAccessible* object, Cancel& cancel) {
    AtspiAccessible* parent =
        ask(cancel, [&] { return atspi_accessible_get_parent(object, nullptr); });
    if (!parent)
        return false;
    bool done = false;
    if (AtspiSelection* selection = atspi_accessible_get_selection_iface(parent)) {
        int index =
            ask(cancel, [&] { return atspi_accessible_get_index_in_parent(object, nullptr); });
        done = index >= 0 &&
               ask(cancel, [&] { return atspi_selection_select_child(selection, index, nullptr); });
        g_object_unref(selection);
    }
    g_object_unref(parent);
    return done;
}

} // namespace

AtspiBridge::AtspiBridge() : impl_(std::make_shared<Impl>()) {}

// Joins the thread while impl_ is still alive. Handles that remain afterwards release nothing.
AtspiBridge::~AtspiBridge() {
    impl_->stop();
}

// Starts the thread on the first call. False may mean "not yet": a later call can return true once
// the bus has been found.
bool AtspiBridge::isAvailable() {
    impl_->start();
    // Finding the bus may start its launcher, which the main thread does not wait for past a
    // call's bound: until then there is no bus.
    if (impl_->ready.wait_for(callBound) != std::future_status::ready)
        return false;
    return impl_->ready.get();
}

// An entry whose pause is over is removed when it is next asked about, and the process gets
// another try.
bool AtspiBridge::isHung(std::int32_t processIdentifier) {
    auto it = hungUntil_.find(processIdentifier);
    if (it == hungUntil_.end())
        return false;
    if (steadyNow() >= it->second) {
        hungUntil_.erase(it);
        return false;
    }
    return true;
}

template <class T, class Job>
std::optional<T> AtspiBridge::call(std::int32_t processIdentifier, Job job) {
    if (!isAvailable() || isHung(processIdentifier))
        return std::nullopt;
    struct State {
        std::promise<std::optional<T>> promise;
        Cancel cancelled{false};
    };
    auto state = std::make_shared<State>();
    auto result = state->promise.get_future();
    ++callsTo_[processIdentifier];
    impl_->post([state, job = std::move(job)]() mutable {
        if (state->cancelled) {
            state->promise.set_value(std::nullopt);
            return;
        }
        state->promise.set_value(job(state->cancelled));
    });
    // Either the main thread's bound runs out, or a call of the job ran out at libatspi's and
    // cancelled it.
    bool ranOut = result.wait_for(callBound_) != std::future_status::ready;
    if (ranOut || state->cancelled) {
        state->cancelled = true;
        hungUntil_[processIdentifier] = steadyNow() + hungPause;
        return std::nullopt;
    }
    return result.get();
}

std::uint64_t AtspiBridge::callsTo(std::int32_t processIdentifier) const {
    auto it = callsTo_.find(processIdentifier);
    return it == callsTo_.end() ? 0 : it->second;
}

AtspiBridge::Handle AtspiBridge::frame(std::int32_t processIdentifier, const FrameHint& hint) {
    if (hint.title.empty())
        return nullptr;
    std::weak_ptr<Impl> weak = impl_;
    auto found =
        call<Handle>(processIdentifier,
                     [weak, processIdentifier, hint](Cancel& cancel) -> std::optional<Handle> {
                         auto impl = weak.lock();
                         if (!impl)
                             return std::nullopt;
                         auto frames = framesOf(processIdentifier, cancel);
                         AtspiAccessible* best = nullptr;
                         long bestDistance = LONG_MAX;
                         int matches = 0;
                         for (auto* frame : frames)
                             if (nameOf(frame, cancel) == hint.title && !cancel) {
                                 ++matches;
                                 if (!best)
                                     best = frame;
                             }
                         if (matches > 1) {
                             best = nullptr;
                             for (auto* frame : frames) {
                                 if (nameOf(frame, cancel) != hint.title || cancel)
                                     continue;
                                 auto d = distance(frame, hint, cancel);
                                 if (!best || d < bestDistance) {
                                     best = frame;
                                     bestDistance = d;
                                 }
                             }
                         }
                         if (best)
                             g_object_ref(best);
                         unrefAll(frames);
                         return impl->wrap(best, processIdentifier);
                     });
    return found.value_or(nullptr);
}

AtspiBridge::Handle AtspiBridge::firstFrame(std::int32_t processIdentifier) {
    std::weak_ptr<Impl> weak = impl_;
    auto found = call<Handle>(processIdentifier,
                              [weak, processIdentifier](Cancel& cancel) -> std::optional<Handle> {
                                  auto impl = weak.lock();
                                  if (!impl)
                                      return std::nullopt;
                                  auto frames = framesOf(processIdentifier, cancel);
                                  AtspiAccessible* first = frames.empty() ? nullptr : frames[0];
                                  if (first)
                                      g_object_ref(first);
                                  unrefAll(frames);
                                  return impl->wrap(first, processIdentifier);
                              });
    return found.value_or(nullptr);
}

std::optional<std::vector<AtspiBridge::Handle>> AtspiBridge::find(const Handle& node, Role role) {
    if (!node)
        return std::nullopt;
    std::weak_ptr<Impl> weak = impl_;
    return call<std::vector<Handle>>(
        node->process, [weak, node, role](Cancel& cancel) -> std::optional<std::vector<Handle>> {
            auto impl = weak.lock();
            if (!impl)
                return std::nullopt;
            std::vector<Handle> found;
            std::deque<std::pair<AtspiAccessible*, int>> queue;
            for (auto* child : childrenOf(node->object, cancel))
                queue.emplace_back(child, 1);
            int visited = 0;
            while (!queue.empty()) {
                auto [object, depth] = queue.front();
                queue.pop_front();
                bool descend = false;
                if (!cancel && visited < searchObjects) {
                    ++visited;
                    auto own = roleOf(object, cancel);
                    if (own == role) {
                        g_object_ref(object);
                        found.push_back(impl->wrap(object, node->process));
                    }
                    // Neither a menu bar nor a tab list lies inside a document or a menu bar,
                    // whose menus may hold hundreds of items.
                    descend = own != Role::document && own != Role::menuBar && depth < searchDepth;
                }
                if (descend)
                    for (auto* child : childrenOf(object, cancel))
                        queue.emplace_back(child, depth + 1);
                g_object_unref(object);
            }
            if (cancel)
                return std::nullopt;
            return found;
        });
}

std::optional<AtspiBridge::Info> AtspiBridge::info(const Handle& node) {
    if (!node)
        return std::nullopt;
    return call<Info>(node->process, [node](Cancel& cancel) -> std::optional<Info> {
        return infoOf(node->object, cancel);
    });
}

std::optional<std::vector<AtspiBridge::Child>> AtspiBridge::childrenWithInfo(const Handle& node) {
    if (!node)
        return std::nullopt;
    std::weak_ptr<Impl> weak = impl_;
    return call<std::vector<Child>>(
        node->process, [weak, node](Cancel& cancel) -> std::optional<std::vector<Child>> {
            auto impl = weak.lock();
            if (!impl)
                return std::nullopt;
            std::vector<Child> children;
            for (auto* child : childrenOf(node->object, cancel)) {
                auto info = infoOf(child, cancel);
                children.push_back({impl->wrap(child, node->process), std::move(info)});
            }
            if (cancel)
                return std::nullopt;
            return children;
        });
}

std::optional<std::string> AtspiBridge::identifier(const Handle& node) {
    if (!node)
        return std::nullopt;
    auto found = call<std::optional<std::string>>(
        node->process, [node](Cancel& cancel) -> std::optional<std::optional<std::string>> {
            std::optional<std::string> identifier;
            if (gchar* id = ask(cancel, [&] {
                    return atspi_accessible_get_accessible_id(node->object, nullptr);
                })) {
                if (*id)
                    identifier = id;
                g_free(id);
            }
            return identifier;
        });
    return found.value_or(std::nullopt);
}

bool AtspiBridge::press(const Handle& node) {
    if (!node)
        return false;
    auto done = call<bool>(node->process, [node](Cancel& cancel) -> std::optional<bool> {
        if (roleOf(node->object, cancel) == Role::pageTab)
            return pressByAction(node->object, cancel) || selectInParent(node->object, cancel);
        return pressByAction(node->object, cancel);
    });
    return done.value_or(false);
}

// Each lookup makes new nodes, so two handles can stand for one object; bus name and path together
// identify it. Needs no bus call, and null equals nothing, not even null.
bool AtspiBridge::same(const Handle& a, const Handle& b) {
    return a && b && (a == b || (a->bus == b->bus && a->path == b->path));
}

// Returns the process given when the handle was made, or 0 for a null handle.
std::int32_t AtspiBridge::processOf(const Handle& node) const {
    return node ? node->process : 0;
}

} // namespace platform::linux_desktop
