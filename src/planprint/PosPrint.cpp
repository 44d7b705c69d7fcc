/*
 * Carries one safety plan from its database record to a finished print. Initialisation builds the
 * report and copies the plan's rows from several tables into arrays. The run then loads the
 * contractor, lets the part printers draw from those arrays, and goes back over the pages for the
 * footers and the contents rows on page 1 before saving or printing. The page counter, the footer
 * start page and the part table are fields shared by these steps, so their order matters. Failures
 * and normal endings both finish in release, which closes the tables the object opened itself.
 */
#include "planprint/PosPrint.h"

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "appstate/PrintTexts.h"
#include "data/CatalogueTables.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "planprint/PosDokumente.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/Folders.h"
#include "platform/os/StringModules.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;

KB_DEFINE_CLASS(PosPrint, core::Object, KB_METHOD(PosPrint, initialize),
                KB_METHOD(PosPrint, process), KB_METHOD(PosPrint, cleanup),
                KB_METHOD(PosPrint, fillData), KB_METHOD(PosPrint, printFirmenKopf),
                KB_METHOD(PosPrint, printFussZeile), KB_METHOD(PosPrint, startFussZeile),
                KB_METHOD(PosPrint, printHeaderAbschnitt),
                KB_METHOD_AS(PosPrint, "_PRINTBOXEDTEXT", printBoxedText),
                KB_METHOD(PosPrint, addPage), KB_METHOD(PosPrint, printDeckblatt),
                KB_METHOD(PosPrint, printInform), KB_METHOD(PosPrint, printMitarbeiter),
                KB_METHOD(PosPrint, printSubunternehmen), KB_METHOD(PosPrint, printArbAb),
                KB_METHOD(PosPrint, printBauauftragBeschreibung), KB_METHOD(PosPrint, printAllgef),
                KB_METHOD(PosPrint, printLaermGefahr), KB_METHOD(PosPrint, printPsa))

void registerPlanPrintClasses() {
    core::registerClass<PosPrint>();
    registerPlanDocumentPage();
}

namespace {

// A value of another type gives an empty text instead of an error, so a plan that cannot be read
// simply yields empty fields.
std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}
// Anything that is not a number counts as 0, which findPerson in turn takes as no person.
double numberOf(const Value& v) {
    return v.isNumber() ? v.asNumber() : 0;
}
core::Date dateOf(const Value& v) {
    return v.isDate() ? v.asDate() : core::Date();
}
void debugLine(const std::string& line) {
    core::services().debugOutput(line);
}
std::string fgText(data::BufferServer& s, const char* field) {
    return textOf(s.fgTrim(Value(field)));
}
// Keeps the stored form, unlike fgText, which goes through fgTrim; tests for emptiness therefore
// have to trim the result first.
std::string fgRaw(data::BufferServer& s, const std::string& field) {
    return textOf(s.fieldGet(Value(field)));
}

// Closes a server when the scope ends, however it ends.
struct ClosingServer {
    std::shared_ptr<data::BufferServer> server;
    ~ClosingServer() {
        // The used() test lets a function close its server early, as readPersonen does, without a
        // second close here.
        if (server && server->used()) server->close();
    }
};

// A table of the data folder that is not there fails its step without the open's message box:
// the printout's failed initialisation is silent.
bool tableThere(std::string_view table) {
    const Value file = data::AppDbServer::defaultFile(table, Value());
    return file.isString() && !os::findFileCaseInsensitive("", file.asString()).empty();
}

std::string sysIniString(const char* key, const char* def) {
    auto& ini = appstate::appState().oSysIni;
    // The default serves in two cases: when there is no INI object at all, and as the fallback
    // handed to getString.
    return ini ? ini->getString("General", key, Value(def)) : std::string(def);
}

}  // namespace

const std::array<RoleField, 7>& roleFields() {
    // The order of these entries is the order in which addRollen puts the roles at the head of the
    // person list.
    static const std::array<RoleField, 7> roles{{
        {74, "ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2", "NRARBEITGE"},
        {17, "LEITERSICH", "LEITERTEL", "LEITERTEL2", "NRLEITERSI"},
        {19, "SICHERSPR", "SICHERTEL", "SICHERTEL2", "NRSICHERSP"},
        {109, "BRANDSCHBE", "BRANDSTEL", "BRANDSTEL2", "NRBRANDSCH"},
        {110, "ERSTHILFEB", "ERSTHTEL", "ERSTHTEL2", "NRERSTHILF"},
        {114, "TECHLEIT", "TECHLTEL", "TECHLTEL2", "NRTECHLEIT"},
        {113, "BAULEIT", "BAULTEL", "BAULTEL2", "NRBAULEIT"},
    }};
    return roles;
}

