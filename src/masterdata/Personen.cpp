// The persons: list, edit, new-person and copy windows, the general data page with its
// contractor, function and signature choices and the fiscal-code check, and the documents page.
#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/CatalogueTables.h"
#include "data/CheckCodice.h"
#include "data/MasterTables.h"
#include "masterdata/ChoiceLists.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/NameCheck.h"
#include "masterdata/PictureSearch.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/LookupControl.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;
using core::Value;

namespace {

// The required-name rule, the check for a taken name and the starting focus all use this one
// symbol.
const Symbol kPName("PNAME");

// A field that does not hold a number reads as 0. initQualif compares the result only with a firm
// number other than 0, so such a field cannot pass for a match there.
double fieldNumber(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

// A new person's name may not be the name of the person that a seek in capitals finds first.
bool nameNotTaken(EntityEdit& w) {
    auto persons = data::openTable<data::Personen>(true);
    // The order is set only on a table that opened, but newNameFree runs either way and gives the
    // answer.
    if (persons->used()) persons->setOrder(Value("NAMEN"));
    return newNameFree(w, kPName, *persons, 1404, "Person bereits angelegt!");
}

}  // namespace

// The description is built on the first call and kept until the program ends; every caller gets a
// reference to the same const object. The browser, the editors, the documents window and the page
// below all work from it, so a change here reaches all of them.
const EntityMember& personenMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("PERSONEN");
        m.planKey = "PERSONENNR";
        m.listCaption = {1184, "Personen"};
        // Only the contractor column carries a condition, which holds outside program type "E".
        // Its FNAME is shown through ColumnKind::Access, and put further down likewise keeps FNAME
        // out of the server.
        m.columns = {{{1176, "Nr."}, "PERSONENNR"},
                     {{1174, "Name"}, "PNAME"},
                     {{1238, "Telefon"}, "TELEFON"},
                     {{1013, "2. Telefon"}, "TELEFON2"},
                     {{1056, "Auftragnehmer"},
                      "FNAME",
                      false,
                      200,
                      grid::ColumnKind::Access,
                      [] { return !appstate::isEinzelVersion(); }},
                     {{1139, "Funktion"}, "FUNKTION"}};
        m.start = catalogues::StartKind::None;
        m.editCaption = {1026, "Änderung Person"};
        m.addCaption = {1183, "Person anlegen"};
        m.labels = {{100, {1402, "Nummer Person"}}, {102, {1174, "Name"}}};
        // Each control id is paired with a caption id and its German text. PersonenPage1 refers to
        // this entry by index 0, so a page placed before it would shift that index.
        m.pages = {{Symbol("PERSONENPAGE1"),
                    {1445, "Allgemeine Daten"},
                    {{100, {1238, "Telefon"}},
                     {102, {1013, "2. Telefon"}},
                     {104, {1536, "Email-Adresse"}},
                     {106, {1139, "Funktion"}},
                     {108, {1578, "Auswählen"}},
                     {109, {1556, "Funktion - italienisch"}},
                     {111, {1317, "Steuernummer"}},
                     {113, {1374, "Matrikelnummer"}},
                     {115, {1056, "Auftragnehmer"}},
                     {118, {1134, "Firmen-Kategorie"}},
                     {121, {1225, "Strasse"}},
                     {123, {1187, "PLZ-Ort"}},
                     {126, {1589, "Datei mit Unterschrift"}},
                     {128, {1393, "Qualifikationen"}}},
                    {}}};
        m.keyControls = {Symbol("PERSONENNR")};
        m.focusNew = kPName;
        m.focusStored = kPName;
        m.numbering = data::CounterSpec{"PERSONENNR", "PERSONENNR", "PersonenNr", 10};
        // The symbol equals the class name given to PersonenDokumente at the end of the code, so
        // the two have to change together.
        m.documents = catalogues::DocumentsMember{
            Symbol("PERSONENDOKUMENTE"),
            "PS",
            "PERSONENNR",
            "FIRMENNR",
            {1469, "Mitarbeiter ist noch nicht gespeichert - jetzt speichern?"}};
        m.editRules = requiredField(kPName);
        m.addRules = nameNotTaken;
        m.addRulesFirst = true;
        return m;
    }();
    return m;
}

namespace {

KB_ENTITY_CLASS(PersonenBrowser, ::kb::catalogues::EntityBrowser, personenMember)
KB_ENTITY_EDITORS(Personen, personenMember)
KB_ENTITY_DOCUMENTS(PersonenDokumente, personenMember)

class PersonenPage1 : public catalogues::EntityPage {
    KB_OBJECT(PersonenPage1)
  public:
    explicit PersonenPage1(core::Args args) : EntityPage(args, personenMember(), 0) {}

