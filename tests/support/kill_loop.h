#pragma once
// Crash safety: a writer runs in a child process and is killed with SIGKILL at a random moment
// after it says it is ready; `afterKill` then looks at what it left. Repeated `iterations` times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

namespace test {

// `writer` runs in the child and never returns; it calls the `ready` it is given once.
inline void KillRepeatedly(int iterations, unsigned seed, useconds_t maxDelayMicros,
                           const std::function<void(const std::function<void()>& ready)>& writer,
                           const std::function<void(int iteration)>& afterKill = {}) {
    std::mt19937 random(seed);
    for (int iteration = 0; iteration < iterations && !::testing::Test::HasFatalFailure(); ++iteration) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            writer([fd = ready[1]] {
                if (write(fd, "x", 1) != 1) _exit(4);
            });
            _exit(3);  // a writer must not stop on its own
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the writer died before it was ready";
        close(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, maxDelayMicros)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
        if (afterKill) afterKill(iteration);
    }
}

}  // namespace test
