// The work-section catalogue: per firm category, sections in position order (multiples of 100
// for the shipped rows, the numbers between for the user's own), each with its texts in three
// languages on three pages; numbered from the counter ARBABNR, with linked documents.
#include <cmath>

#include "appstate/EnhancedAppState.h"
#include "catalogues/ArbAbHazards.h"
#include "catalogues/ArbAbMachines.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kPosNr("POSNR");
const Symbol kFirmKat("FIRMKAT");

// A language page: its tab and the fixed texts of its form (page 1 has two controls more, the
// machine button and list, so its remarks and the texts below are two ids higher).
PageMember arbAbPage(int n, ResText tab) {
    const int shift = n == 1 ? 2 : 0;
    return PageMember{Symbol("ARBABPAGE" + std::to_string(n)),
                      tab,
                      {{100, {1175, "Name des Arbeitsabschnittes"}},
                       {102, {1071, "Beschreibung"}},
                       {104, {1166, "Maschinen"}},
                       {106 + shift, {1069, "Bemerkung"}},
                       {108 + shift, {1141, "Gefährdung"}},
                       {111 + shift, {1206, "Schutzmassnahme"}}},
                      {}};
}

// Numbers pass through, and text is trimmed and read up to the first character that does not
// belong to a number. An empty text, letters or a value of another type give 0, which
// arbAbPositionRules refuses as a position.
double numberOf(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isString()) return std::atof(core::allTrim(v.asString()).c_str());
    return 0;
}

// The position typed in the window (a whole number).
int64_t typedPosition(EntityEdit& w) {
    // A missing control counts as an empty value and so as position 0. Fractions are rounded to
    // the nearest whole number, half away from zero: 149.6 becomes 150, which the rules below then
    // treat as a number between the hundreds.
    gui::Control* c = w.control(kPosNr);
    return static_cast<int64_t>(std::llround(numberOf(c ? c->value() : Value())));
}

// A missing control or a value that is not logical counts as not ticked.
bool systemTicked(EntityEdit& w) {
    gui::Control* c = w.control(Symbol("SYSTEM"));
    const Value v = c ? c->value() : Value();
    return v.isLogical() && v.asLogical();
}

}  // namespace

// Which positions are allowed depends on the version. The system version refuses a ticked row off
// the hundreds, such as 150. The other version refuses an unticked row on a hundred, such as 300,
// but lets a ticked row keep whatever position it has, except 0.
bool arbAbPositionRules(EntityEdit& w) {
    const int64_t n = typedPosition(w);
    // 0 counts as a hundred too, so an unticked row with an empty position outside the system
    // version gets the message about the last two digits and not the one for an empty field.
    const bool hundred = n % 100 == 0;
    const bool ticked = systemTicked(w);
    if (appstate::isSystemVersion()) {
        if (!hundred && ticked)
            return w.refuse(1191, "Position darf nur im 100-Schritt eingegeben werden!", kPosNr);
    } else if (hundred && !ticked) {
        // The message names a position that would be accepted: for 300 the %1 becomes 301. The
        // text comes from the string table and may lack the %1, and replacing at npos would throw,
        // hence the test.
        std::string text = core::resString(
            1193, "Position muss eine Zahl in den letzten 2 Stellen enthalten! z.B %1");
        const std::string example = std::to_string(n + 1);
        if (const size_t at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, example);
        // The number is filled in at run time, so the box and the focus are handled here instead
        // of through refuse, which is given a resource id with a fixed text.
        core::errBox(Value(w.shared_from_this()), Value(text));
        if (gui::Control* c = w.control(kPosNr)) w.setFocusDelayed(c);
        return false;
    }
    // Reached with 0 in the system version or for a ticked row, because 0 passes the tests for
    // hundreds there.
    if (n == 0) return w.refuse(1080, "Das Feld muss eingegeben werden!", kPosNr);
    return true;
}