    // The qualification captions in the program language, and the firm's category for a person
    // without one, from the firm passed (a FIRMA server on it) or the person's firm (in program
    // type "E" the first firm for a person without one). False when no firm was found.
    bool initQualif(const Value& firmaV = {}) {
        // A value that is no object, or an object of another class, gives null here and counts as
        // no firm passed, just like a Firma server that is not in use.
        auto* given =
            firmaV.isObject() ? dynamic_cast<data::Firma*>(firmaV.asObject().get()) : nullptr;
        // own keeps a table opened in this method alive, while firma only points at it or at the
        // caller's server. Only own is closed here; a server that was passed in stays open for its
        // caller to close.
        std::shared_ptr<data::Firma> own;
        data::Firma* firma = given && given->used() ? given : nullptr;
        if (!firma) {
            // The number 0 means a person without a firm. Outside program type "E" that ends the
            // method before a table is opened, and the captions stay as they were.
            const double n = number("FIRMENNR");
            if (n == 0 && !appstate::isEinzelVersion()) return false;
            own = data::openTable<data::Firma>(true);
            if (!own->used()) return false;
            own->setOrder(Value("FIRMENNR"));
            if (n != 0) {
                // The number of the row found is compared once more, so a seek that lands on a
                // neighbour counts as a failure. For n = 12 the row must hold 12 itself.
                if (!own->seek(Value(data::keyText(n, 4))) || own->eof() ||
                    fieldNumber(*own, "FIRMENNR") != n) {
                    own->close();
                    return false;
                }
            } else {
                // The order set above makes this the firm with the lowest number. Its number and
                // name go to the person at once, so a later call finds a number other than 0 and
                // takes the seek branch.
                own->goTop();
                if (own->eof()) {
                    own->close();
                    return false;
                }
                put("FIRMENNR", own->fieldGet(Value("FIRMENNR")));
                put("FNAME", own->fieldGet(Value("FNAME")));
            }
            firma = own.get();
        }
        // Only a blank category is filled, so one the person already has survives. searchFirma, in
        // contrast, has put the new firm's category before it calls here.
        if (core::allTrim(text("FIRMKAT")).empty())
            put("FIRMKAT", Value(core::allTrim(textOf(*firma, "FIRMKAT"))));
        // Only the language "I" selects the Italian names; any other value falls back to the
        // German ones.
        const auto& state = appstate::appState();
        const std::vector<std::string>& names =
            core::allTrim(state.cLanguage) == "I" ? state.aQualifI : state.aQualifD;
        // The control names count from 1 and the list from 0: names[0] goes to SC_QUALIF1 and
        // names[9] to SC_QUALIF10. With a shorter list the remaining controls keep their captions,
        // and a control the page lacks is passed over.
        for (size_t i = 0; i < 10 && i < names.size(); ++i)
            if (gui::Control* c = control(Symbol("SC_QUALIF" + std::to_string(i + 1))))
                c->setCaption(names[i]);
        if (own) own->close();
        return true;
    }

    // The contractor choice: name, a tab and place of every firm, sorted by that text.
    bool searchFirma() {
        // The dialog belongs to the edit window around the page; the page itself stands in when it
        // has no owner.
        gui::Window* edit = owner();
        gui::Window& over = edit ? *edit : static_cast<gui::Window&>(*this);
        catalogues::WaitPointer wait(over);
        const std::vector<ChoiceRow> rows = firmChoices();
        if (rows.empty()) return false;
        // The answer counts from 1 and 0 means nothing was chosen, hence rows[n - 1] below. That
        // index is right only while choiceItems keeps the order of rows.
        const int n = catalogues::chooseItem(over, choiceItems(rows));
        if (n == 0) return false;
        auto firms = data::openTable<data::Firma>(true);
        if (!firms->used()) return false;
        bool chosen = false;
        // The firm is fetched again by its record number. If that record cannot be reached, the
        // person's fields stay unchanged and the method answers false.
        if (firms->goTo(rows[n - 1].record) && !firms->eof()) {
            put("FIRMENNR", firms->fieldGet(Value("FIRMENNR")));
            put("FNAME", firms->fieldGet(Value("FNAME")));
            // The category is replaced even when the person has one: with "A" on the person and
            // "B" on the chosen firm, the person ends up with "B".
            put("FIRMKAT", Value(core::allTrim(textOf(*firms, "FIRMKAT"))));
            // firms must still be open and on the chosen row here, because initQualif reads from
            // it instead of opening a table of its own.
            initQualif(Value(firms));
            chosen = true;
        }
        firms->close();
        return chosen;
    }

