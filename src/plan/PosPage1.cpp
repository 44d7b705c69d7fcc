/*
 * Builds the plan window's site page and moves data between its controls and the plan's record
 * buffer. The constructor binds the page to the owner's server, completeCreation fills lists and
 * disables or hides what this plan may not use, and from then on get and put address controls by
 * name. The shared state is nFirmenNr_, the contractor taken last, and writing_, which tells
 * notify whether a buffer change comes from the page itself. Before a save, performValidations
 * stops at the first failing control. The list of work descriptions runs in the plan window, which
 * sends the chosen text back to the page by name.
 */
#include "plan/PosPage1.h"

#include <algorithm>
#include <span>

#include <QWidget>

#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "browse/ChoiceDialog.h"
#include "data/CatalogueTables.h"
#include "data/CheckCodice.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "plan/PosEdit.h"
#include "plan/PosInterface.h"
#include "platform/core/CodePage.h"
#include "platform/core/Collation.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/LookupControl.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// Gives null when the owner is no data window. The page is then built without a server, which is
// why its methods test plan() before using the buffer.
std::shared_ptr<dbserver::BindableServer> serverOf(gui::Window* owner) {
    auto* w = dynamic_cast<gui::DataWindow*>(owner);
    return w ? w->serverPtr() : nullptr;
}

// Null for a nil argument or for an object that is no window; the cast does the check.
gui::Window* windowArg(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// The captions of the string table, in place of the template's texts.
struct Caption {
    // Number of the control in the window template.
    int control;
    // Number in the string table. Several controls may share one, as 1507 does for 117, 134 and
    // 157.
    int id;
    // The German wording that goes to resString together with the number.
    const char* text;
};
constexpr Caption kCaptions[] = {
    {100, 1056, "Auftragnehmer"},
    {103, 1229, "System"},
    {104, 1620, "Datum für Druck"},
    {106, 1116, "Erfasst"},
    {108, 1140, "Geändert"},
    {110, 1222, "Sprache"},
    {112, 1619, "Arbeitszeiten"},
    {114, 1316, "Bauherr"},
    {116, 1640, "aus Verwaltungs-Software"},
    {117, 1507, "Suchen"},
    {118, 1225, "Strasse"},
    {120, 1317, "Steuernummer"},
    {122, 1187, "PLZ-Ort"},
    {125, 1238, "Telefon"},
    {127, 1375, "Telefax"},
    {129, 1112, "EMail"},
    {131, 1055, "Auftraggeber"},
    {133, 1364, "Daten Bauherr übernehmen"},
    {134, 1507, "Suchen"},
    {135, 1225, "Strasse"},
    {137, 1317, "Steuernummer"},
    {139, 1187, "PLZ-Ort"},
    {142, 1238, "Telefon"},
    {144, 1375, "Telefax"},
    {146, 1112, "EMail"},
    {148, 1061, "Baustelle"},
    {151, 1060, "Bauauftragsbeschreibung"},
    {154, 1225, "Strasse"},
    {156, 1364, "Daten Bauherr übernehmen"},
    {157, 1507, "Suchen"},
    {158, 1187, "PLZ-Ort"},
    {161, 1342, "Art der Arbeiten"},
    {162, 1345, "nur Mitteilung Bau-Weitervergabe"},
};

// Parallel to kCategoryDisplays: the edit at index i shows its description in the display at index
// i. initCategories walks both with a fixed bound of 4, so a further category needs a row in each
// array and a new bound.
const char* const kCategoryEdits[] = {"FIRMKAT", "FIRMKAT2", "FIRMKAT3", "FIRMKAT4"};
const char* const kCategoryDisplays[] = {"FIRMKATBESCHR", "FIRMKAT2BESCHR", "FIRMKAT3BESCHR",
                                         "FIRMKAT4BESCHR"};

// The number of records of a master table read shared and read-only (0 when it does not open).
template <class T>
uint32_t recordsOf() {
    // The count is taken before the table is closed. A table that fails to open counts as empty,
    // so completeCreation hides the search button that depends on it.
    auto table = data::openTable<T>(true);
    const uint32_t n = table->used() ? table->recCount() : 0;
    if (table->used()) table->close();
    return n;
}

// Nil becomes the empty text and other non-strings go through toText. Nothing is trimmed here;
// callers that compare or test for emptiness trim for themselves.
std::string textOf(const Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNil()) return std::string();
    return v.toText();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosPage1Form, "_POSPAGE1", ui::ResizeDataWindow)

