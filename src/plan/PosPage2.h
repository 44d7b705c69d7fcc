#pragma once
// The roles page of the plan window: who holds the seven safety roles on the site and who is
// the safety coordinator. Its controls are bound by name to the fields of the plan window's
// POS server, so what is typed or chosen here goes into the plan's record buffer and is
// written by the plan window's OK.
//
// A person is typed in or chosen from the person register (the number field's look-up or F5:
// the persons of the plan's contractor and those of no firm, by name and phone); the choice,
// and a typed number of such a person when the field is left, copies the person's values and
// number into the role. While a role holds a person number its name and phone fields are
// locked: the rule is applied when the page opens and whenever a number field loses the
// focus, never by the choice itself.

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/GeneralDataWindow.h"

namespace kb::data {
class BufferServer;
}

namespace kb::plan {

// _POSPAGE2: the controls of the template "_POSPage2" with their captions.
class PosPage2Form : public ui::GeneralDataWindow {
    KB_OBJECT(PosPage2Form)
  public:
    PosPage2Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server);

  protected:
    void completeCreation() override;
};

class PosPage2 : public PosPage2Form {
    KB_OBJECT(PosPage2)
  public:
    // (owner, id, server, extra): the page works on its owner's server, whatever it is given.
    explicit PosPage2(core::Args args);
    explicit PosPage2(gui::Window* owner);

    // A role: its symbol (the name field's name, SICHKOORD for the coordinator), its number
    // field and the fields the number locks.
    struct Role {
        const char* symbol;
        const char* number;
        std::vector<const char*> locked;
    };
    static const std::vector<Role>& roles();

    // Esc leaves the page open.
    void cancelButton() {}
    void searchPerson(const core::Symbol& role);
    // Enables the controls when the number control holds 0, else disables them.
    void checkEnabled(gui::Control* number, const std::vector<gui::Control*>& controls);

  protected:
    void completeCreation() override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;

  private:
    void applyLockRule(const Role& role);
    // The person of the typed number, when the choice would offer it, into the role; else a
    // message and the focus back on the number.
    void takeTypedPerson(gui::Control& number, const core::Symbol& role);
    void takePerson(data::BufferServer& pos, data::BufferServer& personen,
                    const core::Symbol& role);
    gui::Window* planWindow() const { return owner(); }
};

}  // namespace kb::plan
