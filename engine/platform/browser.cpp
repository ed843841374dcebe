#include "engine/platform/browser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/quoted.h"
#include "engine/platform/web_url.h"

namespace engine::Browser {
namespace {
// Runs in the forked children: async-signal-safe calls only.
[[noreturn]] void LaunchDetached(char* const argv[], int reportFd) {
    pid_t pid = ::fork();
    if (pid != 0) ::_exit(pid < 0 ? 1 : 0);  // the middle process ends; init adopts the grandchild
    ::setsid();  // no longer in the game's terminal job: Ctrl-C on the game leaves the browser
    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        if (devNull > STDERR_FILENO) ::close(devNull);
    }
    ::execvp(argv[0], argv);
    int err = errno;  // only reached when exec failed; on success the close-on-exec pipe just closes
    while (::write(reportFd, &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Runs `xdg-open <address>` detached; the address was checked by the caller.
bool Launch(const std::string& url) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Log::Error(std::string("browser: cannot start xdg-open: ") + std::strerror(errno));
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        LaunchDetached(argv, report[1]);
    }
    int forkErrno = errno;
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        Log::Error(std::string("browser: cannot start xdg-open: ") + std::strerror(forkErrno));
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Blocks only until the grandchild has exec'd (pipe closed) or reported why it could not.
    int execErrno = 0;
    ssize_t n;
    while ((n = ::read(report[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("browser: cannot start xdg-open: fork failed");
        return false;
    }
    if (n > 0) {
        Log::Error(std::string("browser: cannot start xdg-open: ") + std::strerror(execErrno));
        return false;
    }
    return true;
}
}  // namespace

bool OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        Log::Error("browser: refused to open " + Quoted(url) + ": not an http(s) address");
        return false;
    }
    return Launch(url);
}

bool OpenFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec)) {
        Log::Error("browser: refused to open " + Quoted(path) + ": not a file");
        return false;
    }
    return Launch(FileUrl(real.string()));
}
}  // namespace engine::Browser
