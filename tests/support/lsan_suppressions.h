#pragma once

// LeakSanitizer suppressions for the gui and x11 test programs, built into them so that no
// environment is needed. Leaks inside third-party libraries only; never our own code.
// Included once, by each of the two test mains.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libxcb.so\n"
           "leak:libxcb-*.so\n"
           "leak:libX11.so\n"
           "leak:libQt6XcbQpa.so\n"
           "leak:libqxcb.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libdbus-1.so\n";
}
