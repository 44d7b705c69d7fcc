#pragma once
// ASKDIALOG, the modal question with two answers of the caller's wording and "Abbrechen":
// created with (owner, question, text of button 1, text of button 2, title); after SHOW the
// caller reads the result (1 a button was chosen, 2 Abbrechen, Esc or the close box) and CHOICE
// (1, 2, or 0). Without any button text it is a message with one "OK" in the middle, which
// cancels. DISPLAYDIALOG is such a message that closes itself after WAITTIME seconds, counting
// down on its button.

#include <memory>

#include "ui/framework/GeneralDialogWindow.h"

class QTimer;

namespace kb::ui {

// _ASKDIALOG: the form (template _ASKDIALOG, modal).
class AskDialogForm : public GeneralDialogWindow {
    KB_OBJECT(AskDialogForm)
  public:
    explicit AskDialogForm(gui::Window* owner);
    gui::Control* askTextControl() const { return control(100); }
    gui::Control* button1Control() const { return control(101); }
    gui::Control* button2Control() const { return control(102); }
    gui::Control* cancelControl() const { return control(103); }

  protected:
    void postInit() override;
};

class AskDialog : public AskDialogForm {
    KB_OBJECT(AskDialog)
  public:
    AskDialog(gui::Window* owner, const core::Value& question = {}, const core::Value& text1 = {},
              const core::Value& text2 = {}, const core::Value& title = {});
    explicit AskDialog(core::Args args);

    // A string only; anything else is ignored.
    void setAskText(const core::Value& text);
    void setButton1Text(const core::Value& text);
    void setButton2Text(const core::Value& text);
    // 1 and 2 name the answers, 3 "Abbrechen": that button gets the focus and Enter presses it.
    void setDefault(const core::Value& n);
    int defaultButtonNumber() const { return nDefault; }
    // Hides button 2 and moves button 1 and "Abbrechen" towards each other, so the two
    // remaining buttons stand centred.
    void hideButton2();
    void button1();
    void button2();
    void cancelButton() override;
    // F12: the default answer, when one is set; a default 3 ("Abbrechen") cancels.
    void okButton();
    int choice() const { return nChoice; }

  protected:
    void completeCreation() override;

  private:
    core::Value question_, text1_, text2_, title_;
    int nChoice = 0;
    int nDefault = 0;
};

class DisplayDialog : public AskDialog {
    KB_OBJECT(DisplayDialog)
  public:
    DisplayDialog(gui::Window* owner, const core::Value& message = {},
                  const core::Value& title = {}, const core::Value& seconds = {});
    explicit DisplayDialog(core::Args args);
    ~DisplayDialog() override;

    // Stores the seconds left and starts the repeating timer of one second.
    void setWaitTime(const core::Value& seconds);
    int waitTime() const { return nSeconds; }
    // One tick: ends the dialog with 1 when one second or less is left, else counts down on the
    // button ("OK   (n)").
    void timer();

  protected:
    void completeCreation() override;

  private:
    core::Value seconds_;
    int nSeconds = 0;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace kb::ui