    // The functions of the miscellaneous texts (type "FUNK") in index order, shown in the
    // program language; the choice fills both languages.
    void selectFunktion() {
        auto texts = data::openTable<data::Versch>(true);
        if (!texts->used()) return;
        texts->setOrder(Value("VERSCH"));
        texts->seek(Value("FUNK"), true);
        // The field name is put together from the language: "I" gives BESCHRI, "D" gives BESCHRD.
        // A further language would need a field named the same way.
        const std::string desc = "BESCHR" + core::allTrim(appstate::appState().cLanguage);
        core::Array items;
        std::vector<uint32_t> records;
        // The type is tested before each row is taken, so the list stays empty when the seek ends
        // on another type, and it stops at the first row after the "FUNK" group.
        for (; !texts->eof() && core::allTrim(textOf(*texts, "TYP")) == "FUNK"; texts->skip(1)) {
            items.push_back(
                Value::array(core::Array{Value(core::allTrim(textOf(*texts, desc.c_str()))),
                                         Value(double(texts->recNo()))}));
            // items is moved into the chooser below, so the record numbers are kept in a second
            // list in the same order; choice n belongs to records[n - 1].
            records.push_back(texts->recNo());
        }
        const int n = catalogues::chooseItem(*this, std::move(items),
                                             core::resString(1415, "Funktion wählen"));
        // n is tested first, because a cancelled choice would otherwise index before the start of
        // records.
        if (n > 0 && texts->goTo(records[n - 1]) && !texts->eof()) {
            put("FUNKTION", Value(core::allTrim(textOf(*texts, "BESCHRD"))));
            put("FUNKTIONI", Value(core::allTrim(textOf(*texts, "BESCHRI"))));
        }
        texts->close();
    }

    void searchUnterschrift() {
        searchPicture(*this, "UNTERSCHR",
                      core::resString(1590, "Auswahl Bitmap-Datei für Unterschrift"));
    }

    // An empty fiscal code passes; a filled one needs 16 characters and its check letter.
    bool performValidations() override {
        const std::string code = core::allTrim(text("STNR"));
        if (code.empty()) return true;
        // The length is counted in code page 1252, where a character takes one byte. In UTF-8 an
        // "ü" takes two, so 15 characters with one "ü" would pass for 16.
        if (core::utf8ToCp1252(code).size() != 16)
            return refuseCode(1369, "Unvollständige Steuernummer!");
        // Any answer other than 0 is a refusal. The length is tested first, so an incomplete code
        // gets its own message.
        if (data::checkCodiceFiscale(code) != 0) return refuseCode(1368, "Ungültige Steuernummer!");
        return true;
    }

  protected:
    void completeCreation() override {
        EntityPage::completeCreation();
        // The ten qualification dates type over their text and keep the caret where clicked.
        for (int id = 130; id <= 148; id += 2)
            if (auto* date = controlAs<gui::SingleLineEdit>(id)) {
                date->setOverwrite(gui::SingleLineEdit::kOverwriteAlways);
                date->setFocusSelect(2);
            }
        // The firm's name is for display only and changes through the firm choice. For a row still
        // being appended the field starts empty and fName() is not asked.
        if (gui::Control* c = control(Symbol("FNAME"))) {
            c->disable();
            if (auto* persons = dynamic_cast<data::Personen*>(server()))
                c->setTextValue(persons->appendPending() ? std::string()
                                                         : core::rTrim(persons->fName()));
        }
        if (auto* nr = dynamic_cast<ui::LookupSLE*>(control(Symbol("FIRMENNR")))) {
            // The block holds a plain pointer to this page, so it must not be run after the page
            // is gone.
            nr->setLookup(ui::makeBlock([this](core::Args) { return Value(searchFirma()); }));
            if (appstate::isEinzelVersion()) nr->send("DISABLE");
        }
        if (auto* cat = dynamic_cast<browse::CbLookupSle*>(control(Symbol("FIRMKAT")))) {
            core::Array list;
            // Each entry is a pair with the description first and the code second. The list and
            // the description control are set before display() is called, which then has both to
            // work with.
            for (const auto& [description, code] : appstate::appState().getFirmKatArray())
                list.push_back(Value::array(core::Array{Value(description), code}));
            cat->fillUsing(Value::array(std::move(list)));
            if (gui::Control* d = control(Symbol("FIRMKATBESCHR")))
                cat->setDisplayControl(Value(d->shared_from_this()));
            cat->display();
        }
        auto* buffer = dynamic_cast<data::BufferServer*>(server());
        // A new person in program type "E" gets the first firm at once. Number and name are put
        // here because initQualif, when given an open firm, sets only the category and the
        // captions.
        if (buffer && buffer->appendPending() && appstate::isEinzelVersion()) {
            auto firms = data::openTable<data::Firma>(true);
            if (firms->used()) {
                firms->goTop();
                if (!firms->eof()) {
                    put("FIRMENNR", firms->fieldGet(Value("FIRMENNR")));
                    put("FNAME", firms->fieldGet(Value("FNAME")));
                }
                initQualif(Value(firms));
                firms->close();
            }
        } else {
            // The answer is ignored: without a firm the page still opens, just with the captions
            // it already had.
            initQualif();
        }
        if (auto* sig = dynamic_cast<ui::LookupSLE*>(control(Symbol("UNTERSCHR"))))
            sig->setLookup(ui::makeBlock([this](core::Args) {
                searchUnterschrift();
                return Value();
            }));
        // F5 in either language's field opens the same choice, which fills both.
        for (const char* f : {"FUNKTION", "FUNKTIONI"})
            if (gui::Control* c = control(Symbol(f)))
                c->setKey(gui::VK_F5,
                          gui::KeyBinding{{}, [this](gui::Control*) { selectFunktion(); }});
    }

