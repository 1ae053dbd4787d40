#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "support/helper_process.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

// Openbox on the private X server, with a throwaway home folder and two desktops, for tests
// that need a real window manager; nothing is started when one already runs. One session serves
// the whole test program.
class OpenboxSession {
public:
    static void ensure() { static OpenboxSession session; }
    static bool running() {
        return captureX11Command("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                   .find("window id") != std::string::npos;
    }

private:
    OpenboxSession() {
        if (running())
            return;
        home_ = std::make_unique<TempDir>();
        auto config = home_->write("rc.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>2</number></desktops>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
)");
        auto home = home_->path().string();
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

    std::unique_ptr<TempDir> home_;
    std::unique_ptr<HelperProcess> process_;
};