PosPage1Form::PosPage1Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server)
    : ui::ResizeDataWindow(owner, Symbol("_POSPAGE1"), std::move(server), Placement::Page) {}

// The base class goes first, since the loop looks up controls by number and can only label those
// that already exist. Numbers without a control are skipped.
void PosPage1Form::completeCreation() {
    ui::ResizeDataWindow::completeCreation();
    setCaption(core::resString(1061, "Baustelle"));
    for (const Caption& c : kCaptions) {
        gui::Control* control = this->control(c.control);
        if (!control) continue;
        const std::string text = core::resString(c.id, c.text);
        // The label is copied, changed and set back, so that its parts other than the caption keep
        // their values.
        gui::HyperLabel h = control->hyperLabel();
        h.caption = text;
        control->setHyperLabel(h);
        control->setCaption(text);
    }
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosPage1, "POSPAGE1", PosPage1Form, KB_METHOD(PosPage1, performValidations),
                      KB_METHOD(PosPage1, cancelButton), KB_METHOD(PosPage1, bBeschrSelect),
                      KB_METHOD(PosPage1, aufgeberButton), KB_METHOD(PosPage1, baustelleButton),
                      KB_METHOD(PosPage1, searchFirma), KB_METHOD(PosPage1, selectFirma),
                      KB_METHOD(PosPage1, setFirmenNr), KB_METHOD(PosPage1, bauherrSuchenButton),
                      KB_METHOD(PosPage1, aufgeberSuchenButton), KB_METHOD(PosPage1, kundenSuchen),
                      KB_METHOD(PosPage1, baustelleSuchenButton),
                      KB_METHOD(PosPage1, ausVerwaltungButton))

PosPage1::PosPage1(core::Args args) : PosPage1(windowArg(core::argAt(args, 0))) {}

// BBESCHR is named as the control that takes up the room when the page is resized; resizeWindow
// afterwards derives two other widths from it.
PosPage1::PosPage1(gui::Window* owner) : PosPage1Form(owner, serverOf(owner)) {
    resizeModel().symSizeableControl = Symbol("BBESCHR");
    // The plan's own contractor counts as taken from the start: the number field may lose the
    // focus while the page is still being built, and that is no change of contractor (which
    // would take the firm's roles and hours again and delete the plan's workers).
    if (auto server = plan()) {
        const Value nr = server->fieldGet(Value("FIRMENNR"));
        // A value that is no number counts as 0, meaning no contractor.
        nFirmenNr_ = nr.isNumber() ? nr.asNumber() : 0;
    }
}

// Null when the owner is not a plan window, so callers test the result before asking for its mode
// or its pages.
PosEdit* PosPage1::planWindow() const {
    return dynamic_cast<PosEdit*>(owner());
}

// The owner as a shared pointer, the form the message boxes take for their parent.
core::ObjectPtr PosPage1::planWindowPtr() const {
    gui::Window* w = owner();
    return w ? w->shared_from_this() : core::ObjectPtr();
}

// Null both without a server and with one that is no BufferServer; callers treat the two alike.
std::shared_ptr<data::BufferServer> PosPage1::plan() const {
    return std::dynamic_pointer_cast<data::BufferServer>(serverPtr());
}