std::string plzOrt(const std::string& plz, const std::string& ort) {
    const std::string p = core::allTrim(plz), o = core::allTrim(ort);
    if (p.empty()) return o;
    // The place must be the postcode alone or continue with a blank after it. With "39100", the
    // place "39100 Bolzano" comes back unchanged, "Bolzano" becomes "39100 Bolzano", and "391005
    // X" still gets the postcode in front because its sixth character is a digit.
    if (o.rfind(p, 0) == 0 && (o.size() == p.size() || o[p.size()] == ' ')) return o;
    return p + " " + o;
}

std::string existingPicture(const std::string& path) {
    const std::string p = core::allTrim(path);
    if (p.empty()) return {};
    return os::findFileCaseInsensitive("", p);
}

std::string creditLine(const std::string& language) {
    // Both languages share one INI key, so a line set there replaces the German and the Italian
    // default alike.
    return sysIniString(kCreditLineKey,
                        language == "I" ? kCreditLineDefaultItalian : kCreditLineDefault);
}
std::string coverWebAddress() {
    return core::allTrim(sysIniString(kWebAddressKey, ""));
}

// ---- construction ----

PosPrint::PosPrint(core::Args args)
    : PosPrint(core::argAt(args, 0).isObject() ? core::argAt(args, 0).asObject() : nullptr,
               core::argAt(args, 1).isObject()
                   ? std::dynamic_pointer_cast<data::Pos>(core::argAt(args, 1).asObject())
                   : nullptr) {}

// Creation by name ends here too, with arguments of the wrong type turned into null. A null plan
// is accepted at this point: posField then gives NIL, and initialize is what fails.
PosPrint::PosPrint(core::ObjectPtr owner, std::shared_ptr<data::Pos> pos)
    : oOwner(std::move(owner)), oPos(std::move(pos)) {
    construct();
}

PosPrint::~PosPrint() {
    release();
}

void PosPrint::construct() {
    oFirma = data::openTable<data::Firma>(true);
    // The lookups by contractor number in readLogoUnterschrift and readContractor seek in this
    // order, so it has to be set before either runs.
    if (oFirma->used()) oFirma->setOrder(Value("FirmenNr"));
    cSprache = core::allTrim(posText("SPR"));
    // "E" is accepted as a second code for Italian; from here on cSprache holds just "D" or "I",
    // which field names such as "BeschrI" rely on.
    if (cSprache == "E") cSprache = "I";
    // A damaged language must not make print-text keys and field names that do not exist.
    if (cSprache != "I") cSprache = "D";
    lReadOnly = !appstate::appState().lOpenRW;
}

Value PosPrint::posField(const char* name) const {
    // Without a usable plan the result is NIL, so posText gives "" and isMitteilung gives FALSE
    // rather than failing.
    if (!oPos || !oPos->used()) return Value();
    return oPos->fieldGet(Value(name));
}
std::string PosPrint::posText(const char* name) const {
    return textOf(posField(name));
}
bool PosPrint::isMitteilung() const {
    const Value v = posField("MITTEILUNG");
    return v.isLogical() && v.asLogical();
}

std::string PosPrint::printText(int n) const {
    auto& ini = appstate::appState().oTexteIni;
    if (!ini) return {};
    // The fallback to 'D' covers an empty language, for which there is no first character to take.
    return appstate::printText(*ini, n, cSprache.empty() ? 'D' : cSprache[0]);
}

// ---- initialisation ----

std::string PosPrint::planTitle() const {
    // The document's title follows the print language, whatever language the program speaks.
    const int id = 1361;
    if (cSprache != "I") {
        const std::string* german = core::germanModule()->find(id);
        return german ? *german : "Sicherheitsplan";
    }
    // The module stays in a local until the return, because find hands out a pointer and the text
    // is copied from it while the module is still alive.
    const auto italian =
        os::loadStringModule(appstate::appState().cPrgPath + appstate::kItalianModuleName);
    const std::string* text = italian ? italian->find(id) : nullptr;
    return text ? *text : "Piano di sicurezza";
}

