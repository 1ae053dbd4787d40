#include <QApplication>
#include <cstdio>

#include "platform/linux/linux_system.h"

int main(int argc, char** argv) {
    std::puts("Pomodeck Revela: the program's entry is not built yet; there is nothing to start.");
    // Global hot keys and the overlay need X11; under Wayland the program runs on XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    (void)argc;
    (void)argv;
    return 0;
}
