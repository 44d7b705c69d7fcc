#pragma once
// Child processes for tests of shared use across processes: a child that runs a function and
// exits with its result, a pipe for messages between parent and child, and a group of children
// that start their work together. Every wait is bounded, so that a child never hangs a test.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kb::test {

// How long a wait for a child or a message lasts before the test fails.
inline constexpr std::chrono::milliseconds kChildWaitLimit{120000};

// Exit statuses besides the function's own result.
inline constexpr int kChildNoGo = 2;        // the child never got its go
inline constexpr int kChildThrew = 3;       // the child's function threw
inline constexpr int kChildSignaled = 100;  // + the signal that ended the child

// A pipe for fixed-size messages; both processes keep both ends unless they close one.
class Pipe {
  public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // True when the whole message was written.
    bool sendBytes(const void* data, size_t size);
    // The whole message, false at the end of the pipe or when none comes within the limit.
    bool receiveBytes(void* data, size_t size, std::chrono::milliseconds limit = kChildWaitLimit);
    template <class T>
    bool send(const T& value) {
        return sendBytes(&value, sizeof value);
    }
    template <class T = char>
    std::optional<T> receive(std::chrono::milliseconds limit = kChildWaitLimit) {
        T value{};
        if (!receiveBytes(&value, sizeof value, limit)) return std::nullopt;
        return value;
    }
    // The reader sees the end once every process closed its writing end.
    void closeWriting();
    void closeReading();

  private:
    int fds_[2] = {-1, -1};
};

// A child process that runs body and exits with its result (kChildThrew when it threw).
class Child {
  public:
    explicit Child(const std::function<int()>& body);
    // A child still running is killed and reaped.
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void kill(int signal);
    // The exit status, kChildSignaled + the signal when a signal ended the child. A child that
    // runs past the limit fails the test and is killed.
    int wait(std::chrono::milliseconds limit = kChildWaitLimit);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Child processes that start their work together: each waits for the parent's go, so that the
// work of several processes really overlaps.
class Children {
  public:
    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    void start(const std::function<int()>& body);
    // Lets every child go at once and answers their exit statuses in the order of start
    // (kChildNoGo when a child never got its go).
    std::vector<int> run(std::chrono::milliseconds limit = kChildWaitLimit);

  private:
    Pipe go_;
    std::vector<std::unique_ptr<Child>> children_;
};

}  // namespace kb::test
