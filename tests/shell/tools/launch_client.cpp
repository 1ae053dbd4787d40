// A launch of the program as far as its command line goes: it claims the single instance with
// the --add-to-items request of its arguments. Exit status: the program's (0 or 1) when another
// copy took the request, 2 when this process would run as the instance, 64 without the option.
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "platform/desktop/services.h"
#include "platform/desktop/single_instance.h"
#include "platform/linux/linux_system.h"
#include "shell/launch_steps.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    int status = 64;
    {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        platform::serveSingleInstanceRequests(platform::singleInstance());
        if (auto request = shell::launchServiceRequest(arguments)) {
            auto handedOver = shell::claimWithServiceRequest({}, *request);
            status = handedOver ? *handedOver : 2;
        }
    }
    platform::System::install(nullptr);
    return status;
}
