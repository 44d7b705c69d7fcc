// The contractor firms: the list with its plan guard, the edit and new-firm windows with three
// pages and the documents page. No copy window: the list offers no duplicate.
#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/CatalogueTables.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "masterdata/ChoiceLists.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/NameCheck.h"
#include "masterdata/PictureSearch.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/LookupControl.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using catalogues::FormLabel;
using catalogues::ListColumn;
using core::Symbol;
using core::Value;

namespace {

const Symbol kFName("FNAME");

}  // namespace

const EntityMember& firmaMember() {
    // Built on the first call and then shared by reference: the browser, the edit windows and the
    // pages read the same object, so a setting changed here reaches them together.
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("FIRMA");
        m.listCaption = {1628, "Auftragnehmer"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1176, "Nr."}, "FIRMENNR"},
                     {{1056, "Auftragnehmer"}, "FNAME"},
                     {{1225, "Strasse"}, "STR"},
                     {{1186, "PLZ"}, "PLZ"},
                     {{1180, "Ort"}, "ORT"},
                     {{1172, "Mwstnr."}, "MWSTNR"}};
        m.start = catalogues::StartKind::None;
        m.editCaption = {1021, "Änderung Auftragnehmer"};
        m.addCaption = {1057, "Auftragnehmer anlegen"};
        m.labels = {{102, {1132, "Firmenbezeichnung"}},
                    {104, {1517, "Firmenbezeichnung italienisch"}}};
        // The order of these entries matters. The page classes below pass their position as a
        // number (0, 1 and 2), so moving or inserting a page means changing those numbers as well.
        m.pages = {{Symbol("FIRMAPAGE1"),
                    {1445, "Allgemeine Daten"},
                    {{100, {1225, "Strasse"}},
                     {102, {1156, "Italienisch"}},
                     {104, {1358, "PLZ und Ort"}},
                     {107, {1156, "Italienisch"}},
                     {109, {1238, "Telefon"}},
                     {111, {1375, "Telefax"}},
                     {115, {1357, "Mehrwertsteuer-Nummer"}},
                     {117, {1134, "Firmen-Kategorie"}},
                     {122, {1619, "Arbeitszeiten"}},
                     {124, {1356, "Dokument im QM-System"}},
                     {126, {1330, "Logo-Datei"}},
                     {128, {1589, "Datei mit Unterschrift"}},
                     {130, {1314, "Betriebsarzt"}},
                     {131, {1174, "Name"}},
                     {133, {1225, "Strasse"}},
                     {135, {1358, "PLZ und Ort"}},
                     {137, {1238, "Telefon"}},
                     {139, {1536, "Email-Adresse"}}},
                    {}},
                   {Symbol("FIRMAPAGE2"),
                    {1577, "Verantwortungen"},
                    {{100, {1409, "Arbeitgeber"}},
                     {103, {1576, "Telefon-Nummer"}},
                     {106, {1160, "Leiter der Dienststelle für Arbeitssicherheit"}},
                     {109, {1576, "Telefon-Nummer"}},
                     {112, {1216, "Sicherheitssprecher"}},
                     {115, {1576, "Telefon-Nummer"}},
                     {118, {1410, "Brandschutz-Beauftragter"}},
                     {121, {1576, "Telefon-Nummer"}},
                     {124, {1411, "Erste-Hilfe-Beauftragter"}},
                     {127, {1576, "Telefon-Nummer"}}},
                    {}},
                   {Symbol("FIRMAPAGE3"),
                    {1603, "INPS/INAIL/Baurbeiterkasse/Kollektivvertrag"},
                    {{100, {1604, "INPS-Position"}},
                     {102, {1598, "INAIL-Position 1"}},
                     {104, {1599, "INAIL-Position 2"}},
                     {106, {1600, "INAIL-Position 3"}},
                     {108, {1601, "INAIL-Position 4"}},
                     {110, {1602, "INAIL-Position 5"}},
                     {112, {1610, "Position Bauarbeiter-Kasse"}},
                     {114, {1102, "Deutsch"}},
                     {115, {1156, "Italienisch"}},
                     {116, {1605, "Kollektiv-Vertrag 1"}},
                     {119, {1606, "Kollektiv-Vertrag 2"}},
                     {122, {1607, "Kollektiv-Vertrag 3"}},
                     {125, {1608, "Kollektiv-Vertrag 4"}},
                     {128, {1609, "Kollektiv-Vertrag 5"}}},
                    {}}};
        m.keyControls = {Symbol("FIRMENNR")};
        m.focusNew = kFName;
        m.focusStored = kFName;
        // Only the first page is asked before a save.
        m.validatedPages = 1;
        m.numbering = data::CounterSpec{"FIRMENNR", "FIRMENNR", "FirmenNr", 4};
        m.documents = catalogues::DocumentsMember{
            Symbol("FIRMADOKUMENTE"),
            "FA",
            "FIRMENNR",
            "FIRMENNR",
            {1470, "Auftragnehmer ist noch nicht gespeichert - jetzt speichern?"}};
        m.editRules = requiredField(kFName);
        // The text is trimmed before the test, so a name of blanks is refused like an empty one. A
        // new firm gets message 1109 here, while the edit rule from requiredField answers with
        // 1080.
        m.addRules = [](EntityEdit& w) {
            if (!core::allTrim(w.controlText(kFName)).empty()) return true;
            return w.refuse(1109, "Ein Schlüssel muß angegeben werden!", kFName);
        };
        m.addRulesFirst = true;
        m.addClears = {kFName};
        // Clears the firm array held in the application state after a save, so that firm data
        // gathered before the save is not used any further.
        m.afterSave = [] { appstate::appState().aFirmaArray.reset(); };
        return m;
    }();
    return m;
}

