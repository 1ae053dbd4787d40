#pragma once

namespace platform {

// The system's own places that menu kinds open or act on, which a desktop may or may not have.
enum class SystemPlace {
    // A page about this computer and its system.
    aboutPage,
    // An application that shows the computer's hardware and system in detail.
    systemInformation,
    // The updater of the installed software.
    softwareUpdate,
    // The software center, to find and install applications.
    softwareCenter,
    // The desktop's settings application.
    settings,
    // The window for ending applications that do not respond.
    taskManager,
    dock,
    // The tool that lists and switches network locations.
    networkLocations,
    // The tool that lists and runs shortcuts.
    shortcuts,
};

// Which of the places this system has. Asked anew at every call, so an application installed
// meanwhile is found. Main thread.
class SystemPlaces {
public:
    virtual ~SystemPlaces() = default;
    virtual bool has(SystemPlace place) = 0;
};

SystemPlaces& systemPlaces();

} // namespace platform
