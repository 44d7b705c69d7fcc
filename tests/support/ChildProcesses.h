#pragma once
// Child processes that start their work together: each waits for the parent's go, so that the
// work of several processes really overlaps. For tests of shared use across processes.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kb::test {

class Children {
public:
    Children() {
        if (::pipe(go_) != 0) ADD_FAILURE() << "no pipe";
    }
    ~Children() {
        ::close(go_[0]);
        ::close(go_[1]);
    }
    void start(const std::function<int()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go_[1]);  // a parent that never says go then ends the wait
            char c = 0;
            int rc = ::read(go_[0], &c, 1) == 1 ? 1 : 2;
            try {
                if (rc == 1) rc = body();
            } catch (...) {
                rc = 3;
            }
            ::_exit(rc);
        }
        pids_.push_back(pid);
    }
    // Lets every child go and answers their exit statuses (100 + signal when killed; 2 when a
    // child never got its go, 3 when its work threw).
    std::vector<int> run() {
        const std::string go(pids_.size(), 'g');
        EXPECT_EQ(::write(go_[1], go.data(), go.size()), static_cast<ssize_t>(go.size()));
        std::vector<int> statuses;
        for (pid_t pid : pids_) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
        }
        return statuses;
    }

private:
    int go_[2] = {-1, -1};
    std::vector<pid_t> pids_;
};

}  // namespace kb::test