bool PosPrint::initialize() {
    bool result = false;
    // protect returns FALSE when a run-time error broke off the steps. That case and a step that
    // reported FALSE are treated alike, since either can leave a report and open tables behind.
    const bool ran = core::protect([&] { result = initializeSteps(); });
    if (ran && result) return true;
    // Nothing is shown; the object is spent and holds nothing any more.
    release();
    return false;
}

bool PosPrint::initializeSteps() {
    // Tested before anything is created: without the report class or an open plan there is nothing
    // to build, and the title below already needs the plan's BAUSTELLE.
    if (!print::vpeClassExists("VPEREPORT") || !oPos || !oPos->used()) return false;
    const std::string title = planTitle() + " " + core::allTrim(posText("BAUSTELLE"));
    oReport = std::make_unique<print::VpeReport>(appstate::appState().cPrgPath + "POS.vor", title);
    oReport->reportTitle("Kerbato");
    // A plain pointer into the report, valid for as long as oReport lives; release clears it
    // before it destroys the report.
    oDoc = &oReport->vpeDoc();
    // Has to come before the first measurement, which is the logo's further down.
    if (metrics_) oDoc->setMetrics(metrics_);
    // The plan breaks its words as its own language does, whatever the program speaks.
    oDoc->setLanguage(cSprache);
    oDoc->vpeSetDevJobName(title);
    oReport->setPageFormat("A4");
    // The template receives the notice flag as a text: "XX" for a notice plan, empty for a full
    // one.
    oReport->setVariable(core::Symbol("MITTEILUNG"), Value(isMitteilung() ? "XX" : ""));
    oReport->setVariable(core::Symbol("SPR"), Value(cSprache));

    // These prefixes stand directly in front of the text they format, as in cFont12 + part in
    // writeContents.
    cFont7 = "[N 'Arial' S 7]";
    cFont7Rot = "[N 'Arial' S 7 R Rot 900]";
    cFont8 = "[N 'Arial' S 8]";
    cFont8Ce = "[N 'Arial' S 8 CE]";
    cFont9 = "[N 'Arial' S 9]";
    cFont9B = "[N 'Arial' S 9 B]";
    cFont9Ce = "[N 'Arial' S 9 CE]";
    cFont9R = "[N 'Arial' S 9 R]";
    cFont10 = "[N 'Arial' S 10]";
    cFont10B = "[N 'Arial' S 10 B]";
    cFont10Ce = "[N 'Arial' S 10 CE]";
    cFont10R = "[N 'Arial' S 10 R]";
    cFont10BCe = "[N 'Arial' S 10 B Ce]";
    cFont10BCeRot = "[N 'Arial' S 10 B Ce Rot 900]";
    cFont12 = "[N 'Arial' S 12]";
    cFont12B = "[N 'Arial' S 12 B]";
    cFont12BCe = "[N 'Arial' S 12 B CE]";
    cFont16BCe = "[N 'Arial' S 16 B CE]";
    nShadeColor = 0xE6E6E6;
    // The key of the plan's rows in the tables fillData reads, so it must be set before that call.
    nBaustNr = numberOf(posField("BAUSTNR"));

    // Also sets cLogo, which is why the logo is measured after it and not before.
    if (!fillData()) return false;

    const std::string logo = existingPicture(cLogo);
    if (!logo.empty()) {
        // Measured once, for the size read back below. A picture with a zero width or height is
        // dropped and initialisation still succeeds. When the file does not exist at all, cLogo
        // keeps its stored text, so lLogo is the field that tells whether there is a logo to draw.
        oDoc->renderPicture(1000, -1, logo);
        nLogoHeight = oDoc->nRenderHeight();
        nLogoWidth = oDoc->nRenderWidth();
        if (nLogoWidth != 0 && nLogoHeight != 0) {
            cLogo = logo;
            lLogo = true;
        } else {
            debugLine("Error reading dimensions from file " + cLogo);
            cLogo.clear();
            lLogo = false;
        }
    }
    lInitialized = true;
    return true;
}

// ---- the print data ----

