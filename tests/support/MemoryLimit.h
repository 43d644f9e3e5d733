// Runs a piece of a test in a forked child that may take only a little more address space than it
// has: a reader that keeps more than it should ends the child on memory instead of taking the
// machine's. The child ends with the code the piece returns; an exception ends it with 4, so that
// it never goes on to run the rest of the tests.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>

// A sanitizer reserves more address space than any limit could allow for: tests that limit it are
// built only where none runs.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSEL_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TESSEL_SANITIZED_BUILD)
#define TESSEL_ADDRESS_SPACE_CAN_BE_LIMITED 0
#else
#define TESSEL_ADDRESS_SPACE_CAN_BE_LIMITED 1
#endif

// The child's exit code (3 when the limit could not be set), or -1 when it did not end normally.
inline int RunWithMemoryLimit(size_t extraBytes, const std::function<int()>& piece)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = (rlim_t)pages * getpagesize() + extraBytes;
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        try {
            _exit(piece());
        } catch (...) {
            _exit(4);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
