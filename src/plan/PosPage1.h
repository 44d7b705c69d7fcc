#pragma once
// The site-data page of the plan window (POSPAGE1, from the template "_POSPage1"): contractor,
// dates, language, working hours, the owner (Bauherr), the commissioning party (Auftraggeber),
// the site with its work description and the plan's four firm categories. It has no server of
// its own: its controls are bound to the plan window's POS server, so an edit goes into the
// plan's record buffer, which only the plan window's OK writes. The one exception is a change
// of contractor, which deletes the plan's persons at once (they are workers of the contractor).
//
// The look-ups fill the head data from the master tables (FIRMA, KUNDEN, BAUSTELL) and the
// import button from an administration program's table (PosInterface.h). Every table an
// operation opens is opened shared and read-only (POSPERS read-write) and closed before the
// operation returns.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/BufferServer.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::plan {

class PosEdit;

// The form: the controls of "_POSPage1" with the captions of the string table.
class PosPage1Form : public ui::ResizeDataWindow {
    KB_OBJECT(PosPage1Form)
  public:
    PosPage1Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server);

  protected:
    void completeCreation() override;
};

class PosPage1 : public PosPage1Form {
    KB_OBJECT(PosPage1)
  public:
    // (owner, id, server, extra), as the tab control creates its pages; only the owner counts.
    explicit PosPage1(core::Args args);
    explicit PosPage1(gui::Window* owner);

    // The checks before a save, in order; false after the message, with the focus on the
    // control that failed.
    bool performValidations() override;
    // Esc does not close the page.
    void cancelButton() {}
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    // The work description replaced by the text chosen in the plan window's list.
    void bBeschrSelect(const core::Value& text);
    // "Daten Bauherr übernehmen" for the commissioning party and for the site.
    void aufgeberButton();
    void baustelleButton();

    // The contractor: the list (F5, "..."), the take-over, the typed number.
    void searchFirma();
    bool selectFirma(const core::Value& firma, const core::Value& force = {});
    void setFirmenNr();
    // Owner, commissioning party and site from the client table and the site register.
    void bauherrSuchenButton();
    void aufgeberSuchenButton();
    void kundenSuchen(const core::Symbol& block);
    void baustelleSuchenButton();
    // "aus Verwaltungs-Software": the import configured in "POSinterface.ini".
    void ausVerwaltungButton();

    // The contractor number taken last.
    double nFirmenNr() const { return nFirmenNr_; }

    // The buffer's notifications; none reach a page whose widgets have gone with the plan
    // window while the page object is still held. A contractor number that reaches the buffer
    // from elsewhere (the copy window puts the source plan's values in after the page opened)
    // becomes the number taken last.
    bool notify(int kind, const core::Value& description) override;

  protected:
    void completeCreation() override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;
    bool writeControl(gui::Control& c) override;

  private:
    PosEdit* planWindow() const;
    std::shared_ptr<data::BufferServer> plan() const;
    core::ObjectPtr planWindowPtr() const;
    // A control's value; a field control's value goes into the plan's buffer (and the control
    // shows it through the buffer's notification), any other control just shows it.
    void put(const char* name, const core::Value& v);
    core::Value get(const char* name) const;
    std::string text(const char* name) const;
    bool isEmpty(const char* name) const;
    // Refuses with an error box owned by the page, the delayed focus on the control.
    bool refuse(const char* name, const std::string& message);
    // The tax-number rule for one number; false when the validation ends there.
    bool checkTaxNumber(const char* name, const std::string& question);
    void fillClient(data::BufferServer& kunden, bool owner);
    void copyOwnerData(bool toClient);
    void deletePlanPersons();
    void initCategories();

    double nFirmenNr_ = 0;
    // Writes of the page itself (its controls, its take-overs) are under way.
    int writing_ = 0;
};

// The array choice (CHOICEDIALOG, single, nothing preselected) of {text, record number} pairs,
// sorted by text; the chosen pair's record number, none when the dialog was not closed with OK.
std::optional<uint32_t> chooseRecord(gui::Window* owner,
                                     std::vector<std::pair<std::string, uint32_t>> pairs,
                                     const std::string& caption = {},
                                     std::optional<gui::Dimension> size = std::nullopt);

// Registers POSPAGE1 for creation by name.
void registerSiteDataPage();

}  // namespace kb::plan
