/*
 * Clears two capabilities on a new thread, runs the work there and joins it; when they cannot be
 * cleared, the work is not run and the caller gets an exception.
 */
#include "support/unprivileged.h"

#include <linux/capability.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

void runWithoutFilePermissionOverride(const std::function<void()>& work) {
    bool dropped = false;
    std::thread thread([&] {
        // Capabilities belong to the thread; dropping them here leaves the others as they are.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 passes 64 capability bits as two 32-bit elements; capability 33 would be bit 1
        // of the second.
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            data[capability / 32].effective &= ~(1u << (capability % 32));
        }
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        dropped = true;
        // An exception that leaves the work would end the program, as nothing on this thread
        // catches it.
        work();
    });
    thread.join();
    if (!dropped)
        throw std::runtime_error("could not drop the file-permission capabilities");
}