namespace {

// The firm list. It differs from the common browser in its delete, which first looks for plans
// that carry the firm's number.
class FirmaBrowser : public catalogues::EntityBrowser {
    KB_OBJECT(FirmaBrowser)
  public:
    explicit FirmaBrowser(core::Args args) : EntityBrowser(args, firmaMember()) {}

    // A firm that plans name is not deleted (1054); when the plans cannot be read the delete
    // is refused too (1103), never done unchecked.
    bool deleteRecord(const Value& ask = {}) override {
        // Without a server or a current row there is nothing to delete; the answer is false and no
        // message appears.
        if (!server_ || server_->eof()) return false;
        auto plans = data::openTable<data::Pos>(true);
        // Opening the table is not enough: the seek below needs the order FirmenNr, so a failed
        // setOrder counts as unreadable too. In that case the table is open already and has to be
        // closed before leaving.
        if (!plans->used() || !plans->setOrder(Value("FirmenNr"))) {
            if (plans->used()) plans->close();
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(1103, "Die Dateien können nicht geöffnet werden!")));
            return false;
        }
        const Value nr = server_->fieldGet(Value("FIRMENNR"));
        // The order is searched with a text key, so the number goes through keyText first. A
        // FIRMENNR that is not numeric is sought as 0.
        const bool named = plans->seek(Value(data::keyText(nr.isNumber() ? nr.asNumber() : 0, 4)));
        // The result is already in named, so the plans are closed before the message box or the
        // delete can keep the user waiting.
        plans->close();
        if (named) {
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(
                             1054, "Auf diesen Auftragnehmer sind Sicherheitspläne erfasst!")));
            return false;
        }
        // Reached only when the plans could be read and none names the firm. The base class does
        // the deleting and gets ask unchanged.
        return EntityBrowser::deleteRecord(ask);
    }
};

KB_ENTITY_CLASS(FirmaEdit, ::kb::catalogues::EntityEdit, firmaMember)
KB_ENTITY_CLASS(FirmaAdd, ::kb::catalogues::EntityAdd, firmaMember)
KB_ENTITY_DOCUMENTS(FirmaDokumente, firmaMember)

// Page 1: the category value list for the four category fields, the picture searches and the
// required first category.
class FirmaPage1 : public catalogues::EntityPage {
    KB_OBJECT(FirmaPage1)
  public:
    explicit FirmaPage1(core::Args args) : EntityPage(args, firmaMember(), 0) {}

    void searchLogo() {
        searchPicture(*this, "LOGO", core::resString(1328, "Auswahl Bitmap-Datei für Logo"));
    }
    void searchUnterschr() {
        searchPicture(*this, "UNTERSCHR",
                      core::resString(1590, "Auswahl Bitmap-Datei für Unterschrift"));
    }

