#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs `work` in a child process as the unprivileged user 65534 and returns its exit code (or
// -1), so that the refusals of the kernel apply as they do to users. Run as root only: the child
// of another user ends with 125.
template<typename Work>
int asNobody(Work work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
            || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(125);
        ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
