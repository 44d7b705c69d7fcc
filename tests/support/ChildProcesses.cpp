/*
 * Runs test code in forked processes and brings back each result as a number. Children started
 * through Children first wait on a shared pipe; run then releases them together and collects their
 * statuses in the order they were started. Every wait has a time limit, and a child that exceeds
 * it is killed and reported as a failure.
 */
#include "support/ChildProcesses.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace kb::test {

namespace {
using Clock = std::chrono::steady_clock;

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives kChildSignaled + 9.
int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return kChildSignaled + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}
}  // namespace

Pipe::Pipe() {
    if (::pipe(fds_) != 0) ADD_FAILURE() << "no pipe";
}

Pipe::~Pipe() {
    closeReading();
    closeWriting();
}

void Pipe::closeReading() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
}

void Pipe::closeWriting() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
}

bool Pipe::sendBytes(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fds_[1], p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Pipe::receiveBytes(void* data, size_t size, std::chrono::milliseconds limit) {
    // One deadline for the whole block, so data arriving in small pieces does not extend the
    // limit.
    const auto deadline = Clock::now() + limit;
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) return false;
        pollfd pfd{fds_[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fds_[0], p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

Child::Child(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ == 0) {
        // Stays in place when body throws. The child leaves through _exit, which skips the exit
        // handlers and stream buffers it inherited from the parent.
        int rc = kChildThrew;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    if (pid_ < 0) ADD_FAILURE() << "no child process";
}

Child::~Child() {
    // A child already waited for must not be signalled, as its number may belong to another
    // process by then.
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
}

void Child::kill(int signal) {
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

int Child::wait(std::chrono::milliseconds limit) {
    if (status_) return *status_;
    if (pid_ <= 0) return -1;
    const auto deadline = Clock::now() + limit;
    auto pause = std::chrono::microseconds(100);
    int raw = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
        if (got == pid_) break;
        if (got < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "child " << pid_ << " still ran after " << limit.count()
                          << " ms; killed";
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        // Doubles from 100 microseconds up to 12.8 milliseconds, so short children are noticed
        // quickly.
        if (pause < std::chrono::milliseconds(10)) pause *= 2;
    }
    // Kept because a child can be reaped only once; later calls return this value.
    status_ = statusOf(raw);
    return *status_;
}

void Children::start(const std::function<int()>& body) {
    children_.push_back(std::make_unique<Child>([this, &body] {
        go_.closeWriting();  // a parent that never says go then ends the wait
        if (!go_.receive(kChildWaitLimit)) return kChildNoGo;
        return body();
    }));
}

std::vector<int> Children::run(std::chrono::milliseconds limit) {
    // One byte for each child: three children get "ggg".
    const std::string go(children_.size(), 'g');
    EXPECT_TRUE(go_.sendBytes(go.data(), go.size()));
    std::vector<int> statuses;
    // The limit counts anew for each child.
    for (auto& child : children_) statuses.push_back(child->wait(limit));
    return statuses;
}

}  // namespace kb::test