namespace {

// A table of the print data opened shared; null when it cannot be used. The caller closes it
// through ClosingServer.
template <class T>
std::shared_ptr<T> openShared(const char* table, bool readOnly) {
    if (!tableThere(table)) return nullptr;
    const Value args[] = {Value(), Value(true), Value(readOnly)};
    auto s = std::make_shared<T>(core::Args(args));
    // A server that was constructed but did not open is turned into null here, so callers need a
    // single test.
    return s->used() ? s : nullptr;
}

// The rows of the plan in a table, positioned on the first one.
template <class T>
std::shared_ptr<T> openPlanRows(const char* table, double baustNr, bool readOnly) {
    auto s = openShared<T>(table, readOnly);
    if (!s) return nullptr;
    s->setOrder(Value("BAUSTNR"));
    // The result of the seek is deliberately left unchecked: forEachPlanRow compares the number of
    // the row itself, so a plan without rows gives an empty array and not a failed step. The order
    // must be set first, as the seek works on it.
    s->seek(Value(data::keyText(baustNr, 10)));
    return s;
}

// Reads the rows of the plan from the server's position on, one call of read for each.
template <class Server, class Read>
void forEachPlanRow(Server& s, double baustNr, Read read) {
    // Stops at the first row of another plan, which is enough because the BAUSTNR order keeps the
    // rows of one plan together. The server must already stand on the first of them.
    for (; !s.eof() && numberOf(s.fieldGet(Value("BAUSTNR"))) == baustNr; s.skip()) read(s);
}

// The plan's rows of a table, one rowOf for each, in place of rows; FALSE when the table cannot
// be used.
template <class T, class Row, class RowOf>
bool readPlanRows(const char* table, double baustNr, bool readOnly, std::vector<Row>& rows,
                  RowOf rowOf) {
    const auto server = openPlanRows<T>(table, baustNr, readOnly);
    ClosingServer closing{server};
    if (!server) return false;
    // Cleared once the table is known to be usable; on failure the caller's rows stay as they
    // were.
    rows.clear();
    forEachPlanRow(*server, baustNr, [&](T& s) { rows.push_back(rowOf(s)); });
    return true;
}

// The rows in the order of their number; rows of the same number keep the order they were read.
template <class Row>
void sortByNumber(std::vector<Row>& rows, double Row::*number) {
    std::stable_sort(rows.begin(), rows.end(),
                     [number](const Row& a, const Row& b) { return a.*number < b.*number; });
}

InformRow informRowOf(data::BufferServer& s, const std::string& lang) {
    // The language letter completes the field names: "D" reads BeschrD and TextD, "I" reads
    // BeschrI and TextI.
    return {numberOf(s.fieldGet(Value("PUNKT"))), fgRaw(s, "Beschr" + lang),
            fgRaw(s, "Text" + lang)};
}

// A person row of the plan; a tax code follows the name on a line of its own, after its label.
PersonRow personRowOf(data::BufferServer& s, const std::string& stNrLabel) {
    PersonRow row;
    row.role = fgText(s, "FUNKTION");
    const std::string stNr = fgRaw(s, "STNR");
    row.name = fgRaw(s, "PNAME");
    // The name loses its trailing blanks just when a tax code follows, so that the line break
    // comes right after it; otherwise it keeps its stored form.
    if (!core::allTrim(stNr).empty())
        row.name = core::rTrim(row.name) + "\r\n" + stNrLabel + ": " + stNr;
    row.phone = fgRaw(s, "TELEFON");
    row.phone2 = fgRaw(s, "TELEFON2");
    row.personNr = numberOf(s.fieldGet(Value("PERSONENNR")));
    return row;
}

// The qualifications 1 to 10 of the person the server stands on: held when dated.
std::array<bool, 10> qualifOf(data::BufferServer& personen) {
    std::array<bool, 10> held{};
    for (int k = 1; k <= 10; ++k) {
        // The tenth field breaks the pattern: 9 reads QUALIF9, 10 reads QUALI10. Qualification k
        // is stored at index k - 1, and an empty or non-date value counts as not held.
        const std::string field = k < 10 ? "QUALIF" + std::to_string(k) : "QUALI10";
        held[size_t(k - 1)] = !dateOf(personen.fieldGet(Value(field))).empty();
    }
    return held;
}

SubRow subRowOf(data::BufferServer& s) {
    // Filled by position, so these values must follow the order of SubRow's members; the empty
    // braces leave plzOrt to be set below.
    SubRow row{fgRaw(s, "FNAME"), fgRaw(s, "ANSPRPER"), fgRaw(s, "TELEFON"), fgRaw(s, "STR"), {},
               fgRaw(s, "BESCHR")};
    const std::string plz = fgText(s, "PLZ"), ort = fgText(s, "ORT");
    // "39100" and "Bolzano" give "39100-Bolzano"; the hyphen also stays when just one of the two
    // is filled, as in "39100-".
    if (!plz.empty() || !ort.empty()) row.plzOrt = plz + "-" + ort;
    return row;
}

// A work section with its machines text in the language spr.
ArbAbRow arbAbRowOf(data::PosArb& arb, const Value& spr) {
    // Set before maschinenBeschreibung is called further down, whose text is wanted in this
    // language.
    arb.setSpr(spr);
    ArbAbRow row;
    row.posNr = numberOf(arb.fieldGet(Value("POSNR")));
    row.arbAb = fgRaw(arb, "ARBAB");
    row.beschr = fgRaw(arb, "BESCHR");
    row.maschinen = arb.maschinenBeschreibung();
    row.bemerk = fgRaw(arb, "BEMERK");
    row.beginn = dateOf(arb.fieldGet(Value("BEGINN")));
    row.ende = dateOf(arb.fieldGet(Value("ENDE")));
    row.gefahr = fgRaw(arb, "GEFAHR");
    const Value third = arb.fieldGet(Value("GEFDRITTE"));
    row.gefDritte = third.isLogical() && third.asLogical();
    row.schutzM = fgRaw(arb, "SCHUTZM");
    row.anzMa = numberOf(arb.fieldGet(Value("ANZMA")));
    return row;
}

AllgRow allgRowOf(data::BufferServer& s) {
    return {numberOf(s.fieldGet(Value("POSNR"))), fgRaw(s, "BESCHR"), fgRaw(s, "SCHUTZM"),
            fgRaw(s, "BEMERK")};
}

}  // namespace

