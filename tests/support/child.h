// child.h: helpers for tests that look at what a routine prints, or at how it ends the
// process: run it in a child with standard output captured, or capture it in this process.
#ifndef DZ_TESTS_SUPPORT_CHILD_H
#define DZ_TESTS_SUPPORT_CHILD_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace dztest {

struct ChildResult {
    bool exited = false; // ended through exit() rather than a signal
    int status = -1;     // exit status when exited
    std::string out;     // everything written on standard output
};

// Runs fn in a forked child whose standard output goes to a pipe. The child exits with
// status 0 when fn returns.
inline ChildResult run_in_child(const std::function<void()> &fn) {
    fflush(stdout);
    int fds[2];
    ChildResult res;
    if (pipe(fds) != 0) return res;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        fn();
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t k;
    while ((k = read(fds[0], buf, sizeof buf)) > 0) res.out.append(buf, (size_t)k);
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    res.exited = WIFEXITED(st);
    res.status = res.exited ? WEXITSTATUS(st) : -1;
    return res;
}

// What fn prints on standard output (run in a child, so that the test's own output and
// state are not disturbed).
inline std::string capture_stdout(const std::function<void()> &fn) {
    return run_in_child(fn).out;
}

// Runs fn in this process with standard output sent to a file, and returns what it wrote
// (so that the leak checker of the sanitizer build sees everything fn allocated).
inline std::string capture_here(const std::function<void()> &fn) {
    fflush(stdout);
    char name[] = "/tmp/dz_test_capture_XXXXXX";
    int fd = mkstemp(name);
    int saved = dup(1);
    dup2(fd, 1);
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t k;
    while ((k = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)k);
    close(fd);
    unlink(name);
    return out;
}

} // namespace dztest

#endif // DZ_TESTS_SUPPORT_CHILD_H