// Names that are fields of the plan go into the buffer, all others only into the control. The
// write is counted in writing_, so the change notification it causes is not mistaken for a
// contractor set from elsewhere. A name with neither field nor control does nothing.
void PosPage1::put(const char* name, const Value& v) {
    gui::Control* c = control(Symbol(name));
    auto server = plan();
    if (server && server->fieldPos(Value(name)) > 0) {
        // A counter and not a flag, so that a write nested in another does not end the outer one's
        // protection.
        ++writing_;
        server->fieldPut(Value(name), v);
        --writing_;
        // The buffer may keep an equal value unmarked; the control shows it either way.
        if (c) c->setValue(server->fieldGet(Value(name)));
    } else if (c) {
        c->setValue(v);
    }
}

// A change of FIRMENNR from outside updates nFirmenNr_, so that leaving the number field later
// finds nothing new to take over. The page's own writes are left out, because setFirmenNr still
// has to see the difference between typed and taken number.
bool PosPage1::notify(int kind, const Value& description) {
    if (!widget()) return true;
    // The field name may arrive as a symbol or as a string. Both are compared as symbols, and a
    // description of another type is not the contractor.
    const bool firm =
        description.isSymbol()
            ? description.asSymbol() == Symbol("FIRMENNR")
            : description.isString() && Symbol(description.asString()) == Symbol("FIRMENNR");
    if (kind == dbserver::BindableServer::kFieldChange && firm && writing_ == 0)
        if (auto server = plan()) {
            const Value nr = server->fieldGet(Value("FIRMENNR"));
            nFirmenNr_ = nr.isNumber() ? nr.asNumber() : 0;
        }
    return PosPage1Form::notify(kind, description);
}

// Counts the base class's write as the page's own. Example: contractor 12 is taken and 15 is
// typed; the buffer gets 15 while nFirmenNr_ stays 12, so setFirmenNr recognises a change. Without
// the counter notify would set 15 at once and the firm's data would not be taken.
bool PosPage1::writeControl(gui::Control& c) {
    ++writing_;
    const bool ok = PosPage1Form::writeControl(c);
    --writing_;
    return ok;
}

// Nil when the page has no such control, which text() turns into an empty string and isEmpty()
// into true.
Value PosPage1::get(const char* name) const {
    gui::Control* c = control(Symbol(name));
    return c ? c->value() : Value();
}

std::string PosPage1::text(const char* name) const {
    return textOf(get(name));
}

// Empty means 0 for a number, no date for a date and nothing but blanks for the rest. A contractor
// number of 0 therefore counts as not entered.
bool PosPage1::isEmpty(const char* name) const {
    const Value v = get(name);
    if (v.isNumber()) return v.asNumber() == 0;
    if (v.isDate()) return v.asDate().empty();
    return core::allTrim(textOf(v)).empty();
}

