#pragma once
// No test may wait on a modal window. The test programs with a GUI (kb_test_gui_main) install a
// modal hook that fails every modal window a test did not expect and answers it with 0, and
// fail any modal window that is shown past the hook (it is rejected at once). A test answers the
// windows it expects with a ScopedModalHook.

#include "platform/gui/ModalHook.h"

namespace kb::test {

// Fails the current test for a modal window it did not expect; answers 0.
int failUnexpectedModal(gui::ModalRequest& request);
// Makes failUnexpectedModal the modal hook (the default of the test programs).
void installFailingModalHook();

// Replaces the hook for a scope; the handler answers each modal window.
class ScopedModalHook {
  public:
    explicit ScopedModalHook(gui::ModalHook handler);
    ~ScopedModalHook();
    ScopedModalHook(const ScopedModalHook&) = delete;
    ScopedModalHook& operator=(const ScopedModalHook&) = delete;
    int calls = 0;

  private:
    gui::ModalHook previous_;
};

// Watches the application for modal windows that are shown outside the modal hook (a toolkit
// dialog run directly); each fails the current test and is closed again.
void installModalWindowGuard();

}  // namespace kb::test