// The person table must be open before readPersonen, because findPerson uses it without a null
// test. Neither a missing contractor nor a person table that did not open fails the whole, whereas
// the chained steps stop at the first that cannot use its table, and initialize then fails.
bool PosPrint::fillData() {
    readLogoUnterschrift();
    openPersonen();
    return readInform() && readPersonen() && readSubunternehmen() && readArbAb() && readAllgef();
}

void PosPrint::readLogoUnterschrift() {
    if (!oFirma || !oFirma->used()) return;
    bool found;
    // The single version takes the first contractor record whatever number the plan carries;
    // otherwise the plan's FIRMENNR decides, as a key of width 4. With no record found, logo and
    // signature stay empty.
    if (appstate::isEinzelVersion()) {
        oFirma->goTop();
        found = !oFirma->eof();
    } else {
        found = oFirma->seek(Value(data::keyText(numberOf(posField("FIRMENNR")), 4)));
    }
    if (!found) return;
    cLogo = fgText(*oFirma, "LOGO");
    cUnterschrift = fgText(*oFirma, "UNTERSCHR");
}

void PosPrint::openPersonen() {
    oPersonen = data::openTable<data::Personen>(true);
    if (oPersonen->used()) oPersonen->setOrder(Value("PERSONENNR"));
}

bool PosPrint::findPerson(double personNr) {
    // On success the server is left standing on the person, and callers read its fields straight
    // afterwards. Numbers of 0 or below mean no person and are not looked up.
    return personNr > 0 && oPersonen->used() && oPersonen->seek(Value(data::keyText(personNr, 10)));
}

bool PosPrint::readInform() {
    const auto s = openShared<data::Inform>("INFORM", lReadOnly);
    ClosingServer closing{s};
    if (!s) return false;
    s->setOrder(Value("Typ"));
    // A notice plan takes the texts of type AUFW, a full plan those of type ALLG. The loop below
    // compares the trimmed type of each row, so it ends at the first row of another type.
    const std::string kind = isMitteilung() ? "AUFW" : "ALLG";
    const std::string lang = core::rTrim(cSprache);
    aInform.clear();
    s->seek(Value(kind), true);
    for (; !s->eof() && core::rTrim(textOf(s->fieldGet(Value("TYP")))) == kind; s->skip())
        aInform.push_back(informRowOf(*s, lang));
    sortByNumber(aInform, &InformRow::punkt);
    return true;
}