// Looks for another section of the same firm category at the typed position. True means that there
// is no conflict or that the user answered Yes to the question; No gives false.
bool arbAbTakenPosition(EntityEdit& w) {
    data::BufferServer* server = w.buffer();
    // A stored row whose position has not changed would find itself under its own key, so only new
    // rows and changed positions are looked up.
    if (!server || (!server->appendPending() && !server->isFieldChanged(Value(kPosNr))))
        return true;
    auto rows = data::openTable<data::ArbAb>(false);
    // When the table or its order cannot be opened, the position counts as free and no question is
    // asked.
    if (!rows->used()) return true;
    bool taken = false;
    if (rows->setOrder(Value("ArbAb"))) {
        const std::string typed = core::allTrim(w.controlText(kFirmKat));
        // The key must be built like the index entries: the category filled up to the width of its
        // field, then the position as text of width 6. Without the padding the digits would stand
        // in the wrong columns and the seek would miss.
        const std::string key = data::paddedToField(*rows, "FIRMKAT", w.controlText(kFirmKat)) +
                                data::keyText(static_cast<double>(typedPosition(w)), 6);
        if (rows->seek(Value(key))) {
            // The row found is compared with the typed category once more, both without their
            // padding blanks, so a hit in another category does not count.
            const Value found = rows->fieldGet(Value(kFirmKat));
            taken = found.isString() && core::allTrim(found.asString()) == typed;
        }
    }
    // Closed before the question, so that the table does not stay open while the box waits for an
    // answer.
    rows->close();
    if (!taken) return true;
    return core::yesNoBox(w.shared_from_this(),
                          core::resString(1202, "Schlüssel bereits vergeben!"),
                          core::resString(1173, "Nachfolgende Positionen neu numerieren ?"));
}

// Built once, on the first call, and then shared by reference by the browser, the edit windows and
// the pages. The order of the pages matters: the page classes below refer to them by index, and
// the hazard search takes the language from it.
const EntityMember& arbAbMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("ARBAB");
        m.planKey = "ARBABNR";
        m.listCaption = {1048, "Arbeitsabschnitte"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1229, "System"}, "SYSTEM"},
                     {{1189, "Position"}, "POSNR"},
                     {{1175, "Name des Arbeitsabschnittes"}, "ARBAB", true},
                     {{1071, "Beschreibung"}, "BESCHR", true, 400}};
        m.start = StartKind::Key;
        m.checkBoxColumns = true;
        m.systemRows = true;
        m.editCaption = {1020, "Änderung Arbeitsabschnitt"};
        m.addCaption = {1047, "Arbeitsabschnitt anlegen"};
        m.labels = {{101, {1134, "Firmen-Kategorie"}},
                    {103, {1189, "Position"}},
                    {104, {1144, "Gefahr für Dritte"}},
                    {105, {1229, "System"}}};
        m.pages = {arbAbPage(1, {1102, "Deutsch"}), arbAbPage(2, {1156, "Italienisch"}),
                   arbAbPage(3, {1115, "Englisch"})};
        m.firmKatLookup = true;
        m.checkFirmKatOnOk = true;
        m.firmKatRequired = true;
        m.keyControls = {kFirmKat};
        m.focusNew = kFirmKat;
        m.focusStored = kPosNr;
        m.busySave = true;
        m.numbering = data::CounterSpec{"ARBABNR", "ARBABNR", "ArbAbNR", 10};
        m.documents = DocumentsMember{
            Symbol("ARBABDOKUMENTE"),
            "AA",
            "ARBABNR",
            "",
            {1472, "Arbeitsabschnitt ist noch nicht gespeichert - jetzt speichern?"},
            "FIRMKAT"};
        m.editRules = arbAbPositionRules;
        m.finalRules = arbAbTakenPosition;
        m.addChecksFirstPage = true;
        // A copy may not keep the position of its source. 0 is refused by arbAbPositionRules in
        // both versions, so the user has to type a new one before the copy can be saved.
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value(kPosNr), Value(0)); };
        return m;
    }();
    return m;
}

