#pragma once
// SELECTDATE, the modal date picker: a month calendar, the date typed in DD/MM/YYYY, "Gehe zu",
// "Heute", "Übernehmen" and "Abbrechen". Created with (owner, calling control) or (owner, none,
// none, calling control or start date); "Übernehmen", a double click on a day or F12 write the
// calendar's date into the calling control and end with 1; "Abbrechen" or Esc end with 2 and
// leave DATEVALUE the start date.

#include <memory>
#include <string>

#include "platform/core/Date.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

class CalendarControl;

// Text read as a date in the program's format: blanks at both ends removed; anything that is no
// valid date gives the empty date.
core::Date readDateText(const std::string& text);

// _SELECTDATE: the form (template _SelectDate, modal).
class SelectDateForm : public GeneralDialogWindow {
    KB_OBJECT(SelectDateForm)
  public:
    explicit SelectDateForm(gui::Window* owner);
    CalendarControl* calendar() const;
    gui::Control* dateField() const { return control(101); }

  protected:
    void postInit() override;
};

class SelectDate : public SelectDateForm {
    KB_OBJECT(SelectDate)
  public:
    SelectDate(gui::Window* owner, const core::Value& second = {}, const core::Value& third = {},
               const core::Value& fourth = {});
    explicit SelectDate(core::Args args);

    core::Date dateValue() const { return dDate; }
    void applyButton();
    void dateSelected() { applyButton(); }
    void cancelButton() override { endDialog(2); }
    void dateChanged(const core::Value& date);
    void gotoButton();
    void todayButton();
    // The base's ending, then the calling control is forgotten.
    void endDialog(int result = 0) override;
    gui::Control* callingControl() const { return caller_.get(); }

  protected:
    void completeCreation() override;

  private:
    core::Value fourth_;
    std::shared_ptr<gui::Control> caller_;
    core::Date dDate;
    bool building_ = true;
};

}  // namespace kb::ui