// Builds the list in two stages: the plan's roles first, then its own person rows. The lookups in
// the person table come last because readPersonenDaten walks the complete list.
bool PosPrint::readPersonen() {
    ClosingServer closing{openPlanRows<data::PosPers>("POSPERS", nBaustNr, lReadOnly)};
    if (!closing.server) return false;
    aPersonen.clear();
    addRollen();
    dDruckDatum = dateOf(posField("DRUCKDATUM"));
    // A plan without a print date is dated today.
    if (dDruckDatum.empty()) dDruckDatum = core::Date::today();
    const std::string stNrLabel = printText(70);
    forEachPlanRow(*closing.server, nBaustNr,
                   [&](data::BufferServer& s) { aPersonen.push_back(personRowOf(s, stNrLabel)); });
    // The plan's rows are all copied by now, so the table need not stay open during the lookups.
    closing.server->close();
    readPersonenDaten();
    readUnterschriften();
    return true;
}

void PosPrint::addRollen() {
    for (const RoleField& r : roleFields()) {
        // The name alone decides: a role with a phone or a person number but no name is left out.
        if (core::allTrim(posText(r.name)).empty()) continue;
        PersonRow row;
        row.role = printText(r.text);
        row.name = posText(r.name);
        row.phone = posText(r.phone);
        row.phone2 = posText(r.phone2);
        row.personNr = numberOf(posField(r.nr));
        aPersonen.push_back(std::move(row));
    }
}

void PosPrint::readPersonenDaten() {
    for (PersonRow& row : aPersonen) {
        // A row whose person is not found keeps its empty matriculation, empty signature and unset
        // qualifications.
        if (!findPerson(row.personNr)) continue;
        row.matrikel = fgText(*oPersonen, "MATRIKEL");
        row.unterschr = fgText(*oPersonen, "UNTERSCHR");
        row.qualif = qualifOf(*oPersonen);
    }
}

void PosPrint::readUnterschriften() {
    // Pairs each person number field of the plan with the signature field it fills. A person who
    // is not found leaves the target untouched. NRSK has no entry in roleFields, so it is looked
    // up here without being listed as a role.
    const std::pair<const char*, std::string*> signatures[] = {
        {"NRARBEITGE", &cUnterschriftAg},
        {"NRLEITERSI", &cUnterschriftLs},
        {"NRSICHERSP", &cUnterschriftSp},
        {"NRSK", &cUnterschriftSk},
    };
    for (const auto& [field, target] : signatures)
        if (findPerson(numberOf(posField(field)))) *target = fgText(*oPersonen, "UNTERSCHR");
}

bool PosPrint::readSubunternehmen() {
    // Not sorted afterwards, unlike the work sections and hazards: the rows keep the order in
    // which the table delivers them.
    return readPlanRows<data::PosSub>("POSSUB", nBaustNr, lReadOnly, aSubunter, subRowOf);
}

bool PosPrint::readArbAb() {
    aArbAb.clear();
    // A notice plan succeeds with an empty array before POSARB is touched, so that table is not
    // needed for it.
    if (isMitteilung()) return true;
    // The plan's own language code goes in here, not the normalised cSprache: a plan stored with
    // "E" passes "E" on.
    const Value spr(core::allTrim(posText("SPR")));
    if (!readPlanRows<data::PosArb>("POSARB", nBaustNr, lReadOnly, aArbAb,
                                    [&](data::PosArb& arb) { return arbAbRowOf(arb, spr); }))
        return false;
    sortByNumber(aArbAb, &ArbAbRow::posNr);
    return true;
}

bool PosPrint::readAllgef() {
    // Read for a notice plan too, although runParts leaves the hazards part out there, so POSALLG
    // has to be usable for both kinds of plan.
    if (!readPlanRows<data::PosAllg>("POSALLG", nBaustNr, lReadOnly, aAllgef, allgRowOf))
        return false;
    sortByNumber(aAllgef, &AllgRow::posNr);
    return true;
}

// ---- the run ----

