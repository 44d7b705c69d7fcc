/*
 * Lets the user pick a stored hazard and puts its two texts into the language pages of a work
 * section. The search fills a choice dialog from the hazard table and uses the record number
 * behind the chosen item to go back to that record. From there the texts travel to a page as a
 * GEFAHRSELECT message, and the page's handler puts them into its controls and the record buffer.
 * Sender and receiver both take the language from the page's place among the member's pages, so
 * that order and kLanguages must agree.
 */
#include "catalogues/ArbAbHazards.h"

#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityEdit.h"
#include "data/CatalogueTables.h"
#include "data/WorkSectionHazards.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/GuiTypes.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kZuordnung("ZUORDNUNG"), kBeschr("BESCHR"), kGefahrSelect("GEFAHRSELECT");
// The letters of the three language pages, in tab order.
constexpr const char* kLanguages[] = {"D", "I", "E"};

// The page's position among the member's language pages (-1 for any other window).
int languageIndex(const gui::Window* page) {
    if (!page) return -1;
    const auto& pages = arbAbMember().pages;
    // The bound 3 is the length of kLanguages, so a result other than -1 is a valid index into it:
    // ARBABPAGE2 gives 1 and with it the letter I.
    for (size_t i = 0; i < pages.size() && i < 3; ++i)
        if (page->className() == pages[i].page) return static_cast<int>(i);
    return -1;
}

// The two texts of the hazard on which gefahr stands, in that language, into the page.
void insertInto(gui::Window* page, data::Gefahr& gefahr, const char* lang, bool front) {
    // A missing page or a window without a GEFAHRSELECT method is passed over silently.
    if (!page || !page->respondsTo(kGefahrSelect)) return;
    page->send(kGefahrSelect, {Value(gefahr.arbAbBeschr(Value(lang))),
                               Value(gefahr.arbAbSchutzM(Value(lang))), Value(front)});
}

}  // namespace

void fillHazardChoice(browse::LvChoiceDialog& choice, const std::vector<data::HazardEntry>& entries,
                      int width) {
    choice.addCol(kZuordnung, core::resString(1261, "Zuordnung"));
    choice.addCol(kBeschr, core::resString(1071, "Beschreibung"));
    choice.setDialogSize({width, 400});
    for (const data::HazardEntry& e : entries) {
        auto item = std::make_shared<gui::ListViewItem>();
        // The short text without the blanks that pad the field, so that AUTOSIZE leaves the
        // description its room.
        item->setText(kZuordnung, core::rTrim(e.zuordnung));
        // This number is what arbAbSearchGefahr reads from the chosen item to find the record
        // again; the visible short text is not used for that.
        item->setValue(kZuordnung, Value(static_cast<double>(e.recNo)));
        item->setText(kBeschr, e.beschr);
        choice.addItem(item);
    }
    choice.autoSize();
}

bool arbAbSearchGefahr(EntityEdit& w) {
    auto gefahr = data::openTable<data::Gefahr>(true);
    // Closes the table on every way out of the function. It has to stay open while the dialog is
    // shown, because the full texts are read only after the choice.
    struct Closer {
        data::Gefahr& s;
        ~Closer() { s.close(); }
    } closer{*gefahr};
    std::shared_ptr<browse::LvChoiceDialog> choice;
    {
        // The block ends the wait pointer before the dialog is shown and waits for the user.
        WaitPointer wait(w);
        std::vector<data::HazardEntry> entries;
        if (gefahr->used())
            entries = data::workSectionHazards(*gefahr, w.controlText(Symbol("FIRMKAT")),
                                               core::allTrim(appstate::appState().cLanguage));
        if (entries.empty()) {
            core::errBox(Value(w.shared_from_this()),
                         Value(core::resString(1635, "Keine Gefahren vorhanden!")));
            return false;
        }
        const Value args[] = {Value(w.shared_from_this()), Value(), Value(false)};
        choice = std::dynamic_pointer_cast<browse::LvChoiceDialog>(
            core::ClassRegistry::instance().create(Symbol("ARBABLVCHOICEDIALOG"),
                                                   core::Args(args)));
        if (!choice) return false;
        // A window without an owner is measured by its own canvas.
        const gui::Window* canvas = w.owner() ? w.owner() : &w;
        fillHazardChoice(*choice, entries, canvas->canvasArea().extent.width);
    }
    choice->show(gui::SHOW_CENTERED);
    const browse::LvItemPtr chosen = choice->selectedItem();
    // Any result other than 1, or no selected item, ends the search with the pages unchanged.
    if (choice->result() != 1 || !chosen) return false;
    const Value rec = chosen->getValue(kZuordnung);
    // An answer that is not a logical true puts the new text behind the old one.
    const Value amAnfang = choice->send(Symbol("AMANFANG"));
    const bool front = amAnfang.isLogical() && amAnfang.asLogical();
    const bool all = core::yesNoBox(
        w.shared_from_this(), core::resString(1362, "Einfügen von allgemeinen Gefahren"),
        core::resString(1363, "Soll die Gefahr in allen Sprachen eingefügt werden?"));
    gui::Window* current = w.tabControl() ? w.tabControl()->currentPage() : nullptr;
    const int currentIndex = languageIndex(current);
    if (!rec.isNumber() || !gefahr->goTo(static_cast<uint32_t>(rec.asNumber())) || gefahr->eof())
        return true;
    WaitPointer wait(w);
    if (all) {
        const auto& pages = w.member().pages;
        for (size_t i = 0; i < pages.size() && i < 3; ++i)
            insertInto(w.getTabPage(pages[i].page), *gefahr, kLanguages[i], front);
    } else if (currentIndex >= 0) {
        insertInto(current, *gefahr, kLanguages[currentIndex], front);
    }
    return true;
}

void arbAbGefahrSelect(EntityPage& page, const std::string& h, const std::string& m, bool front) {
    const int index = languageIndex(&page);
    if (index < 0) return;
    const std::string lang = kLanguages[index];
    gui::Control* hazards = page.control(Symbol("GEFAHR" + lang));
    // One loop serves both fields: the hazard control gets h, the measure control gets m. A
    // control missing from the page is skipped and the other is still filled.
    for (gui::Control* c : {page.control(Symbol("SCHUTZM" + lang)), hazards}) {
        if (!c) continue;
        const std::string& added = c == hazards ? h : m;
        c->setTextValue(data::insertHazardText(c->textValue(), added, front));
        // Into the record buffer now: the page's other edits go there on leaving a field.
        if (page.server() && !c->fieldSym().empty())
            page.server()->fieldPut(Value(c->fieldSym()), c->value());
        // The buffer already holds the new text, so the control need not count as edited any more.
        c->setModified(false);
    }
    if (index == 0 && hazards) hazards->setFocus();
}

void arbAbHazardKeys(EntityPage& page) {
    const int index = languageIndex(&page);
    if (index < 0) return;
    // The key handler keeps a reference to the page, which is acceptable because it hangs on one
    // of the page's own controls. It goes through the owner, since SEARCHGEFAHR is a method of the
    // edit window; an owner without it ignores the key.
    if (gui::Control* c = page.control(Symbol(std::string("GEFAHR") + kLanguages[index])))
        c->setKey(gui::VK_F5, gui::KeyBinding{{}, [&page](gui::Control*) {
                                                  gui::Window* edit = page.owner();
                                                  if (edit) edit->sendIfDefined("SEARCHGEFAHR");
                                              }});
}

}  // namespace kb::catalogues