    // Tests the value in the page's server, not the text in the control, so an entry counts once
    // it has reached the record. A missing server, a value that is no text and a text of blanks
    // fail alike. Only FIRMKAT is required; the other three category fields may stay empty.
    bool performValidations() override {
        const Symbol cat("FIRMKAT");
        const Value v = server() ? server()->fieldGet(Value(cat)) : Value();
        if (v.isString() && !core::allTrim(v.asString()).empty()) return true;
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(1080, "Das Feld muss eingegeben werden!")));
        if (gui::Control* c = control(cat)) setFocusDelayed(c);
        return false;
    }

  protected:
    // The base call comes first, and the steps after it look up controls by name. A field that is
    // missing from the form, or is shown by another kind of control, is passed over silently by
    // the casts.
    void completeCreation() override {
        EntityPage::completeCreation();
        // The category table is read once and the same list is given to the four fields.
        const Value list = Value::array(firmKatChoices());
        for (const char* f : {"FIRMKAT", "FIRMKAT2", "FIRMKAT3", "FIRMKAT4"})
            if (auto* c = dynamic_cast<browse::CbLookupSle*>(control(Symbol(f))))
                c->fillUsing(list);
        setLookup("LOGO", [this] { searchLogo(); });
        setLookup("UNTERSCHR", [this] { searchUnterschr(); });
    }

  private:
    // Ties the lookup of a field to one of the page's methods. The block keeps its own copy of
    // action, and that copy holds the page's this pointer, so the block must not run after the
    // page is gone. It returns an empty Value because the search methods have no result.
    template <class F>
    void setLookup(const char* field, F action) {
        if (auto* c = dynamic_cast<ui::LookupSLE*>(control(Symbol(field))))
            c->setLookup(ui::makeBlock([action](core::Args) {
                action();
                return Value();
            }));
    }

    // Code, a tab and the description in the program language (without trailing blanks, so
    // that the tab stop lines the descriptions up), for every category in the table's default
    // order.
    static core::Array firmKatChoices() {
        core::Array rows;
        auto cats = data::openTable<data::FirmKat>(true);
        // If the table does not open, the list is empty and the category fields simply offer
        // nothing.
        if (!cats->used()) return rows;
        // The language is part of the field name: with cLanguage "D" the description comes from
        // BESCHRD. Trimming keeps padding in the setting from ending up inside the name.
        const std::string desc = "BESCHR" + core::allTrim(appstate::appState().cLanguage);
        for (cats->goTop(); !cats->eof(); cats->skip(1)) {
            const std::string code = textOf(*cats, "FIRMKAT");
            // The first element is what the user sees, the second is the value behind it. The
            // value keeps the code as the table stores it, trailing blanks included; only the
            // display text is trimmed.
            rows.push_back(Value::array(core::Array{
                Value(core::rTrim(code) + "\t" + core::rTrim(textOf(*cats, desc.c_str()))),
                Value(code)}));
        }
        cats->close();
        return rows;
    }
};

// Page 2: the five safety roles, each filled from a person of the firm or of no firm.
class FirmaPage2 : public catalogues::EntityPage {
    KB_OBJECT(FirmaPage2)
  public:
    explicit FirmaPage2(core::Args args) : EntityPage(args, firmaMember(), 1) {}

    // Lets the user pick a person and copies number, name and both telephones into the fields of
    // the given role. personChoices has closed its table before the dialog opens, and the table is
    // opened again only after a choice, so this method holds no table open while the user decides.
    void searchPerson(const Symbol& role) {
        gui::Window* edit = owner();
        catalogues::WaitPointer wait(edit ? *edit : static_cast<gui::Window&>(*this));
        const RoleFields* fields = roleOf(role);
        // Without a server or a numeric firm number the search runs with 0, which leaves only the
        // persons who belong to no firm.
        const Value firmV = server() ? server()->fieldGet(Value("FIRMENNR")) : Value();
        const std::vector<ChoiceRow> rows = personChoices(firmV.isNumber() ? firmV.asNumber() : 0);
        if (rows.empty()) return;
        const int n = catalogues::chooseItem(edit ? *edit : static_cast<gui::Window&>(*this),
                                             choiceItems(rows), core::resString(1184, "Personen"));
        // The dialog counts its rows from 1 and answers 0 when nothing was chosen, hence the n - 1
        // below: answer 3 means rows[2]. A role that roleOf does not know ends here as well,
        // before a field is touched.
        if (n == 0 || !fields) return;
        auto persons = data::openTable<data::Personen>(true);
        if (!persons->used()) return;
        // Time has passed since the rows were read, so the record is looked up anew by its number.
        // If it cannot be reached, the four fields keep their old contents.
        if (persons->goTo(rows[n - 1].record) && !persons->eof()) {
            put(fields->nr, persons->fieldGet(Value("PERSONENNR")));
            put(fields->name, persons->fieldGet(Value("PNAME")));
            put(fields->tel, persons->fieldGet(Value("TELEFON")));
            put(fields->tel2, persons->fieldGet(Value("TELEFON2")));
        }
        persons->close();
    }

