#pragma once
// DBCHOICEWINDOW: the record choice of DBCHOICEDIALOG as a modeless child window of the main
// window. Same grid, quick search, filter (through its button only: F3 is not bound), OK and
// Abbrechen; both end the window (ENDWINDOW), which keeps the end geometry and SELECTED and
// closes the table server at once (_CLEANUP). Nobody is told of the choice: whoever opened the
// window reads SELECTED after it closed.

#include <optional>

#include "browse/DbChoiceDialog.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::browse {

// _DBCHOICEWINDOW: the form (template _DBChoiceWindow, a child form).
class DbChoiceWindowForm : public ui::GeneralDataWindow {
    KB_OBJECT(DbChoiceWindowForm)
  public:
    DbChoiceWindowForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server = {});

  protected:
    void postInit() override;
};

class DbChoiceWindow : public DbChoiceWindowForm, public grid::GridOwner {
    KB_OBJECT(DbChoiceWindow)
  public:
    // {owner, server class symbol or open server, fields, order, seek value, order after,
    // lUseGrid}
    explicit DbChoiceWindow(core::Args args);
    DbChoiceWindow(gui::Window* owner, const DbChoiceArgs& a, const core::Value& useGrid = {});

    DbChoice& choice() { return choice_; }
    uint32_t selected() const { return choice_.selected(); }
    bool shown() const { return shown_; }

    void show(int showState = gui::SHOW_NORMAL) override;
    // SIZE assign: before the window was shown, laid out for a canvas 5 narrower, 25 lower.
    void assignSize(gui::Dimension d);
    void okButton();
    void cancelButton();
    bool endWindow(bool flag);
    void endWindow() override { endWindow(false); }
    void cleanupNow();
    core::Value filterButton() { return choice_.filterButton(); }
    bool cellDoubleClickRecord();
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;

    // GridOwner
    void cellDoubleClick(const grid::GridCellEvent& event) override;

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;

  private:
    gui::Window* requestedOwner_;
    DbChoiceArgs args_;
    core::Value useGrid_;
    DbChoice choice_;
    bool shown_ = false;
};

}  // namespace kb::browse
