#pragma once
// PATHSETUPDIALOG, the modal dialog of the program's two folders: the data dictionary and the
// data tables. Created with (owner, INI object, required table files); each folder is tested
// before it is taken, OK writes both into the INI's [Directory] (keys "Dictionary" and
// "Database", each with a trailing separator) and asks the user to restart. When only the data
// folder fails, the user may have the missing tables created: the folders are written and the
// owner's CHECKDBF (when it has one) runs. Abbrechen and Esc change nothing. An INI that does
// not take the folders (read back after the write) gives an error box and the dialog stays
// open, without the restart message.
//
// File names are found whatever their case ("tables.dbf" counts as TABLES.DBF, "*.DBF" any
// case); the folder picker goes through the modal hook (kind "FOLDER").

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/IniFileSpec.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

// The folder with one trailing separator; an empty text stays empty.
std::string pathWithSeparator(const std::string& folder);

// _PATHSETUPDIALOG: the form (template _PATHSETUPDIALOG, modal).
class PathSetupDialogForm : public GeneralDialogWindow {
    KB_OBJECT(PathSetupDialogForm)
  public:
    explicit PathSetupDialogForm(gui::Window* owner);
    gui::Control* dictionaryControl() const { return control(101); }
    gui::Control* dictionaryDescControl() const { return control(102); }
    gui::Control* dataControl() const { return control(104); }
    gui::Control* dataDescControl() const { return control(105); }
    gui::Control* okControl() const { return control(106); }
    gui::Control* standardControl() const { return control(107); }
    gui::Control* cancelControl() const { return control(108); }

  protected:
    void postInit() override;
};

class PathSetupDialog : public PathSetupDialogForm {
    KB_OBJECT(PathSetupDialog)
  public:
    // No list of required files (std::nullopt): the data folder needs one "*.DBF".
    PathSetupDialog(gui::Window* owner, std::shared_ptr<files::IniFileSpec> ini,
                    std::optional<std::vector<std::string>> requiredFiles = std::nullopt);
    // By name: (owner, INI object, array of file names).
    explicit PathSetupDialog(core::Args args);

    void selectDictionaryPath();
    void selectDataPath();
    void standardButton();
    // Without a folder (not a string, or empty) the field's text is tested. The refusal shows
    // its reason in an error box.
    bool checkDictionary(const core::Value& folder = {});
    bool checkData(const core::Value& folder = {});
    // Writes both fields with their trailing separator; false when the INI did not take them.
    bool savePaths();
    void okButton();

  protected:
    void completeCreation() override;

  private:
    // savePaths, and on a failure an error box naming the INI file.
    bool savePathsOrSay();
    std::string fieldText(gui::Control* c) const;
    std::shared_ptr<files::IniFileSpec> ini_;
    std::optional<std::vector<std::string>> required_;
};

// The main window's entry point: the dialog over the INI with the required files, shown
// centred; answers the dialog's result (1 the folders were written, 2 cancelled).
int runPathSetupDialog(gui::Window* owner, std::shared_ptr<files::IniFileSpec> ini,
                       std::optional<std::vector<std::string>> requiredFiles);

}  // namespace kb::ui