// The rules for a new plan and for an existing one part at appendPending: a new plan can get its
// contractor, language and system mark here, an existing one only shows what it holds.
void PosPage1::completeCreation() {
    PosPage1Form::completeCreation();
    // F12 on any control of the page saves through the plan window.
    conventions().setKey(
        gui::VK_F12, ui::makeBlock([](core::Args args) -> Value {
            // The path to the plan window is found from the control that received the key:
            // control, page, window. The block captures no page pointer, and a missing link in the
            // chain just leaves the key without effect.
            const Value& arg = core::argAt(args, 0);
            auto* c = arg.isObject() ? dynamic_cast<gui::Control*>(arg.asObject().get()) : nullptr;
            gui::Window* page = c ? c->owner() : nullptr;
            gui::Window* window = page ? page->owner() : nullptr;
            if (window) return window->sendIfDefined(Symbol("OKBUTTON"));
            return {};
        }));
    for (const char* name : {"BAUSTNR", "FNAME", "DATERF", "DATAEND"})
        if (gui::Control* c = control(Symbol(name))) c->disable();
    const auto& state = appstate::appState();
    if (posInterfaceFile(state.cDataPath).empty())
        if (gui::Control* c = control(Symbol("AUSVERWALTUNGBUTTON"))) c->hide();
    auto* spr = dynamic_cast<gui::ComboBox*>(control(Symbol("SPR")));
    // The list is filled before either branch below gives the control a value.
    if (spr) spr->fillUsing(state.getSprachArray());
    auto server = plan();
    auto* firmenNr = dynamic_cast<ui::LookupSLE*>(control(Symbol("FIRMENNR")));
    const Value searchFirmaBlock = ui::makeBlock([this](core::Args) -> Value {
        searchFirma();
        return {};
    });
    // A record still to be appended is a new plan, including one made as a copy.
    if (server && server->appendPending()) {
        PosEdit* window = planWindow();
        // In a copy the language cannot be changed by the user; put below still writes it, as
        // disabling only stops input.
        if (window && window->duplicateMode() && spr) spr->disable();
        auto firms = data::openTable<data::Firma>(true);
        int64_t count = 0;
        if (firms->used()) {
            firms->goTop();
            count = firms->anzRec();
        }
        // With a single firm there is nothing to choose: its data is taken at once and the number
        // field locked. With none or several the field gets the look-up list instead.
        if (count == 1) {
            if (firmenNr) firmenNr->disable();
            // selectFirma reads the current record, so the table has to stand on the firm and stay
            // open until the call is over.
            firms->goTop();
            selectFirma(Value(std::static_pointer_cast<core::Object>(firms)));
        } else if (firmenNr) {
            firmenNr->setLookup(searchFirmaBlock);
        }
        if (firms->used()) firms->close();
        put("SPR", Value(state.cLanguage));
        if (appstate::isSystemVersion()) put("SYSTEM", Value(true));
    } else {
        // The language of an existing plan is fixed.
        if (spr) spr->disable();
        if (appstate::isEinzelVersion()) {
            if (firmenNr) firmenNr->disable();
        } else if (firmenNr) {
            firmenNr->setLookup(searchFirmaBlock);
        }
        if (server && spr) spr->setValue(server->fieldGet(Value("SPR")));
    }
    // Read from the buffer once more after both branches, so that the number taken last agrees
    // with the plan however it got there.
    if (server) {
        const Value nr = server->fieldGet(Value("FIRMENNR"));
        nFirmenNr_ = nr.isNumber() ? nr.asNumber() : 0;
    }
    initCategories();
    if (gui::Control* c = control(Symbol("SYSTEM"))) c->disable();
    // 0 also covers a register that does not open, so the button is not offered in that case
    // either.
    if (recordsOf<data::Baustell>() == 0)
        if (gui::Control* c = control(Symbol("BAUSTELLESUCHENBUTTON"))) c->hide();
    if (recordsOf<data::Kunden>() == 0)
        for (const char* name : {"BAUHERRSUCHENBUTTON", "AUFGEBERSUCHENBUTTON"})
            if (gui::Control* c = control(Symbol(name))) c->hide();
}

// Each row pairs the description in the program's language with the category code. When the table
// does not open, the edits get an empty list.
void PosPage1::initCategories() {
    auto rows = std::make_shared<core::Array>();
    auto cats = data::openTable<data::FirmKat>(true);
    if (cats->used()) {
        // The language is part of the field name: a language value of "D" would read BESCHRD.
        const std::string field = "BESCHR" + core::allTrim(appstate::appState().cLanguage);
        for (cats->goTop(); !cats->eof(); cats->skip())
            rows->push_back(
                Value::array({cats->fieldGet(Value(field)), cats->fieldGet(Value("FIRMKAT"))}));
        cats->close();
    }
    for (size_t i = 0; i < 4; ++i) {
        auto* edit = dynamic_cast<browse::CbLookupSle*>(control(Symbol(kCategoryEdits[i])));
        if (!edit) continue;
        // All four edits are filled from the same array, read once.
        edit->fillUsing(Value(rows));
        if (gui::Control* d = control(Symbol(kCategoryDisplays[i])))
            edit->setDisplayControl(Value(d->shared_from_this()));
    }
}

