/*
 * Holds the one Services object the program talks to and supplies a default that works without a
 * window. The holder creates that default on first use; services() hands out what it contains, and
 * installServices swaps it. The default answers a message box from the request alone, through
 * enterReply. The retry loop asks services() again on every round, so a swap made while it waits
 * takes effect at once.
 */
#include "platform/core/Services.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kb::core {

int BoxRequest::enterReply() const {
    switch (buttons) {
        case BoxButtons::Ok:
            return kReplyOk;
        case BoxButtons::YesNo:
            // Any defaultButton other than 2 counts as the first button, so 0 or 3 gives Yes here.
            return defaultButton == 2 ? kReplyNo : kReplyYes;
        case BoxButtons::RetryCancel:
            return defaultButton == 2 ? kReplyCancel : kReplyRetry;
        case BoxButtons::YesNoCancel:
            return defaultButton == 3 ? kReplyCancel : defaultButton == 2 ? kReplyNo : kReplyYes;
    }
    return kReplyOk;
}

int BoxRequest::escapeReply() const {
    switch (buttons) {
        case BoxButtons::Ok:
            return kReplyOk;
        case BoxButtons::YesNo:
            return kReplyNo;
        case BoxButtons::RetryCancel:
        case BoxButtons::YesNoCancel:
            return kReplyCancel;
    }
    return kReplyCancel;
}

void Services::debugOutput(std::string_view line) {
    // The precision argument is needed because a string_view need not end in a zero byte.
    if (std::getenv("KB_DEBUG_OUTPUT"))
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

namespace {
class NullWaitBox : public WaitBox {
  public:
    void setText(std::string_view) override {}
    void setCaption(std::string_view) override {}
    bool canceled() const override { return false; }
    void close() override {}
};

std::shared_ptr<Services>& current() {
    static std::shared_ptr<Services> s = std::make_shared<HeadlessServices>();
    return s;
}
}  // namespace

int HeadlessServices::messageBox(const BoxRequest& r) {
    std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
    return r.enterReply();
}

std::unique_ptr<WaitBox> HeadlessServices::openWaitBox(const ObjectPtr&, std::string_view,
                                                       std::string_view) {
    return std::make_unique<NullWaitBox>();
}

Services& services() {
    return *current();
}

// The old pointer is copied before the slot is overwritten, so the previous object lives on with
// the caller, who can pass it back later. A reference taken earlier from services() does not keep
// it alive.
std::shared_ptr<Services> installServices(std::shared_ptr<Services> s) {
    auto old = current();
    current() = s ? std::move(s) : std::make_shared<HeadlessServices>();
    return old;
}

bool retryResponsive(std::chrono::milliseconds timeout, std::chrono::milliseconds pause,
                     const std::function<bool()>& attempt, const std::function<bool()>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The try comes before the deadline test, so a zero timeout still gives one try.
        if (attempt()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (stop && stop())) return false;
        services().processEvents();
        // The pause is cut to the time left: with 250 ms, a pause of 100 ms and instant tries, the
        // sleeps are 100, 100 and 50.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    }
}

}  // namespace kb::core
