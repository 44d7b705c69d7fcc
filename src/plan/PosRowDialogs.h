#pragma once
// The dialogs that edit one row of a plan, on the record-bound dialog (QZDATADIALOG): the work
// section (POSARBDIALOG, template "_POSARBDIALOG"), the general hazard (POSALLGDIALOG) and the
// hazardous substance (POSGEFSTDIALOG). Each is created with its owner and the row server
// standing on the row; the fields are bound to the controls of their names.
//
// OK checks the entries against the row's fields first (an impossible date, a number too large
// for its field: one box, the focus in the field, the dialog open, nothing put), then puts the
// controls into the row and writes it under its record lock (the work-section and
// general-hazard servers renumber the plan's other rows when the position changed, the
// substance server stores the position as typed). A row another workstation holds gives 5178
// "Kann Satz nicht sperren!", the row is read again and the dialog stays open with what the
// user typed; so does a failed commit. The dialog ends with 1 only after a commit, with 2 on
// Cancel or Esc.
//
// The work section's machines are a text (MASCHINEN) or, with document management and no
// text when the dialog opens, the list of chosen machines (MASCHINENM) in the list view over
// the text's place. A confirmed machine choice is kept by the dialog until OK writes it with
// the other fields, so Cancel leaves the row's list as it was. "..." beside the hazards
// inserts a catalogue hazard's texts in front of or behind the hazards and measures.
//
// ARBABLVCHOICEDIALOG is the hazard choice: "Hinten anfügen" (OK) and "Vorne einfügen" (the
// modify button, a double click and Enter), which sets AMANFANG.

#include <memory>
#include <optional>
#include <string>

#include "browse/LvChoiceDialog.h"
#include "ui/framework/QzDataDialog.h"

namespace kb::data {
class BufferServer;
class Pos;
}  // namespace kb::data

namespace kb::plan {

class ArbAbLvChoiceDialog : public browse::LvChoiceDialog {
    KB_OBJECT(ArbAbLvChoiceDialog)
  public:
    // (owner, unused, multi)
    explicit ArbAbLvChoiceDialog(core::Args args);
    explicit ArbAbLvChoiceDialog(gui::Window* owner, const core::Value& multi = {});
    bool amAnfang() const { return amAnfang_; }

  protected:
    void completeCreation() override;
    void modifyItem(const browse::LvItemPtr& item) override;

  private:
    bool amAnfang_ = false;
};

// What the three row dialogs share: the row server and OK.
class PosRowDialog : public ui::QzDataDialog {
    KB_OBJECT(PosRowDialog)
  public:
    PosRowDialog(gui::Window* owner, const char* templateName,
                 std::shared_ptr<dbserver::BindableServer> rows);
    data::BufferServer* rows() const;
    // The entries checked as a bound window checks them before it saves: a refused one is
    // named in one box and keeps the focus, and OK writes nothing.
    bool performValidations();
    void okButton();

  protected:
    void postInit() override;
    // Called after SAVEDATA, before the row is written: what a dialog keeps outside its
    // controls goes into the row here.
    virtual void putHeldValues() {}
    // The form's caption (string id and default) and label texts by control id.
    struct Label {
        int id;
        int stringId;
        const char* text;
    };
    virtual std::vector<Label> labels() const = 0;
    virtual Label captionText() const = 0;

  private:
    core::Symbol form_;
};

class PosArbDialogForm : public PosRowDialog {
    KB_OBJECT(PosArbDialogForm)
  public:
    static constexpr int kMaschinen = 114, kMaschinenList = 115, kSearchMaschinen = 116,
                         kBeschr = 112, kGefahr = 120, kSchutzM = 123, kOk = 124;
    PosArbDialogForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> rows);

  protected:
    void postInit() override;
    std::vector<Label> labels() const override;
    Label captionText() const override { return {0, 1480, "Arbeitsabschnitt ändern"}; }
};

class PosArbDialog : public PosArbDialogForm {
    KB_OBJECT(PosArbDialog)
  public:
    // (owner, the POSARB server on the row)
    explicit PosArbDialog(core::Args args);
    PosArbDialog(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> rows);

    bool machineListMode() const { return lMaschinenListe_; }
    // The machine list the dialog shows: the confirmed choice, else the row's.
    std::string maschinenM() const;
    void fillMaschinen();
    void searchMaschinen();
    bool searchGefahren();
    // The plan server of the plan window that owns the dialog's owner page (null when none).
    data::Pos* planServer() const;

  protected:
    void completeCreation() override;
    void putHeldValues() override;

  private:
    bool lMaschinenListe_ = false;
    std::optional<std::string> chosenMaschinen_;
};

class PosAllgDialogForm : public PosRowDialog {
    KB_OBJECT(PosAllgDialogForm)
  public:
    PosAllgDialogForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> rows);

  protected:
    std::vector<Label> labels() const override;
    Label captionText() const override { return {0, 1491, "Allgemeine Gefahr ändern"}; }
};

class PosAllgDialog : public PosAllgDialogForm {
    KB_OBJECT(PosAllgDialog)
  public:
    explicit PosAllgDialog(core::Args args);
    using PosAllgDialogForm::PosAllgDialogForm;
};

class PosGefStDialogForm : public PosRowDialog {
    KB_OBJECT(PosGefStDialogForm)
  public:
    PosGefStDialogForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> rows);

  protected:
    std::vector<Label> labels() const override;
    Label captionText() const override { return {0, 1494, "Gefahrstoff ändern"}; }
};

class PosGefStDialog : public PosGefStDialogForm {
    KB_OBJECT(PosGefStDialog)
  public:
    explicit PosGefStDialog(core::Args args);
    using PosGefStDialogForm::PosGefStDialogForm;
};

}  // namespace kb::plan
