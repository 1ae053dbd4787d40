/*
 * Starts a further copy of the program from an application's directory tree as a detached process,
 * and posts the outcome to the main queue. The child finds newInstanceEnvironmentVariable set to
 * "1", by which its claim knows that it was started on purpose beside a running copy.
 */
#include "platform/linux/detached_launcher.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/files/file_system_path.h"
#include "platform/main_queue.h"
#include "platform/session/process.h"

namespace platform::linux_desktop {

void DetachedLauncher::openNewInstance(const Url& application, Completion completion) {
    auto tree = fileSystemPath(application);
    auto program = tree + "/bin/pomodeck-revela";
    std::optional<Failure> failure;
    if (!isExecutableFile(program)) {
        failure = Failure::posix(ENOENT, program);
    } else {
        // Comes before the start, so that the new copy can find the name free, and after the
        // check, so that a missing program costs this copy nothing.
        if (releaseInstance_)
            releaseInstance_();
        QProcess process;
        process.setProgram(QString::fromStdString(program));
        process.setWorkingDirectory(QString::fromStdString(tree));
        // The marker goes into a copy of the environment, so this process's own stays unmarked.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(newInstanceEnvironmentVariable.data(),
                                             newInstanceEnvironmentVariable.size()),
                           "1");
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        if (!process.startDetached())
            failure =
                Failure{posixErrorDomain, ENOEXEC,
                        program + " could not be started: " + process.errorString().toStdString()};
    }
    mainQueue().post([completion = std::move(completion), failure] {
        if (completion)
            completion(failure);
    });
}

} // namespace platform::linux_desktop