void PosPrint::readContractor() {
    if (!oFirma || !oFirma->used()) return;
    // When the plan's contractor is not found, the contractor fields stay as they are, and the run
    // goes on.
    if (!oFirma->seek(Value(data::keyText(numberOf(posField("FIRMENNR")), 4)))) return;
    const bool italian = cSprache == "I";
    // An Italian plan prefers the Italian field and falls back to the general one when that is
    // empty: with STRASSEI empty the street comes from STR. A German plan takes the general field
    // in any case.
    auto either = [&](const char* italianField, const char* field) {
        const std::string i = fgText(*oFirma, italianField);
        return italian && !i.empty() ? i : fgText(*oFirma, field);
    };
    const std::string nameI = core::rTrim(fgRaw(*oFirma, "FNAMEI"));
    cFName = italian && !nameI.empty() ? nameI : core::rTrim(fgRaw(*oFirma, "FNAME"));
    cStrasse = either("STRASSEI", "STR");
    cPlz = fgText(*oFirma, "PLZ");
    cOrt = either("ORTI", "ORT");
    cMwStNr = fgText(*oFirma, "MWSTNR");
    cTelefon = fgText(*oFirma, "TELEFON");
    cAmName = fgText(*oFirma, "AMNAME");
    cAmTelefon = fgText(*oFirma, "AMTELEFON");
    cAmEmail = fgText(*oFirma, "AMEMAIL");
    cQmDoc = fgText(*oFirma, "QMDOC");
}

// The parts follow one another on a shared page counter, so their order here decides the page
// numbers in the contents. The traces write that counter between the parts.
void PosPrint::runParts() {
    auto trace = [&](const char* text) { debugLine(text + std::to_string(nPage)); };
    trace("vor PrintDeckblatt:");
    printDeckblatt();
    trace("nach PrintDeckblatt, vor PrintInform:");
    printInform();
    trace("nach PrintInform, vor PrintMitarbeiter:");
    printMitarbeiter();
    trace("nach PrintMitarbeiter, vor PrintSubunternehmen:");
    printSubunternehmen();
    trace("nach PrintSubunternehmen, vor PrintArbAb:");
    printArbAb();
    trace("nach PrintArbAb, vor PrintAllgef:");
    // A notice plan ends after the work sections; its contents list in writeContents has three
    // rows to match.
    if (!isMitteilung()) {
        printAllgef();
        printLaermGefahr();
        printPsa();
    }
}

// Gives the lowest first page, with "+" when the pages of the entries add up to more than one.
// Workers on page 3 with one page and subcontractors from page 4 with two give "3+"; the workers
// alone give "3". Null entries and those without pages are skipped, and first == 0 means that no
// page has been taken yet.
std::string PosPrint::pagesText(const std::vector<const PartEntry*>& entries) {
    int first = 0, count = 0;
    for (const PartEntry* e : entries) {
        if (!e || e->count <= 0) continue;
        if (first == 0 || e->firstPage < first) first = e->firstPage;
        count += e->count;
    }
    if (count == 0) return {};
    return std::to_string(first) + (count > 1 ? "+" : "");
}