// Returns false in every case, so that a check can report and leave with a single return
// statement.
bool PosPage1::refuse(const char* name, const std::string& message) {
    core::errBox(Value(shared_from_this()), Value(message));
    if (gui::Control* c = control(Symbol(name))) setFocusDelayed(c);
    return false;
}

// The length decides the kind of number: 16 characters are checked as a codice fiscale, 11 as a
// partita IVA. Another length is refused outright, while a number that only fails its check may be
// kept after a question. An empty number passes, as the field is optional.
bool PosPage1::checkTaxNumber(const char* name, const std::string& question) {
    const std::string number = core::allTrim(text(name));
    if (number.empty()) return true;
    // Counted in the single-byte code page, because an umlaut takes two bytes in UTF-8 and would
    // make the number seem longer than it is.
    const size_t length = core::utf8ToCp1252(number).size();
    int32_t result = 0;
    if (length == 16) {
        result = data::checkCodiceFiscale(number);
    } else if (length == 11) {
        result = data::checkPartitaIva(number);
    } else {
        core::errBox(Value(planWindowPtr()),
                     Value(core::resString(1332,
                                           "Diese Nummer ist weder eine Steuer- noch eine "
                                           "Mehrwertsteuer-Nummer!")));
        if (gui::Control* c = control(Symbol(name))) setFocusDelayed(c);
        return false;
    }
    // Both checks report 0 for a correct number.
    if (result == 0) return true;
    const std::string text = question + "\r" + core::resString(1336, "Trotzdem akzeptieren?");
    if (core::noYesBox(planWindowPtr(), core::resString(1334, "Kontrolle Steuernummer"), text))
        return true;
    if (gui::Control* c = control(Symbol(name))) setFocusDelayed(c);
    if (QWidget* w = widget()) w->setFocus();
    return false;
}

// The contractor is checked for a new plan only, then the required fields, then the tax numbers of
// client and owner. The first failure ends the run, so the user sees one message at a time.
bool PosPage1::performValidations() {
    auto server = plan();
    if (server && server->appendPending()) {
        const Value v = get("FIRMENNR");
        // The control may deliver a number or text; both become a number, from which the key is
        // built.
        const double nr = v.isNumber() ? v.asNumber() : data::textValue(textOf(v));
        auto firms = data::openTable<data::Firma>(true);
        // A table that does not open or has no such order counts as not found, so a new plan is
        // refused rather than saved with an unchecked contractor.
        const bool found = firms->used() && firms->setOrder(Value("FirmenNr")) &&
                           firms->seek(Value(data::keyText(nr, 4)));
        if (firms->used()) firms->close();
        if (!found)
            return refuse("FIRMENNR", core::resString(1058, "AuftragnehmerNr. ist falsch!"));
    }
    const std::string required = core::resString(1080, "Das Feld muss eingegeben werden!");
    // The names are tested in this order, which decides the field that gets the focus when several
    // are empty.
    for (const char* name : {"AUFGEBER", "BBESCHR", "SPR"})
        if (isEmpty(name)) return refuse(name, required);
    if (!checkTaxNumber("ASTNR", core::resString(1333,
                                                 "Die Steuernummer des Aufftraggebers ist "
                                                 "nicht korrekt!")))
        return false;
    return checkTaxNumber("BHSTNR", core::resString(2670,
                                                    "Die Steuernummer des Bauherrn ist "
                                                    "nicht korrekt!"));
}

// Called by name from PosEdit::searchBBeschr. The chosen text replaces the whole description and
// goes through put into the plan's buffer.
void PosPage1::bBeschrSelect(const Value& text) {
    put("BBESCHR", Value(textOf(text)));
}

