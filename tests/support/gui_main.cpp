#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/linux/linux_system.h"

// gui test programs: Qt widgets on the offscreen platform, with the Linux system installed.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result;
    {
        QApplication app(argc, argv);
        platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
        result = RUN_ALL_TESTS();
        platform::System::install(nullptr);
    }
    return result;
}