void PosPrint::writeContents() {
    // Page 1's own frame: the rows stand at the cover's left margin, whatever the last part
    // left behind. Every part has its row; a part that printed nothing has no page after the
    // label.
    oDoc->vpeGotoPage(1);
    const long left = oDoc->nLeftMargin(), right = oDoc->nRightMargin();
    const std::string label = cFont12 + printText(15) + "  ";
    const std::string part = core::rTrim(printText(8));
    // Rendered just to measure the height of one row, which with 40 units (4 mm) added is the
    // distance between rows. A height of 50 would put the rows at 1520, 1610, 1700 and so on.
    oDoc->renderSp(left, 1520, print::COORDFREE, print::COORDFREE, cFont12 + part);
    const long step = oDoc->nRenderHeight() + 40;
    long y = 1520;
    auto entry = [&](int key) -> const PartEntry* {
        for (const PartEntry& e : aParts)
            if (e.key == key) return &e;
        // A part without an entry gives null, which pagesText skips, so its row is written with no
        // page number.
        return nullptr;
    };
    auto row = [&](int number, int title, const std::vector<const PartEntry*>& entries) {
        const std::string pages = pagesText(entries);
        oDoc->vpeGotoPage(1);
        oDoc->writeSp(left, y, print::COORDFREE, print::COORDFREE,
                      cFont12 + part + " " + std::to_string(number));
        oDoc->writeSp(left + 260, y, print::COORDFREE, print::COORDFREE,
                      cFont12 + core::rTrim(printText(title)));
        // The line takes its y from the bottom of the last output, so it has to follow the title
        // directly; after the page label it would take that text's bottom instead.
        oDoc->line(left, print::COORDLASTBOTTOM, right, print::COORDLASTBOTTOM);
        oDoc->writeSp(left + 1530, y, print::COORDFREE, print::COORDFREE, label + pages);
        y += step;
    };
    if (isMitteilung()) {
        // Three rows: the information, the subcontracting data (workers and subcontractors
        // together) and the description of the order.
        row(1, 1001, {entry(kPartInform)});
        row(2, 65, {entry(kPartMitarbeiter), entry(kPartSubunternehmen)});
        row(3, 66, {entry(kPartArbAb)});
        return;
    }
    const int keys[] = {kPartInform, kPartMitarbeiter, kPartSubunternehmen,
                        kPartArbAb,  kPartAllgef,      kPartLaermGefahr,
                        kPartPsa};
    // Row number and part key differ because key 5 is not used: i = 4 writes row 5 with title text
    // 1005 for kPartAllgef, whose key is 6.
    for (int i = 0; i < 7; ++i) row(i + 1, 1001 + i, {entry(keys[i])});
}

Value PosPrint::process(const Value& lShow, const Value& lNoPrint, const Value& cFileName) {
    // The one path that returns FALSE. A run that breaks off or cannot save its file shows a
    // message and returns NIL like a successful one.
    if (!lInitialized && !initialize()) return Value(false);
    const bool show = lShow.isLogical() ? lShow.asLogical() : true;
    bool saveFailed = false;
    const bool ran = core::protect([&] {
        readContractor();
        runParts();
        // With nFussStart still at 0 the loop does not run and no footer is drawn. A page that
        // vpeGotoPage cannot reach is passed over.
        for (int n = nFussStart; n >= 1 && n <= nPage; ++n)
            if (oDoc->vpeGotoPage(n)) printFussZeile(Value(true));
        // Must follow runParts, since the page numbers come from the part table that is filled
        // while the parts print.
        writeContents();
        if (cFileName.isString() && !cFileName.asString().empty())
            saveFailed = !oReport->saveToFile(cFileName.asString());
        // Saving comes first, and a failed save also holds back the print, so the user gets the
        // message about the file instead.
        if (!saveFailed && !(lNoPrint.isLogical() && lNoPrint.asLogical())) oReport->print(show);
    });
    if (!ran) {
        // The document of a broken-off run is closed before the message appears.
        oDoc->vpeCloseDoc();
        core::msgBox(
            Value(), Value(""),
            Value(core::parmSubst(core::resString(1124, "Fehler beim Druck der Baustelle %1!"),
                                  data::numberText(nBaustNr))));
    } else if (saveFailed) {
        core::errBox(Value(),
                     Value(core::parmSubst(
                         core::resString(2020, "Die Datei %1 konnte nicht geschrieben werden!"),
                         cFileName.asString())));
    }
    // The report's own cleanup has to come first, because cleanup() destroys the report through
    // release.
    if (oReport) oReport->cleanup();
    cleanup();
    return Value();
}

void PosPrint::cleanup() {
    oOwner = nullptr;
    aAllgef.clear();
    aArbAb.clear();
    aSubunter.clear();
    aPersonen.clear();
    aInform.clear();
    // Drops the reference without closing the server, which belongs to the caller. Without a plan,
    // any later initialize on this object returns FALSE.
    oPos = nullptr;
    aParts.clear();
    release();
}

// Runs more than once in an object's life, from a failed initialize, from cleanup and again from
// the destructor. The null and used() tests make the repeated calls do nothing.
void PosPrint::release() {
    // A spent object initialises anew, and fails without its plan, when it is used again.
    lInitialized = false;
    oDoc = nullptr;
    oReport.reset();
    if (oFirma && oFirma->used()) oFirma->close();
    oFirma = nullptr;
    if (oPersonen && oPersonen->used()) oPersonen->close();
    oPersonen = nullptr;
}

}  // namespace kb::planprint
