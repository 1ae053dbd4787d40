/*
 * Starts Openbox with a temporary home folder unless running() already answers true, and ends it
 * when the object goes. After the start the constructor polls running() until it is true or 10
 * seconds have passed; after the end the destructor polls it until it is false or 5 seconds have
 * passed. Both go on at the deadline without an error. When the constructor returns early, home_
 * and process_ stay null.
 */
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

#include "support/helper_process.h"
#include "support/temp_dir.h"

// Openbox on the private X server, with a throwaway home folder and two desktops, for the test
// suites that need a real window manager. Nothing is started when a window manager already
// runs; one started here ends with the session.
class OpenboxSession {
public:
    OpenboxSession() {
        if (running())
            return;
        // Made first, because the configuration file and the folders named in the environment
        // below lie in it.
        home_ = std::make_unique<TempDir>();
        auto config = home_->write("rc.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>2</number></desktops>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
)");
        auto home = home_->path().string();
        // The XDG variables take precedence over places derived from HOME, so configuration, cache
        // and data are each set as well.
        process_ = std::make_unique<HelperProcess>(
            std::vector<std::string>{"/usr/bin/openbox", "--sm-disable", "--config-file",
                                     config.string()},
            std::map<std::string, std::string>{{"HOME", home},
                                               {"XDG_CONFIG_HOME", home + "/config"},
                                               {"XDG_CACHE_HOME", home + "/cache"},
                                               {"XDG_DATA_HOME", home + "/data"},
                                               {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"}});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~OpenboxSession() {
        // Reset here rather than left to member destruction, so that the process is told to go
        // before the wait starts. A null pointer makes this a no-op.
        process_.reset();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Whether a window manager holds the first screen's selection.
    static bool running() {
        // xcb_connect returns an object even when it fails, so the error check decides, and
        // xcb_disconnect is due on both paths.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        bool held = false;
        if (!xcb_connection_has_error(c)) {
            auto atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 6, "WM_S0"), nullptr);
            if (atom) {
                auto owner = xcb_get_selection_owner_reply(
                    c, xcb_get_selection_owner(c, atom->atom), nullptr);
                held = owner && owner->owner != XCB_WINDOW_NONE;
                // The caller owns xcb replies and frees them with free, which accepts the null of
                // a failed query.
                std::free(owner);
                std::free(atom);
            }
        }
        xcb_disconnect(c);
        return held;
    }

private:
    // Declared before process_ and so destroyed after it: the folder outlives its user.
    std::unique_ptr<TempDir> home_;
    std::unique_ptr<HelperProcess> process_;
};