namespace {

// A language page whose name edit keeps the caret where the click puts it.
class ArbAbPage : public EntityPage {
    KB_OBJECT(ArbAbPage)
  public:
    ArbAbPage(core::Args args, int index, const char* nameField)
        : EntityPage(args, arbAbMember(), index), nameField_(nameField) {}

  protected:
    // The base class comes first, because the steps after it look up controls of the page and
    // change them.
    void completeCreation() override {
        EntityPage::completeCreation();
        arbAbHazardKeys(*this);
        if (auto* name = dynamic_cast<gui::SingleLineEdit*>(control(Symbol(nameField_))))
            name->setFocusSelect(2);
        setUpArbAbMachines(*this);
    }

  private:
    // Only the pointer is kept, so the text must outlive the page; the KB_ARBAB_PAGE lines pass
    // string literals.
    const char* nameField_;
};

// The index counts from 0 while the class names count from 1: ArbAbPage2 has index 1, the Italian
// entry of the member's pages.
#define KB_ARBAB_PAGE(Cls, index, field)                                       \
    class Cls : public ArbAbPage {                                             \
        KB_OBJECT(Cls)                                                         \
      public:                                                                  \
        explicit Cls(::kb::core::Args args) : ArbAbPage(args, index, field) {} \
    };

KB_ENTITY_CLASS(ArbAbBrowser, EntityBrowser, arbAbMember)
KB_ENTITY_EDITORS(ArbAb, arbAbMember)
KB_ARBAB_PAGE(ArbAbPage1, 0, "ARBABD")
KB_ARBAB_PAGE(ArbAbPage2, 1, "ARBABI")
KB_ARBAB_PAGE(ArbAbPage3, 2, "ARBABE")
KB_ENTITY_DOCUMENTS(ArbAbDokumente, arbAbMember)

}  // namespace

// The member refers to pages and the documents window by these upper-case names, so a name changed
// here must change there too. The two machine methods belong to page 1 alone, the only page that
// shows the machine list.
KB_DEFINE_CLASS_NAMED(ArbAbBrowser, "ARBABBROWSER", EntityBrowser)
KB_DEFINE_CLASS_NAMED(ArbAbEdit, "ARBABEDIT", EntityEdit, KB_ARBAB_EDIT_METHODS(ArbAbEdit))
KB_DEFINE_CLASS_NAMED(ArbAbAdd, "ARBABADD", EntityAdd, KB_ARBAB_EDIT_METHODS(ArbAbAdd))
KB_DEFINE_CLASS_NAMED(ArbAbDuplicate, "ARBABDUPLICATE", EntityDuplicate,
                      KB_ARBAB_EDIT_METHODS(ArbAbDuplicate))
KB_DEFINE_CLASS(ArbAbPage, EntityPage, KB_ARBAB_PAGE_METHODS(ArbAbPage))
KB_DEFINE_CLASS_NAMED(ArbAbPage1, "ARBABPAGE1", ArbAbPage,
                      KB_METHOD_FN(ArbAbPage1, "FILLMASCHINEN",
                                   [](ArbAbPage1& p) { fillArbAbMaschinen(p); }),
                      KB_METHOD_FN(ArbAbPage1, "SEARCHMASCHINEN",
                                   [](ArbAbPage1& p) { return searchArbAbMaschinen(p); }))
KB_DEFINE_CLASS_NAMED(ArbAbPage2, "ARBABPAGE2", ArbAbPage)
KB_DEFINE_CLASS_NAMED(ArbAbPage3, "ARBABPAGE3", ArbAbPage)
KB_DEFINE_CLASS_NAMED(ArbAbDokumente, "ARBABDOKUMENTE", EntityDocuments)

void registerArbAbWindows() {
    registerEntityWindows<ArbAbBrowser, ArbAbEdit, ArbAbAdd, ArbAbDuplicate, ArbAbPage1, ArbAbPage2,
                          ArbAbPage3, ArbAbDokumente>();
}

}  // namespace kb::catalogues
