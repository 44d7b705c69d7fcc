#pragma once
// WAITBOX, the modeless box of every long operation: the caption "Bitte warten...", one centred
// line of text that the operation rewrites per step, and "Abbrechen", disabled until the
// operation declares itself cancellable. Every text change lets the pending window events run
// once, so the box repaints and a click on "Abbrechen" arrives although the operation never
// returns to the event loop. The box shows itself at creation, with the wait pointer.
//
// Created with (owner, text) or (owner, language symbol, text); the symbol has no effect.

#include <string>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

// _WAITBOX: the form (template _WAITBOX, modeless).
class WaitBoxForm : public GeneralDialogWindow {
    KB_OBJECT(WaitBoxForm)
  public:
    explicit WaitBoxForm(gui::Window* owner);
    gui::Control* textControl() const { return control(100); }
    gui::Control* cancelControl() const { return control(101); }

  protected:
    void postInit() override;
};

class WaitBox : public WaitBoxForm {
    KB_OBJECT(WaitBox)
  public:
    WaitBox(gui::Window* owner, const core::Value& second = {}, const core::Value& third = {});
    // By name: (owner, text) or (owner, language symbol, text).
    explicit WaitBox(core::Args args);

    std::string waitBoxText() const;
    // A text goes into the line; then the pending events run (any other value only runs them).
    void setWaitBoxText(const core::Value& text);
    // As the text, then TRUE unless the box was cancelled.
    bool nextStep(const core::Value& text);
    // TRUE when missing or not a logical.
    void enableCancel(const core::Value& on = {});
    bool canceled() const { return lCanceled; }
    // A logical is the flag (FALSE enables the button again); anything else changes nothing.
    bool setCanceled(const core::Value& v);
    // "Abbrechen": the flag is set and the button disabled, so that one click is all.
    void cancelButton() override;

  protected:
    void completeCreation() override;
    // Esc is "Abbrechen" while the button is enabled; otherwise nothing.
    void escape() override;

  private:
    core::Value text_;
    bool lCanceled = false;
};

}  // namespace kb::ui