  private:
    // The control comes first, so that text typed but not yet stored counts. The server's field is
    // asked only when there is no control or its value is no string, and the last resort is an
    // empty string.
    std::string text(const char* field) {
        gui::Control* c = control(Symbol(field));
        Value v = c ? c->value() : Value();
        if (!v.isString() && server()) v = server()->fieldGet(Value(field));
        return v.isString() ? v.asString() : std::string();
    }
    // This works like text, with 0 as the last resort; initQualif takes that 0 as a person without
    // a firm.
    double number(const char* field) {
        gui::Control* c = control(Symbol(field));
        Value v = c ? c->value() : Value();
        if (!v.isNumber() && server()) v = server()->fieldGet(Value(field));
        return v.isNumber() ? v.asNumber() : 0;
    }
    // A value goes to the server and to the control, so both stay in step. FNAME is the exception:
    // it belongs to the firm, so only the control shows it, without trailing blanks. After a new
    // FIRMKAT the lookup is displayed again.
    void put(const char* field, const Value& v) {
        if (server() && std::string_view(field) != "FNAME") server()->fieldPut(Value(field), v);
        if (gui::Control* c = control(Symbol(field))) {
            if (std::string_view(field) == "FNAME")
                c->setTextValue(v.isString() ? core::rTrim(v.asString()) : std::string());
            else
                c->setValue(v);
        }
        if (std::string_view(field) == "FIRMKAT")
            if (auto* cat = dynamic_cast<browse::CbLookupSle*>(control(Symbol(field))))
                cat->display();
    }
    // The result is false in every case, so performValidations can return the call directly. The
    // focus goes back to the code field after the message.
    bool refuseCode(int id, const char* message) {
        core::errBox(Value(shared_from_this()), Value(core::resString(id, message)));
        if (gui::Control* c = control(Symbol("STNR"))) setFocusDelayed(c);
        return false;
    }
};

}  // namespace

// The names in quotes are the ones personenMember uses for its page and its documents window.
KB_DEFINE_CLASS_NAMED(PersonenBrowser, "PERSONENBROWSER", catalogues::EntityBrowser)
KB_DEFINE_CLASS_NAMED(PersonenEdit, "PERSONENEDIT", catalogues::EntityEdit)
KB_DEFINE_CLASS_NAMED(PersonenAdd, "PERSONENADD", catalogues::EntityAdd)
KB_DEFINE_CLASS_NAMED(PersonenDuplicate, "PERSONENDUPLICATE", catalogues::EntityDuplicate)
KB_DEFINE_CLASS_NAMED(PersonenDokumente, "PERSONENDOKUMENTE", catalogues::EntityDocuments)
KB_DEFINE_CLASS_NAMED(PersonenPage1, "PERSONENPAGE1", catalogues::EntityPage,
                      KB_METHOD(PersonenPage1, initQualif), KB_METHOD(PersonenPage1, searchFirma),
                      KB_METHOD(PersonenPage1, selectFunktion),
                      KB_METHOD(PersonenPage1, searchUnterschrift))

void registerPersonenWindows() {
    catalogues::registerEntityWindows<PersonenBrowser, PersonenEdit, PersonenAdd, PersonenDuplicate,
                                      PersonenDokumente, PersonenPage1>();
}

}  // namespace kb::masterdata
