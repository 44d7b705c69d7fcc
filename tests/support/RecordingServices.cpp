/*
 * Answers message boxes from a queue of scripted replies and records them, with the wait-box
 * texts, for later checks. Boxes with only an OK button use up no reply, so a test queues replies
 * for questions alone, in the order asked.
 */
#include "support/RecordingServices.h"

#include <gtest/gtest.h>

namespace kb::test {

namespace {
class RecordingWaitBox : public core::WaitBox {
  public:
    explicit RecordingWaitBox(RecordingServices& owner) : owner_(owner) {}
    void setText(std::string_view text) override { owner_.waitTexts.emplace_back(text); }
    void setCaption(std::string_view) override {}
    bool canceled() const override { return false; }
    void close() override {}

  private:
    // The services object must outlive its wait boxes; the texts live there and remain after a box
    // is gone.
    RecordingServices& owner_;
};
}  // namespace

int RecordingServices::messageBox(const core::BoxRequest& request) {
    boxes.push_back(request);
    if (request.buttons == core::BoxButtons::Ok) return core::kReplyOk;
    if (script_.empty()) {
        // Marks the test as failed without stopping it; the escape reply lets the calling code go
        // on.
        ADD_FAILURE() << "unscripted question box: [" << request.caption << "] " << request.text;
        return request.escapeReply();
    }
    int reply = script_.front();
    script_.pop_front();
    // These two stand for keys, and the request at hand decides which reply they give.
    if (reply == kEnter) return request.enterReply();
    if (reply == kEscape) return request.escapeReply();
    return reply;
}

std::unique_ptr<core::WaitBox> RecordingServices::openWaitBox(const core::ObjectPtr&,
                                                              std::string_view caption,
                                                              std::string_view text) {
    waitTexts.emplace_back(text);
    return std::make_unique<RecordingWaitBox>(*this);
}

std::vector<std::string> RecordingServices::texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) out.push_back(b.text);
    return out;
}

ScopedRecordingServices::ScopedRecordingServices()
    : rec_(std::make_shared<RecordingServices>()), previous_(core::installServices(rec_)) {}

// Nested objects must end in reverse order, since each puts back the services it found.
ScopedRecordingServices::~ScopedRecordingServices() {
    core::installServices(previous_);
}

}  // namespace kb::test