namespace {

// One transfer within the page: the value of source is put into target. Both are names that get
// and put understand.
struct Copy {
    const char* target;
    const char* source;
};
// The commissioning party takes all eight of the owner's fields, the tax number included.
constexpr Copy kOwnerToClient[] = {
    {"AUFGEBER", "BHNAME"}, {"ASTR", "BHSTR"},         {"APLZ", "BHPLZ"},
    {"AORT", "BHORT"},      {"ATELEFON", "BHTELEFON"}, {"ATELEFAX", "BHTELEFAX"},
    {"AEMAIL", "BHEMAIL"},  {"ASTNR", "BHSTNR"},
};
// The site takes the name and address only.
constexpr Copy kOwnerToSite[] = {
    {"BAUSTELLE", "BHNAME"}, {"STR", "BHSTR"}, {"PLZ", "BHPLZ"}, {"ORT", "BHORT"}};

}  // namespace

// Normally just empty targets are filled: a town already typed in AORT stays while a blank APLZ
// takes the owner's. In a copied plan every target is overwritten, also with an empty source
// value, so that nothing of the former plan's data remains in these fields.
void PosPage1::copyOwnerData(bool toClient) {
    if (!core::yesNoBox(shared_from_this(), core::resString(1364, "Daten Bauherr übernehmen"),
                        core::resString(1365,
                                        "Sollen die Daten des Bauherren übernommen "
                                        "werden?")))
        return;
    // A copy of a plan takes the owner's data over whatever its fields hold.
    const bool all = planWindow() && planWindow()->duplicateMode();
    // The two tables differ in length and so in type; as spans they can stand in one conditional
    // expression.
    for (const Copy& c :
         toClient ? std::span<const Copy>(kOwnerToClient) : std::span<const Copy>(kOwnerToSite))
        if (all || isEmpty(c.target)) put(c.target, get(c.source));
}

void PosPage1::aufgeberButton() {
    copyOwnerData(true);
}

void PosPage1::baustelleButton() {
    copyOwnerData(false);
}

// The base class moves and sizes the controls first, since both widths follow from the
// description's new place. Example: description at x 10 with width 800, fax 150 wide, site at x
// 110: the cap is 600, the site could reach 700 and gets 600, and so do the hours.
void PosPage1::resizeWindow(std::optional<gui::Dimension> area) {
    PosPage1Form::resizeWindow(area);
    gui::Control* beschr = control(Symbol("BBESCHR"));
    gui::Control* site = control(Symbol("BAUSTELLE"));
    gui::Control* hours = control(Symbol("ARBZEIT"));
    gui::Control* fax = control(Symbol("ATELEFAX"));
    // While a resize is still under way the widths are left alone.
    if (!beschr || !site || !hours || !fax || resizeModel().lInResize) return;
    const int cap = 4 * fax->size().width;
    const int right = beschr->origin().x + beschr->size().width;
    site->setSize({std::min(right - site->origin().x, cap), site->size().height});
    hours->setSize({std::min(beschr->size().width, cap), hours->size().height});
}

// ---------------------------------------------------------------------------------------------
std::optional<uint32_t> chooseRecord(gui::Window* owner,
                                     std::vector<std::pair<std::string, uint32_t>> pairs,
                                     const std::string& caption,
                                     std::optional<gui::Dimension> size) {
    // Sorts its own copy of the pairs by language rules; entries with the same text keep the order
    // in which the caller collected them.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return core::collateUtf8(a.first, b.first) < 0;
    });
    auto items = std::make_shared<core::Array>();
    for (const auto& [t, rec] : pairs)
        items->push_back(Value::array({Value(t), Value(static_cast<int64_t>(rec))}));
    auto dialog =
        gui::makeWindow<browse::ChoiceDialog>(owner, Value(items), Value(0), Value(false));
    if (!caption.empty()) dialog->setCaption(caption);
    if (size) dialog->setDialogSize(*size);
    dialog->show(gui::SHOW_CENTERED);
    const Value chosen = dialog->selected();
    // The selection is read as a position in the sorted pairs counted from 1, not as a record
    // number: 3 gives the record of pairs[2]. The range check comes before the access, so 0 or a
    // number beyond the list yields no record.
    if (dialog->result() != 1 || !chosen.isNumber() || chosen.asNumber() < 1 ||
        chosen.asNumber() > static_cast<double>(pairs.size()))
        return std::nullopt;
    return pairs[static_cast<size_t>(chosen.asNumber()) - 1].second;
}

