#pragma once
// Services for tests: every box is recorded; questions take their answers from a script, and a
// question that the test did not script fails the test (so no test can hang on a dialog).

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Services.h"

namespace kb::test {

class RecordingServices : public core::Services {
  public:
    std::vector<core::BoxRequest> boxes;
    std::vector<std::string> debugLines;
    std::vector<std::string> waitTexts;
    int beeps = 0;
    std::vector<int> beepKinds;  // the sound of each beep, in order (-1 the simple beep)
    int processEventsCalls = 0;
    core::ObjectPtr active;
    // A window of the program is on screen without the focus (the active one counts anyway).
    bool windowShown = false;

    // Queues the reply for the next box that has more than one button.
    void answer(int reply) { script_.push_back(reply); }
    // Queues the reply that pressing Enter gives for the next question.
    void answerEnter() { script_.push_back(kEnter); }
    void answerEscape() { script_.push_back(kEscape); }
    size_t unansweredScript() const { return script_.size(); }

    int messageBox(const core::BoxRequest& request) override;
    bool beep(int sound) override {
        ++beeps;
        beepKinds.push_back(sound);
        return true;
    }
    core::ObjectPtr activeWindow() override { return active; }
    bool hasVisibleWindow() override { return windowShown || active != nullptr; }
    void processEvents() override { ++processEventsCalls; }
    std::unique_ptr<core::WaitBox> openWaitBox(const core::ObjectPtr& owner,
                                               std::string_view caption,
                                               std::string_view text) override;
    void debugOutput(std::string_view line) override { debugLines.emplace_back(line); }

    // The texts of all boxes shown so far.
    std::vector<std::string> texts() const;

  private:
    static constexpr int kEnter = -100;
    static constexpr int kEscape = -101;
    std::deque<int> script_;
};

// Installs a RecordingServices for the lifetime of the scope and puts back the previous one.
class ScopedRecordingServices {
  public:
    ScopedRecordingServices();
    ~ScopedRecordingServices();
    RecordingServices& operator*() { return *rec_; }
    RecordingServices* operator->() { return rec_.get(); }

  private:
    std::shared_ptr<RecordingServices> rec_;
    std::shared_ptr<core::Services> previous_;
};

}  // namespace kb::test
