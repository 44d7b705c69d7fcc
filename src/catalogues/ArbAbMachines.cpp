// The machine list of a work section's language pages.
#include "catalogues/ArbAbMachines.h"

#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "browse/MachineChoice.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/MachineLists.h"
#include "data/PlanSectionFill.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kMaschinen("MASCHINEN");

// The page's machine text (MASCHINEND, MASCHINENI, MASCHINENE), empty for another page.
std::string machineTextField(const EntityPage& page) {
    const std::string& name = page.pageMember().page.name();
    if (name == "ARBABPAGE1") return "MASCHINEND";
    if (name == "ARBABPAGE2") return "MASCHINENI";
    if (name == "ARBABPAGE3") return "MASCHINENE";
    return {};
}

// Without a server, or when the field holds no text, the result is empty, the same as for a blank
// field.
std::string recordText(EntityPage& page, const Symbol& field) {
    const Value v = page.server() ? page.server()->fieldGet(Value(field)) : Value();
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

ui::EnhListView* machineList(EntityPage& page) {
    return dynamic_cast<ui::EnhListView*>(page.control(kMaschinen));
}

}  // namespace

// Decides from the record's text at set-up whether the page works with the list or with free text.
// A page without its machine text control is left as it is.
void setUpArbAbMachines(EntityPage& page) {
    const std::string field = machineTextField(page);
    gui::Control* text = field.empty() ? nullptr : page.control(Symbol(field));
    if (!text) return;
    const bool documents = appstate::appState().lMitDokumentVerwaltung;
    if (field != "MASCHINEND") {
        // Where page 1 would show the list, the other languages have no text to add to.
        if (data::machineListForm(documents, recordText(page, Symbol(field)))) text->disable();
        return;
    }
    ui::EnhListView* lv = machineList(page);
    if (lv) {
        // The list shows the record's numbers but is no edit of the field of its name.
        lv->linkField({});
        lv->setXlvStyle(ui::kLvsGridLines, true);
        lv->setXlvStyle(ui::kLvsFullRowSelect, true);
    }
    if (lv && data::machineListForm(documents, recordText(page, Symbol(field)))) {
        // The list takes over the size and place of the text before the text is hidden. The
        // columns must exist before fillArbAbMaschinen adds the rows.
        lv->setSize(text->size());
        lv->setOrigin(text->origin());
        text->hide();
        browse::addMachineColumns(*lv);
        fillArbAbMaschinen(page);
        return;
    }
    // The free-text form: list and button go, and the text is widened to the width of the
    // description while it keeps its own height.
    if (lv) lv->hide();
    if (gui::Control* search = page.control(Symbol("SEARCHMASCHINEN"))) search->hide();
    if (gui::Control* beschr = page.control(Symbol("BESCHRD")))
        text->setSize({beschr->size().width, text->size().height});
}

void fillArbAbMaschinen(EntityPage& page) {
    ui::EnhListView* lv = machineList(page);
    if (!lv) return;
    // Emptied first, so that a refill does not double the rows and the list stays empty when the
    // machines cannot be read.
    lv->deleteAll();
    const auto machines =
        data::listedMachines(recordText(page, kMaschinen), languageField("BESCHR"));
    if (machines) browse::showMachines(*lv, *machines);
}

std::shared_ptr<browse::LvChoiceDialog> arbAbMachineChoice(gui::Window& owner,
                                                           const std::string& category,
                                                           const std::string& list) {
    // The caller passes the category and the current numbers as text, so this function needs no
    // page or record and leaves showing the dialog to the caller.
    const auto offer = data::machineOffer(category, list, languageField(""));
    if (!offer) return nullptr;
    return browse::machineChoice(&owner, *offer);
}

bool searchArbAbMaschinen(EntityPage& page) {
    dbserver::BindableServer* server = page.server();
    if (!server) return false;
    std::shared_ptr<browse::LvChoiceDialog> choice;
    {
        // The wait pointer covers only the building of the choice and is gone before the dialog is
        // shown.
        WaitPointer wait(page);
        choice = arbAbMachineChoice(page, recordText(page, Symbol("FIRMKAT")),
                                    recordText(page, kMaschinen));
    }
    if (!choice) return false;
    choice->show(gui::SHOW_CENTERED);
    if (choice->result() != 1) return false;
    // Nothing is written unless the choice was confirmed. The ticked numbers replace the whole old
    // list, so confirming with no ticks removes the old machines. The buffer must be written
    // before the refill, because fillArbAbMaschinen reads the numbers from there and not from the
    // dialog.
    server->fieldPut(Value(kMaschinen), Value(data::machineList(browse::tickedMachines(*choice))));
    fillArbAbMaschinen(page);
    return true;
}

}  // namespace kb::catalogues
