#pragma once
// DYNDIALOG, the modal dialog laid out at run time from field descriptions (DynamicField): a
// label and a control per field, one below the other, and a row of buttons at the bottom. OK
// saves every control's value; after the end the caller reads them by number, symbol or name
// (GETVALUE). DYNDRUCKDIALOG offers "&OK", "Anzeigen" and "A&bbrechen" for a printout and
// answers VIEW: TRUE when "Anzeigen" ended it.
//
// The layout is a pure function (dynDialogLayout) of the fields' kinds and lengths, the label
// widths and the screen height, in the GUI layer's coordinates: pixels from the bottom-left
// corner of the canvas, y up. A field of type "B" takes one row more for its label and its
// control alike (and in the height), so the following rows stay in line. A second layout
// replaces the first one's labels, controls and buttons.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/framework/GeneralDialogWindow.h"
#include "ui/framework/StdEditWindow.h"

namespace kb::ui {

// How the layout places a field's control.
enum class DynControlKind {
    CheckBox,  // type "L" with no class or a check-box class
    Memo,      // type "M" with no class or a multi-line edit class
    Combo,     // a combo-box class
    Other,     // another class that is no single-line edit
    Line,      // a one-line edit
};

struct DynFieldGeometry {
    DynControlKind kind = DynControlKind::Line;
    std::string type = "C";
    uint32_t length = 20;
    gui::Dimension label;  // the caption's text size in the dialog font
};

struct DynRect {
    gui::Point origin;
    gui::Dimension size;
    friend bool operator==(const DynRect&, const DynRect&) = default;
};

struct DynLayout {
    int height = 0;  // H
    int width = 0;   // D
    int labelWidth = 0;
    int controlWidth = 0;
    std::vector<DynRect> labels;
    std::vector<DynRect> controls;
    std::vector<DynRect> buttons;
};

DynLayout dynDialogLayout(const std::vector<DynFieldGeometry>& fields, int screenHeight,
                          int buttonCount);

class DynDialog : public GeneralDialogWindow {
    KB_OBJECT(DynDialog)
  public:
    explicit DynDialog(gui::Window* owner = nullptr, const core::Value& extra = {});
    explicit DynDialog(core::Args args);

    struct Button {
        core::Symbol method;
        std::string caption;
        std::string description;
    };

    DynamicFieldPtr addField(core::Args args);
    const Button& addButton(const core::Symbol& method, const std::string& caption,
                            const std::string& description);
    void setup();
    void show(int showState = gui::SHOW_NORMAL) override;
    int numFields() const { return static_cast<int>(aFields.size()); }
    // By number, symbol or name; none after the error box when nothing matches.
    DynamicFieldPtr getField(const core::Value& which);
    // None on a missing field and before the first layout.
    gui::Control* getControl(const core::Value& which);
    core::Value getValue(const core::Value& which);
    core::Value setValue(const core::Value& which, const core::Value& value);
    bool saveData();
    void okButton();
    void cancelButton() override;
    void endDialog(int result = 0) override;

    bool laidOut() const { return lLaidOut; }
    bool ended() const { return lEnded; }
    const std::vector<DynamicFieldPtr>& fields() const { return aFields; }
    const std::vector<Button>& buttons() const { return aButtons; }
    const DynLayout& layout() const { return layout_; }
    gui::Control* label(int i) const;
    gui::Control* button(int i) const;

  private:
    void clearLayout();
    std::shared_ptr<gui::Control> make(const core::Symbol& cls, const core::Symbol& standIn, int id,
                                       uint32_t style);
    std::vector<DynamicFieldPtr> aFields;
    std::vector<Button> aButtons;
    std::vector<std::pair<core::Symbol, core::Value>> aSaved;
    bool lLaidOut = false;
    bool lEnded = false;
    DynLayout layout_;
    std::vector<std::shared_ptr<gui::Control>> labels_, buttonControls_;
};

class DynDruckDialog : public DynDialog {
    KB_OBJECT(DynDruckDialog)
  public:
    explicit DynDruckDialog(gui::Window* owner = nullptr, const core::Value& extra = {});
    explicit DynDruckDialog(core::Args args);
    void viewButton();
    bool view() const { return lView; }

  private:
    bool lView = false;
};

}  // namespace kb::ui