  protected:
    void completeCreation() override {
        EntityPage::completeCreation();
        for (const RoleFields& r : kRoles)
            if (auto* c = dynamic_cast<ui::LookupSLE*>(control(Symbol(r.nr)))) {
                // A role is identified by its name field, not by the number field that carries the
                // lookup: the control NRARBEITGE passes ARBEITGEBE. roleOf compares with that same
                // column, so the two must stay in step.
                const Symbol role(r.name);
                c->setLookup(ui::makeBlock([this, role](core::Args) {
                    searchPerson(role);
                    return Value();
                }));
            }
    }

  private:
    // The fields of one safety role: the person's number, the name and the two telephones, in the
    // order in which searchPerson fills them.
    struct RoleFields {
        const char* nr;
        const char* name;
        const char* tel;
        const char* tel2;
    };
    // Each entry serves twice, as a field of the record and as the name of a control on the page,
    // so its spelling has to match both. A further role needs only a row here and its controls on
    // the form.
    static constexpr RoleFields kRoles[] = {{"NRARBEITGE", "ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2"},
                                            {"NRLEITERSI", "LEITERSICH", "LEITERTEL", "LEITERTEL2"},
                                            {"NRSICHERSP", "SICHERSPR", "SICHERTEL", "SICHERTEL2"},
                                            {"NRBRANDSCH", "BRANDSCHBE", "BRANDSTEL", "BRANDSTEL2"},
                                            {"NRERSTHILF", "ERSTHILFEB", "ERSTHTEL", "ERSTHTEL2"}};

    // The table is in capitals, so the incoming name is raised to capitals before comparing and
    // callers may write it in either case. The result points into the static table and stays
    // valid; an unknown role gives null.
    static const RoleFields* roleOf(const Symbol& role) {
        for (const RoleFields& r : kRoles)
            if (core::asciiUpper(role.name()) == r.name) return &r;
        return nullptr;
    }

    // Into the record and the control that shows it.
    void put(const char* field, const Value& v) {
        // The two writes do not depend on each other: a field without a control on the page still
        // reaches the record, and without a server only the display changes.
        if (server()) server()->fieldPut(Value(field), v);
        if (gui::Control* c = control(Symbol(field))) c->setValue(v);
    }
};

// The third page takes its labels from firmaMember, entry 2, and adds no checks or lookups of its
// own here.
KB_ENTITY_PAGE(FirmaPage3, firmaMember, 2)

}  // namespace

// These names are how the member description refers to the classes: FIRMAPAGE1 to FIRMAPAGE3 and
// FIRMADOKUMENTE appear in firmaMember as symbols. Renaming one side means renaming the other.
KB_DEFINE_CLASS_NAMED(FirmaBrowser, "FIRMABROWSER", catalogues::EntityBrowser)
KB_DEFINE_CLASS_NAMED(FirmaEdit, "FIRMAEDIT", catalogues::EntityEdit)
KB_DEFINE_CLASS_NAMED(FirmaAdd, "FIRMAADD", catalogues::EntityAdd)
KB_DEFINE_CLASS_NAMED(FirmaDokumente, "FIRMADOKUMENTE", catalogues::EntityDocuments)
KB_DEFINE_CLASS_NAMED(FirmaPage1, "FIRMAPAGE1", catalogues::EntityPage,
                      KB_METHOD(FirmaPage1, searchLogo), KB_METHOD(FirmaPage1, searchUnterschr))
KB_DEFINE_CLASS_NAMED(FirmaPage2, "FIRMAPAGE2", catalogues::EntityPage,
                      KB_METHOD(FirmaPage2, searchPerson))
KB_DEFINE_CLASS_NAMED(FirmaPage3, "FIRMAPAGE3", catalogues::EntityPage)

void registerFirmaWindows() {
    catalogues::registerEntityWindows<FirmaBrowser, FirmaEdit, FirmaAdd, FirmaDokumente, FirmaPage1,
                                      FirmaPage2, FirmaPage3>();
}

}  // namespace kb::masterdata