// The plan window's list of standard work descriptions, for the page's "..." button.
bool PosEdit::searchBBeschr() {
    // Offers the texts of the plan's firm category together with those that have no category.
    // False means that nothing was chosen or the table could not be used.
    setPointer(gui::POINTER_HOURGLASS);
    // The category in the plan's field comes first; only when it is blank is the plan table asked
    // for one.
    std::string kat = server_ ? core::allTrim(textOf(server_->fieldGet(Value("FIRMKAT")))) : "";
    if (kat.empty())
        if (auto* pos = dynamic_cast<data::Pos*>(server_.get()))
            kat = core::allTrim(pos->firmKat());
    // Here the plan's own language picks the field, not the program's, since the text becomes part
    // of the plan.
    const std::string field =
        "BESCHR" + (server_ ? core::allTrim(textOf(server_->fieldGet(Value("SPR")))) : "");
    auto texts = data::openTable<data::Versch>(true);
    // Runs on every return below, closing the table and putting the arrow back. It holds
    // references, so it has to be declared after the table and end before it.
    struct Release {
        std::shared_ptr<data::Versch>& table;
        PosEdit& window;
        ~Release() {
            if (table->used()) table->close();
            window.setPointer(gui::POINTER_ARROW);
        }
    } release{texts, *this};
    if (!texts->used() || !texts->setOrder(Value("Versch"))) return false;
    std::vector<std::pair<std::string, uint32_t>> pairs;
    size_t longest = 0;
    // Reads one run of records in index order and stops at the first one of another type or
    // category. The seek's result need not be tested: a category without texts fails these checks
    // at once and adds nothing.
    auto collect = [&](const std::string& category) {
        texts->seek(Value("BAU " + category), true);
        for (; !texts->eof(); texts->skip()) {
            if (core::allTrim(textOf(texts->fieldGet(Value("TYP")))) != "BAU") break;
            if (core::allTrim(textOf(texts->fieldGet(Value("FIRMKAT")))) != category) break;
            std::string t = textOf(texts->fieldGet(Value(field)));
            // The dialog's width allows 10 units per character of the longest text, so 60
            // characters give 600.
            longest = std::max(longest, core::utf8ToCp1252(t).size() * 10);
            pairs.emplace_back(std::move(t), texts->recNo());
        }
    };
    // The two runs cannot overlap, because the first is read only for a category that is not
    // blank.
    if (!kat.empty()) collect(kat);
    collect("");
    const auto rec = chooseRecord(this, pairs, core::resString(1060, "Bauauftragsbeschreibung"),
                                  gui::Dimension{static_cast<int>(longest), 300});
    // Collecting has moved the table on, so it has to go back to the chosen record before the text
    // is read.
    if (!rec || !texts->goTo(*rec)) return false;
    const Value text = texts->fieldGet(Value(field));
    ui::DynamicTabControl* tc = tabControl();
    gui::Window* page = tc ? tc->currentPage() : nullptr;
    // Sent by name, so the plan window needs no knowledge of the page's class; a current page
    // without this method simply does not react.
    if (page) page->sendIfDefined(Symbol("BBESCHRSELECT"), {text});
    return true;
}

void registerSiteDataPage() {
    gui::registerWindowClass<PosPage1>();
}

}  // namespace kb::plan
