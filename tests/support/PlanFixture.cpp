/*
 * Fills a temporary data folder with firms, persons, plans and their rows, and points the
 * process-wide application state at it, so that tests print from known data. The constructor saves
 * the state, redirects it and then writes the base records; the destructor closes the tables and
 * puts the state back. Further methods append larger sets of plans on top, or change single
 * records. Each record goes through the table classes in a short cycle of open, write, commit and
 * close, and the bulk steps end by closing every table, so no server should be held across them.
 */
#include "support/PlanFixture.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>

#include "appstate/EnhancedAppState.h"
#include "appstate/PrintTexts.h"
#include "data/CatalogueTables.h"
#include "data/DataRegistration.h"
#include "data/DictDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Date.h"

namespace kb::test {

using core::Value;
using Fields = std::vector<std::pair<std::string, Value>>;

// Holds the state fields that the constructor replaces. The constructor fills it from one braced
// list, so the order of the members here must match the order of that list: two strings in swapped
// places would still compile, and the destructor would then restore them into the wrong fields.
struct PlanFixture::SavedState {
    std::string prgPath, dataPath, typ, language;
    std::shared_ptr<files::IniFileSpec> texte, sys;
    bool openRw = false;
    core::ObjectPtr maschGer;
};

namespace {

// Draws a white picture with a frame and a rising diagonal, so that its edges and its direction
// can be seen in print. The pen is 6 wide, so the frame is inset by 3 to stay inside the picture:
// at 600 by 200 its upright sides lie at x 3 and 596. The painter has to end before the image is
// saved. A failed save ends only this function; the caller goes on.
void makePicture(const std::string& path, int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(colour, 6));
    p.drawRect(3, 3, w - 7, h - 7);
    p.drawLine(0, h - 1, w - 1, 0);
    p.end();
    ASSERT_TRUE(img.save(QString::fromStdString(path))) << path;
}

// Appends one record through the table class.
template <class T>
void add(const Fields& fields) {
    auto server = data::openTable<T>(false);
    // A failed assertion returns from this function only: the test is marked as failed, but the
    // caller goes on with its next record. When a fixture reports several failures, the first one
    // is therefore the one to look at.
    ASSERT_TRUE(server->used());
    // The plan rows keep their positions under their plan order.
    if constexpr (std::is_base_of_v<data::PlanRowTable, T>) server->setOrder(Value("BAUSTNR"));
    // The new record must exist before the fields are put, since fieldPut writes to the server's
    // current record. Fields that the list does not name are left as append made them.
    ASSERT_TRUE(server->append());
    for (const auto& [name, value] : fields) server->fieldPut(Value(name), value);
    // The same line serves every table, so the message carries the server's class name to tell
    // which one refused the commit.
    ASSERT_TRUE(server->commit(Value())) << server->className().name();
    server->close();
}

// Changes one existing record: it selects the order, seeks the key and writes the given fields.
// The key is text and has to be built with the width that belongs to the order, as the three
// callers do with keyText. When the key is not found, the assertion shows it and returns before
// anything is written.
template <class T>
void update(const char* order, const std::string& key, const Fields& fields) {
    auto server = data::openTable<T>(false);
    ASSERT_TRUE(server->used());
    server->setOrder(Value(order));
    ASSERT_TRUE(server->seek(Value(key))) << key;
    // An existing record is locked before its fields are put, and the lock is given back only
    // after the commit, so that the change is written while the record is still held.
    ASSERT_TRUE(server->lockCurrentRecord());
    for (const auto& [name, value] : fields) server->fieldPut(Value(name), value);
    ASSERT_TRUE(server->commit(Value()));
    server->unlock();
    server->close();
}

// Takes the day first, as dates are written in German, and turns the order round for fromYmd:
// day(14, 5, 2012) is 14 May 2012. All three arguments are plain integers, so a swapped day and
// month would go unnoticed by the compiler.
core::Date day(int d, int m, int y) {
    return core::Date::fromYmd(y, m, d);
}

// Writes the rows that hang on one plan, tied to it by BAUSTNR. Where a table has a POSNR and gets
// two rows, position 2 is appended before position 1: a reader that follows the record order shows
// them the wrong way round, and one that follows the plan order shows 1 first. Tests that rely on
// this would lose their point if the rows were sorted here.
void addPlanRows(double nr, bool full) {
    const Value plan(nr);
    // The function has blanks on both sides, so a printed "Maurer" shows that the reader trimmed
    // it. This row has both phone numbers but no STNR; the next one has it the other way round.
    add<data::PosPers>({{"BAUSTNR", plan},
                        {"PERSONENNR", Value(PlanFixture::kWorker)},
                        {"FUNKTION", Value("  Maurer ")},
                        {"PNAME", Value("Walter Zwei")},
                        {"TELEFON", Value("0471 22")},
                        {"TELEFON2", Value("333 22")}});
    add<data::PosPers>({{"BAUSTNR", plan},
                        {"PERSONENNR", Value(PlanFixture::kEmployer)},
                        {"FUNKTION", Value("Polier")},
                        {"PNAME", Value("Anna Eins")},
                        {"STNR", Value("NSARNA70A01A952X")}});
    // The postcode carries a blank on each side and the place is not set at all, while the second
    // firm has a place but neither street nor postcode. Between them the two rows cover an address
    // with parts missing at either end.
    add<data::PosSub>({{"BAUSTNR", plan},
                       {"POSNR", Value(2)},
                       {"FNAME", Value("Dach GmbH")},
                       {"ANSPRPER", Value("Herr Dach")},
                       {"TELEFON", Value("0471 99")},
                       {"STR", Value("Dachweg 2")},
                       {"PLZ", Value(" 39100 ")},
                       {"BESCHR", Value("Dachdeckerarbeiten")}});
    add<data::PosSub>({{"BAUSTNR", plan},
                       {"POSNR", Value(1)},
                       {"FNAME", Value("Elektro AG")},
                       {"ORT", Value("Meran")},
                       {"BESCHR", Value("Elektroinstallation")}});
    // Names its machines by number in MASCHINENM, as a list parted by "|". The numbers 1 and 2 are
    // those of the two MaschGer records that the constructor adds. The next section uses free text
    // in MASCHINEN instead, and has neither dates nor dangers.
    add<data::PosArb>({{"BAUSTNR", plan},
                       {"POSNR", Value(2)},
                       {"ARBAB", Value("Mauerwerk")},
                       {"BESCHR", Value("Mauern hochziehen")},
                       {"MASCHINENM", Value("1|2")},
                       {"BEGINN", Value(day(2, 3, 2026))},
                       {"ENDE", Value(day(30, 4, 2026))},
                       {"GEFAHR", Value("Absturz")},
                       {"GEFDRITTE", Value(true)},
                       {"SCHUTZM", Value("Gerüst")},
                       {"ANZMA", Value(4)}});
    add<data::PosArb>({{"BAUSTNR", plan},
                       {"POSNR", Value(1)},
                       {"ARBAB", Value("Aushub")},
                       {"MASCHINEN", Value("Bagger")},
                       {"BEMERK", Value("zuerst")}});
    add<data::PosAllg>({{"BAUSTNR", plan},
                        {"POSNR", Value(2)},
                        {"BESCHR", Value("Lärm")},
                        {"SCHUTZM", Value("Gehörschutz")},
                        {"BEMERK", Value("laut")}});
    add<data::PosAllg>({{"BAUSTNR", plan},
                        {"POSNR", Value(1)},
                        {"BESCHR", Value("Staub")},
                        {"SCHUTZM", Value("Maske")}});
    add<data::PosGefSt>({{"BAUSTNR", plan},
                         {"POSNR", Value(1)},
                         {"BESCHR", Value("Zement")},
                         {"VERWEND", Value("Mörtel")}});
    (void)full;
}

}  // namespace

// The cast to int matters for the name: to_string of a double would write six decimals,
// "person21.000000.png", where this gives "person21.png". The method only builds the path. The
// constructor draws files for the employer, the safety head and the coordinator, so a path for
// another number names no picture.
std::string PlanFixture::personSignatureFile(double personNr) const {
    return pictureFolder() + "person" + std::to_string(static_cast<int>(personNr)) + ".png";
}

// Saves every state field it is going to replace before it touches the first one, then builds the
// folders, redirects the state, draws the pictures and writes the records. The plans come last,
// after the firms, persons and machines whose numbers they carry. A state field that is newly
// replaced here also needs a place in SavedState and a line in the destructor.
PlanFixture::PlanFixture() : saved_(std::make_unique<SavedState>()) {
    data::registerDataClasses();
    auto& s = appstate::appState();
    *saved_ = {s.cPrgPath,  s.cDataPath, s.cTyp,    s.cLanguage,
               s.oTexteIni, s.oSysIni,   s.lOpenRW, s.oMaschGer};
    // The folder must exist before its path goes into the state and before the first table is
    // opened.
    data_ = std::make_unique<data::test::DataFolder>();

    // copy_file throws when a report is missing from the source tree. The copies are made before
    // this constructor assigns any state field, which matters because a destructor does not run
    // for an object whose constructor threw.
    for (const char* report : {"POS.vor", "DokumentListe.VOR"})
        std::filesystem::copy_file(std::string(KB_SOURCE_DIR) + "/resources/print/" + report,
                                   program_.file(report));
    s.cPrgPath = program_.folder();
    s.cDataPath = data_->folder();
    s.cTyp = "M";
    s.cLanguage = "D";
    s.lOpenRW = false;
    s.oMaschGer = nullptr;
    s.oTexteIni =
        std::make_shared<files::IniFileSpec>(appstate::printTextIniPath(program_.folder()));
    appstate::loadDruckTexte(*s.oTexteIni);
    // The file name is appended without a separator, so the folder's path has to end with one for
    // the file to lie inside it. setGeneral later writes into this same object.
    s.oSysIni = std::make_shared<files::IniFileSpec>(data_->folder() + "Kerbato2.ini");

    makePicture(logoFile(), 600, 200, Qt::blue);
    makePicture(firmSignatureFile(), 300, 100, Qt::black);
    // The worker is left out on purpose of the data: his person record further down names no
    // signature either, so the set has a person without a picture.
    for (double nr : {kEmployer, kSafetyHead, kCoordinator})
        makePicture(personSignatureFile(nr), 300, 100, Qt::darkGreen);

    // The firm with both languages: name, street and place have an Italian counterpart. It has a
    // logo and a signature but no QMDOC, which only the second firm sets.
    add<data::Firma>({{"FIRMENNR", Value(kFirm)},
                      {"FNAME", Value("Bau Eins GmbH")},
                      {"FNAMEI", Value("Costruzioni Uno Srl")},
                      {"STR", Value("Hauptstraße 1")},
                      {"STRASSEI", Value("Via Principale 1")},
                      {"PLZ", Value("39100")},
                      {"ORT", Value("Bozen")},
                      {"ORTI", Value("Bolzano")},
                      {"MWSTNR", Value("IT01234567890")},
                      {"TELEFON", Value("0471 123456")},
                      {"AMNAME", Value("Dr. Arzt")},
                      {"LOGO", Value(logoFile())},
                      {"UNTERSCHR", Value(firmSignatureFile())}});
    // The opposite of the first firm: it has a QMDOC but no logo, no signature and no Italian
    // name, street or place. The Italian plan below belongs to this firm, so a print in Italian
    // meets a firm whose Italian fields were not set.
    add<data::Firma>({{"FIRMENNR", Value(kQmFirm)},
                      {"FNAME", Value("Zweite Bau KG")},
                      {"STR", Value("Nebenweg 2")},
                      {"PLZ", Value("39012")},
                      {"ORT", Value("Meran")},
                      {"QMDOC", Value("QM-Dok 7.1")}});

    // The first and the last qualification are set, which covers both spellings of the field
    // names: QUALIF1 to QUALIF9, then QUALI10 without the F. MATRIKEL has blanks on both sides.
    add<data::Personen>({{"PERSONENNR", Value(kEmployer)},
                         {"PNAME", Value("Anna Eins")},
                         {"FIRMENNR", Value(kFirm)},
                         {"MATRIKEL", Value(" M-11 ")},
                         {"UNTERSCHR", Value(personSignatureFile(kEmployer))},
                         {"QUALIF1", Value(day(1, 2, 2020))},
                         {"QUALI10", Value(day(3, 4, 2021))}});
    add<data::Personen>({{"PERSONENNR", Value(kSafetyHead)},
                         {"PNAME", Value("Bernd Leiter")},
                         {"FIRMENNR", Value(kFirm)},
                         {"MATRIKEL", Value("M-12")},
                         {"UNTERSCHR", Value(personSignatureFile(kSafetyHead))},
                         {"QUALIF5", Value(day(5, 5, 2019))}});
    // Has no signature and no qualification dates.
    add<data::Personen>({{"PERSONENNR", Value(kWorker)},
                         {"PNAME", Value("Walter Zwei")},
                         {"FIRMENNR", Value(kFirm)},
                         {"MATRIKEL", Value("M-13")}});
    // Belongs to no firm: FIRMENNR is not set, and neither is MATRIKEL. The plans reach this
    // record through NRSK alone.
    add<data::Personen>({{"PERSONENNR", Value(kCoordinator)},
                         {"PNAME", Value("Sara Koordinator")},
                         {"UNTERSCHR", Value(personSignatureFile(kCoordinator))}});

    // Point 2 is appended before point 1, so here too the right order can only come from PUNKT and
    // not from the order of the records.
    add<data::Inform>({{"TYP", Value("ALLG")},
                       {"PUNKT", Value(2)},
                       {"BESCHRD", Value("Zweiter Punkt")},
                       {"BESCHRI", Value("Secondo punto")},
                       {"BESCHRE", Value("Second point")},
                       {"TEXTD", Value("Text zwei")},
                       {"TEXTI", Value("Testo due")},
                       {"TEXTE", Value("Text two")}});
    // Has no English heading or text, unlike point 2, so the English plan meets an entry whose
    // fields for its language were not set.
    add<data::Inform>({{"TYP", Value("ALLG")},
                       {"PUNKT", Value(1)},
                       {"BESCHRD", Value("Erster Punkt")},
                       {"BESCHRI", Value("Primo punto")},
                       {"TEXTD", Value("Text eins")},
                       {"TEXTI", Value("Testo uno")}});
    // A point of another TYP with the same number 1 as the entry above; a reader has to select by
    // TYP as well as by PUNKT. Only its German fields are set.
    add<data::Inform>({{"TYP", Value("AUFW")},
                       {"PUNKT", Value(1)},
                       {"BESCHRD", Value("Weitervergabe")},
                       {"TEXTD", Value("Alle Arbeiten werden weitergegeben")}});

    add<data::MaschGer>({{"MASCHGERNR", Value(1)},
                         {"BESCHRD", Value("Kran")},
                         {"BESCHRI", Value("Gru")},
                         {"BESCHRE", Value("Crane")}});
    add<data::MaschGer>({{"MASCHGERNR", Value(2)},
                         {"BESCHRD", Value("Mischer")},
                         {"BESCHRI", Value("Betoniera")},
                         {"BESCHRE", Value("Mixer")}});

    add<data::ArtTaet>({{"ARTTAET", Value("BOHR")},
                        {"BESCHRD", Value("Bohren")},
                        {"BESCHRI", Value("Perforare")},
                        {"BESCHRE", Value("Drilling")}});
    add<data::ArtTaet>({{"ARTTAET", Value("SAEG")},
                        {"BESCHRD", Value("Sägen")},
                        {"BESCHRI", Value("Segare")},
                        {"BESCHRE", Value("Sawing")}});
    addNoiseRating(kFirm, "BOHR", 85.5, "Dr. Laut");
    // This rating and the next two each lack one thing: the code is empty, the code "XXXX" has no
    // ArtTaet record here, and the result is 0. The first firm so has four ratings, of which only
    // the one for "BOHR" is complete. The last text of each says what it lacks.
    addNoiseRating(kFirm, "", 90, "ohne Art");
    addNoiseRating(kFirm, "XXXX", 91, "unbekannte Art");
    addNoiseRating(kFirm, "SAEG", 0, "ohne Ergebnis");
    // The only rating of the second firm. Its code "SAEG" is also used above with the result 0, so
    // a reader that forgets to select by firm would find the wrong one.
    addNoiseRating(kQmFirm, "SAEG", 92.3, "Ing. Rossi");

    // The role fields shared by the plans that have roles. Only the employer, the safety head and
    // the coordinator come with a person number; the other roles have a name alone, so nothing
    // leads from them to a person record. The coordinator's name and street have blanks around
    // them.
    const Fields roles = {
        {"ARBEITGEBE", Value("Anna Eins")},
        {"ARBGEBTEL", Value("0471 11")},
        {"ARBGEBTEL2", Value("333 11")},
        {"NRARBEITGE", Value(kEmployer)},
        {"LEITERSICH", Value("Bernd Leiter")},
        {"LEITERTEL", Value("0471 12")},
        {"NRLEITERSI", Value(kSafetyHead)},
        {"SICHERSPR", Value("Carla Sprecher")},
        {"BRANDSCHBE", Value("Dieter Brand")},
        {"ERSTHILFEB", Value("Eva Hilfe")},
        {"TECHLEIT", Value("Franz Technik")},
        {"BAULEIT", Value("Gerd Bau")},
        {"NRSK", Value(kCoordinator)},
        {"SKNAME", Value(" Sara Koordinator ")},
        {"SKSTR", Value(" Koordweg 3 ")},
        {"SKPLZ", Value("39100")},
        {"SKORT", Value("Bozen")},
        {"SKTEL", Value("0471 14")},
        {"SKSTNR", Value("KRDSRA80A41A952Y")},
    };
    // Writes one plan record and, for a plan with roles, its rows too. The roles and the rows
    // always come together, so a plan without roles is also one without persons, sections and
    // substances. The client and owner fields are the same in every plan made here.
    auto plan = [&](double nr, double firm, const char* spr, bool notice, const char* site,
                    bool withRoles) {
        Fields f = {{"BAUSTNR", Value(nr)},
                    {"FIRMENNR", Value(firm)},
                    {"SPR", Value(spr)},
                    {"MITTEILUNG", Value(notice)},
                    {"BAUSTELLE", Value(site)},
                    {"STR", Value("Baustellenweg 5")},
                    {"PLZ", Value("39100")},
                    {"ORT", Value("Bozen")},
                    {"AUFGEBER", Value("Gemeinde Bozen")},
                    {"ASTR", Value("Rathausplatz 1")},
                    {"APLZ", Value("39100")},
                    {"AORT", Value("Bozen")},
                    {"ATELEFON", Value("0471 997111")},
                    {"ASTNR", Value("00389240219")},
                    {"BHNAME", Value("Bauherr Huber")},
                    {"BHSTR", Value("Huberweg 9")},
                    {"BHPLZ", Value("39012")},
                    {"BHORT", Value("Meran")}};
        // Only this plan has a print date; for the others the field is not set, so a test that
        // needs a date there has to write it with updatePlan.
        if (nr == kFullPlan) f.emplace_back("DRUCKDATUM", Value(day(14, 5, 2012)));
        // The shared fields are appended to the list before the record is written, so the plan and
        // its roles go into the table with one append.
        if (withRoles) f.insert(f.end(), roles.begin(), roles.end());
        add<data::Pos>(f);
        if (withRoles) addPlanRows(nr, !notice);
    };
    plan(kFullPlan, kFirm, "D", false, "Wohnanlage Sonnenhof", true);
    plan(kNoticePlan, kFirm, "D", true, "Schule Mitte", true);
    plan(kItalianPlan, kQmFirm, "I", false, "Scuola Centro", true);
    plan(kEnglishPlan, kFirm, "E", false, "Harbour Site", true);
    // The bare plan has an empty site name, no roles and no rows, and gives its firm as the
    // literal number 99 instead of one of the named constants. Its address, client and owner
    // fields are still filled.
    plan(kBarePlan, 99, "D", false, "", false);
    // Leaves no work area open behind the set-up, so that a test starts from closed tables.
    closeEveryTable();
}

// The order matters: the tables are closed while their folder still exists, then the state goes
// back to its former values, and the folder is let go last, when no path in the state leads to it
// any more.
PlanFixture::~PlanFixture() {
    closeEveryTable();
    auto& s = appstate::appState();
    s.cPrgPath = saved_->prgPath;
    s.cDataPath = saved_->dataPath;
    s.cTyp = saved_->typ;
    s.cLanguage = saved_->language;
    s.oTexteIni = saved_->texte;
    s.oSysIni = saved_->sys;
    s.lOpenRW = saved_->openRw;
    s.oMaschGer = saved_->maschGer;
    data_.reset();
}

// Works on the work areas of the whole process, not just on those this fixture opened. A server
// that a test still holds, such as one from openPlan, loses its work area as well and must be
// opened again. addCompletePlans and addDictionaryPlans end with this call.
void PlanFixture::closeEveryTable() {
    dbserver::DbServer::workAreas().closeAll();
    // The dictionary's servers lost their work areas too: the next reader opens them again,
    // so that they never read through a number that a later table was given.
    data::dictForget();
}

// Answers an open server placed on the plan's record; the caller closes it or leaves that to
// closeEveryTable. The checks are EXPECT because an ASSERT cannot leave a function that returns a
// value. With an unknown number the test is marked as failed, but the server still comes back and
// does not stand on the wanted record.
std::shared_ptr<data::Pos> PlanFixture::openPlan(double baustNr) const {
    auto pos = data::openTable<data::Pos>(false);
    EXPECT_TRUE(pos->used());
    pos->setOrder(Value("BAUSTNR"));
    EXPECT_TRUE(pos->seek(Value(data::keyText(baustNr, 10)))) << baustNr;
    return pos;
}

// The key is built with a width of 10, the same as in openPlan, so both find a plan by the same
// text.
void PlanFixture::updatePlan(double baustNr, const Fields& f) {
    update<data::Pos>("BAUSTNR", data::keyText(baustNr, 10), f);
}
// Firm numbers are sought with a key width of 4, where plans and persons use 10. With another
// width the key text would differ and the seek would not find the firm.
void PlanFixture::updateFirm(double firmenNr, const Fields& f) {
    update<data::Firma>("FIRMENNR", data::keyText(firmenNr, 4), f);
}

// Changes a person record that already exists; a number that was never added fails at the seek,
// and nothing is written.
void PlanFixture::updatePerson(double personNr, const Fields& f) {
    update<data::Personen>("PERSONENNR", data::keyText(personNr, 10), f);
}

// The rating's number comes from a counter that lives as long as the process, not the fixture. The
// constructor adds five ratings, so the first fixture starts with 1 to 5 and a second one goes on
// from a higher number. Tests must not rely on a certain LAERMESSNR. The counter is advanced
// before its use, so 0 is never given.
void PlanFixture::addNoiseRating(double firmenNr, const std::string& artTaet, double ergebnis,
                                 const std::string& durchgef) {
    static double number = 0;
    add<data::LaerMess>({{"LAERMESSNR", Value(++number)},
                         {"FIRMENNR", Value(firmenNr)},
                         {"ARTTAET", Value(artTaet)},
                         {"DATUM", Value(day(12, 3, 2025))},
                         {"ERGEBNIS", Value(ergebnis)},
                         {"DURCHGEF", Value(durchgef)}});
}

// The caller chooses the position and nothing checks whether it is taken. Plans with roles already
// have a substance at position 1, so a further one there should start at 2.
void PlanFixture::addSubstance(double baustNr, double posNr, const std::string& beschr,
                               const std::string& verwend) {
    add<data::PosGefSt>({{"BAUSTNR", Value(baustNr)},
                         {"POSNR", Value(posNr)},
                         {"BESCHR", Value(beschr)},
                         {"VERWEND", Value(verwend)}});
}

// The caller gives the texts and the position; the rest is fixed: 1 March to 30 September 2026 and
// two workers. GEFDRITTE is set for every third position, so 3, 6 and 9 have it while 1, 2 and 4
// do not. Plans with roles already use positions 1 and 2.
void PlanFixture::addWorkSection(double baustNr, double posNr, const std::string& arbAb,
                                 const std::string& beschr, const std::string& gefahr,
                                 const std::string& schutzM) {
    add<data::PosArb>({{"BAUSTNR", Value(baustNr)},
                       {"POSNR", Value(posNr)},
                       {"ARBAB", Value(arbAb)},
                       {"BESCHR", Value(beschr)},
                       {"BEGINN", Value(day(1, 3, 2026))},
                       {"ENDE", Value(day(30, 9, 2026))},
                       {"GEFAHR", Value(gefahr)},
                       {"GEFDRITTE", Value(int(posNr) % 3 == 0)},
                       {"SCHUTZM", Value(schutzM)},
                       {"ANZMA", Value(2)}});
}

// Adds one firm with its persons and the same plan in German and in Italian, with nearly every
// field set, and then the worst-case plans. All numbers are fixed, so a second call on the same
// fixture would append every record again. It builds on the constructor: the signature pictures
// and the "SAEG" code come from there.
void PlanFixture::addCompletePlans() {
    // Drawn at 3 to 2, where the first firm's logo is 3 to 1, so the two differ in shape as well
    // as in colour. The worst-case firm uses this file too.
    makePicture(completeLogoFile(), 600, 400, Qt::darkRed);
    add<data::Firma>({{"FIRMENNR", Value(kCompleteFirm)},
                      {"FNAME", Value("Oberhofer & Söhne Hoch- und Tiefbau GmbH")},
                      {"FNAMEI", Value("Oberhofer & Figli Costruzioni Edili Srl")},
                      {"STR", Value("Handwerkerzone Süd 14")},
                      {"STRASSEI", Value("Zona Artigianale Sud 14")},
                      {"PLZ", Value("39100")},
                      {"ORT", Value("Bozen")},
                      // The Italian place is one field for postcode and place.
                      {"ORTI", Value("39100 Bolzano")},
                      {"TELEFON", Value("+39 0471 930415")},
                      {"MWSTNR", Value("IT01234560215")},
                      {"INPSNR", Value("8104567892")},
                      {"INAILNR", Value("19283746/52")},
                      {"INAILNR2", Value("19283747/11")},
                      {"BAUARBKASS", Value("Bauarbeiterkasse Bozen 004512")},
                      {"KOLLVERTD1", Value("Landeskollektivvertrag Bauwesen Südtirol")},
                      {"KOLLVERTD2", Value("Nationaler Kollektivvertrag Bauindustrie")},
                      {"KOLLVERTI1", Value("Contratto integrativo provinciale edilizia")},
                      {"KOLLVERTI2", Value("CCNL edilizia industria")},
                      {"AMNAME", Value("Dr. med. Renate Müller-Lüdenscheidt")},
                      {"AMTELEFON", Value("+39 0471 223344")},
                      {"AMEMAIL", Value("arbeitsmedizin@studio-mueller.it")},
                      {"LOGO", Value(completeLogoFile())},
                      {"UNTERSCHR", Value(firmSignatureFile())}});

    // One row of the person table below. The numbers in qualif say which qualification fields get
    // a date; an empty list leaves them all unset.
    struct Person {
        double nr;
        const char *name, *matrikel, *email;
        std::vector<int> qualif;
    };
    // The numbers 21 to 30 are used again further down, in the role fields of the plan and in the
    // worker rows, and the names are repeated there as text. A changed number or name has to be
    // carried to those places by hand.
    const Person persons[] = {
        {21, "Dipl.-Ing. Andreas Oberhofer", "M-2101", "a.oberhofer@oberhofer.it", {1, 7}},
        {22, "Ing. Barbara Gruber-Pichler", "M-2102", "b.gruber@oberhofer.it", {1, 5, 6}},
        {23, "Christoph Mair am Tinkhof", "M-2103", "c.mair@oberhofer.it", {1, 7}},
        {24, "Daniela Öttl", "M-2104", "", {1, 6}},
        {25, "Elmar Kößler", "M-2105", "", {1, 5}},
        {26, "Geom. Francesca Bernardi", "M-2106", "f.bernardi@oberhofer.it", {1, 2, 3}},
        {27, "Günther Unterhofer", "M-2107", "", {1, 2, 4, 8}},
        {28, "Arch. Helga Niederstätter", "", "", {}},
        {29, "Jürgen Pörnbacher", "M-2109", "", {1, 3}},
        {30, "Luca D'Agostino", "M-2110", "", {1, 4, 8}},
    };
    for (const Person& p : persons) {
        // Person 28 gets firm 0 instead of the complete firm. It is the number that the plan gives
        // as its coordinator in NRSK, so the coordinator is not listed among the firm's own
        // people.
        Fields f = {{"PERSONENNR", Value(p.nr)},
                    {"PNAME", Value(p.name)},
                    {"FIRMENNR", Value(p.nr == 28 ? 0.0 : kCompleteFirm)},
                    {"MATRIKEL", Value(p.matrikel)},
                    {"EMAIL", Value(p.email)}};
        // Persons 21, 22, 23 and 28 get a signature. All four share the employer's picture,
        // because no file is drawn for their own numbers.
        if (p.nr <= 23 || p.nr == 28)
            f.emplace_back("UNTERSCHR", Value(personSignatureFile(kEmployer)));
        // Turns each number into its field and a date of its own: 7 becomes QUALIF7 with 8
        // February 2023, since the day is 1 + 7. Number 10 would go to QUALI10 with the 11th. The
        // differing days show in print which field a date came from.
        for (int q : p.qualif)
            f.emplace_back(q < 10 ? "QUALIF" + std::to_string(q) : "QUALI10",
                           Value(day(1 + q, 2, 2023)));
        add<data::Personen>(f);
    }
    // Here and in the next record only the German and Italian texts are set; there is no BESCHRE.
    // Both codes are used again by the worst-case firm's ratings.
    add<data::ArtTaet>({{"ARTTAET", Value("STEM")},
                        {"BESCHRD", Value("Stemmen mit dem Abbruchhammer")},
                        {"BESCHRI", Value("Demolizione con martello demolitore")}});
    add<data::ArtTaet>({{"ARTTAET", Value("BETO")},
                        {"BESCHRD", Value("Betonieren mit Rüttelflasche")},
                        {"BESCHRI", Value("Getto del calcestruzzo con vibratore")}});
    addNoiseRating(kCompleteFirm, "STEM", 98.4, "Ingenieurbüro für Akustik Schwarz");
    addNoiseRating(kCompleteFirm, "BETO", 87.2, "Studio di acustica Ferrari & Co.");
    // Uses the "SAEG" code that the constructor added, so no new ArtTaet record is needed for it.
    addNoiseRating(kCompleteFirm, "SAEG", 91.5, "Ingenieurbüro für Akustik Schwarz");

    // Two passes write the same plan twice, first in German and then in Italian, each under its
    // own number. Numbers, dates and persons are the same in both, so that the two prints differ
    // in their language and not in their content.
    for (const bool italian : {false, true}) {
        const double nr = italian ? kCompletePlanItalian : kCompletePlan;
        // Picks the text by the pass's language. Fields that read the same in both languages are
        // given as a plain Value instead.
        auto t = [italian](const char* de, const char* it) { return Value(italian ? it : de); };
        // Each role is stored twice over: as a name in the plan itself and as a number that leads
        // to the person record. Both have to agree with the person table above. The texts that
        // span several lines are parted by CR LF, so they cover line breaks set by the user as
        // well as wrapped lines.
        add<data::Pos>({
            {"BAUSTNR", Value(nr)},
            {"FIRMENNR", Value(kCompleteFirm)},
            {"SPR", Value(italian ? "I" : "D")},
            {"DRUCKDATUM", Value(day(3, 2, 2026))},
            {"ARBZEIT", t("Montag bis Freitag 7:00 – 12:00 und 13:00 – 17:00 Uhr",
                          "dal lunedì al venerdì 7:00 – 12:00 e 13:00 – 17:00")},
            {"BAUSTELLE", t("Wohnanlage Haslach - Baulos B (12 Wohnungen, Tiefgarage)",
                            "Complesso residenziale Aslago - lotto B (12 alloggi, autorimessa)")},
            {"BBESCHR",
             t("Neubau einer Wohnanlage mit 12 Wohnungen und einer Tiefgarage für 18 Stellplätze. "
               "Auftragssumme 1.250.000,00 € zzgl. MwSt.\r\nBauzeit: März bis Dezember 2026; "
               "Zufahrt über die Claudia-de-Medici-Straße, Höchstgeschwindigkeit auf der "
               "Baustelle 10 km/h.",
               "Costruzione di un complesso residenziale con 12 alloggi e un'autorimessa "
               "interrata per 18 posti auto. Importo dei lavori 1.250.000,00 € più IVA.\r\n"
               "Durata: da marzo a dicembre 2026; accesso da via Claudia de' Medici, velocità "
               "massima in cantiere 10 km/h.")},
            {"STR", t("Claudia-de-Medici-Straße 27", "Via Claudia de' Medici 27")},
            {"PLZ", Value("39100")},
            {"ORT", t("Bozen", "Bolzano")},
            {"AUFGEBER", t("Wohnbaugenossenschaft Haslach Genossenschaft mbH",
                           "Cooperativa edilizia Aslago Società cooperativa")},
            {"ASTR", t("Mendelstraße 8", "Via Mendola 8")},
            {"APLZ", Value("39100")},
            {"AORT", t("Bozen", "Bolzano")},
            {"ATELEFON", Value("0471 402030")},
            {"ASTNR", Value("02345670218")},
            {"BHNAME", t("Wohnbaugenossenschaft Haslach Genossenschaft mbH",
                         "Cooperativa edilizia Aslago Società cooperativa")},
            {"BHSTR", t("Mendelstraße 8", "Via Mendola 8")},
            {"BHPLZ", Value("39100")},
            {"BHORT", t("Bozen", "Bolzano")},
            {"BHTELEFON", Value("0471 402030")},
            {"BHSTNR", Value("02345670218")},
            {"ARBEITGEBE", Value("Dipl.-Ing. Andreas Oberhofer")},
            {"ARBGEBTEL", Value("0471 930415")},
            {"NRARBEITGE", Value(21)},
            {"LEITERSICH", Value("Ing. Barbara Gruber-Pichler")},
            {"LEITERTEL", Value("0471 930416")},
            {"NRLEITERSI", Value(22)},
            {"SICHERSPR", Value("Christoph Mair am Tinkhof")},
            {"SICHERTEL", Value("335 1234567")},
            {"NRSICHERSP", Value(23)},
            {"BRANDSCHBE", Value("Daniela Öttl")},
            {"BRANDSTEL", Value("335 2345678")},
            {"NRBRANDSCH", Value(24)},
            {"ERSTHILFEB", Value("Elmar Kößler")},
            {"ERSTHTEL", Value("335 3456789")},
            {"NRERSTHILF", Value(25)},
            {"TECHLEIT", Value("Geom. Francesca Bernardi")},
            {"TECHLTEL", Value("335 4567890")},
            {"NRTECHLEIT", Value(26)},
            {"BAULEIT", Value("Günther Unterhofer")},
            {"BAULTEL", Value("335 5678901")},
            {"NRBAULEIT", Value(27)},
            {"NRSK", Value(28)},
            {"SKNAME", Value("Arch. Helga Niederstätter")},
            {"SKSTR", t("Lauben 32", "Portici 32")},
            {"SKPLZ", Value("39012")},
            {"SKORT", t("Meran", "Merano")},
            {"SKTEL", Value("0473 445566")},
            {"SKSTNR", Value("NDRHLG70D41F132K")},
            {"SCHUTZA",
             t("Schutzhelm EN 397\r\nSicherheitsschuhe S3\r\nGehörschutz (Kapselgehörschutz "
               "SNR 30 dB)\r\nSchutzbrille, Arbeitshandschuhe, Warnweste Klasse 2",
               "Elmetto EN 397\r\nScarpe antinfortunistiche S3\r\nOtoprotettori (cuffie SNR 30 "
               "dB)\r\nOcchiali di protezione, guanti da lavoro, gilet ad alta visibilità classe "
               "2")},
            {"BEMERK", t("Die PSA wird bei Arbeitsantritt gegen Unterschrift ausgehändigt und bei "
                         "Verschleiß sofort ersetzt.",
                         "I DPI sono consegnati all'inizio dei lavori contro firma e sostituiti "
                         "subito in caso di usura.")},
        });

        // One row of the worker table below. The job has a text for each language; an empty stnr
        // or phone is written as an empty field and not left out.
        struct Worker {
            double person;
            const char *de, *it, *name, *stnr, *phone;
        };
        // Persons 24 and 23 have no STNR and person 25 has no phone, so each of these two columns
        // is printed with gaps. The order of the rows is neither by number nor by name.
        const Worker workers[] = {
            {27, "Polier", "Capocantiere", "Günther Unterhofer", "NTRGTH75C12A952P", "335 5678901"},
            {29, "Maurer", "Muratore", "Jürgen Pörnbacher", "PRNJGN82M03A952T", "339 1112223"},
            {30, "Kranführer", "Gruista", "Luca D'Agostino", "DGSLCU88R15A952W", "339 2223334"},
            {24, "Zimmerin", "Carpentiera", "Daniela Öttl", "", "335 2345678"},
            {25, "Eisenbieger und Betonbauer", "Ferraiolo e addetto al getto", "Elmar Kößler",
             "KSSLMR79H22A952Z", ""},
            {23, "Maschinist für Erdbewegung", "Escavatorista", "Christoph Mair am Tinkhof", "",
             "335 1234567"},
        };
        for (const Worker& w : workers)
            add<data::PosPers>({{"BAUSTNR", Value(nr)},
                                {"PERSONENNR", Value(w.person)},
                                {"FUNKTION", Value(italian ? w.it : w.de)},
                                {"PNAME", Value(w.name)},
                                {"STNR", Value(w.stnr)},
                                {"TELEFON", Value(w.phone)}});

        // Unlike addPlanRows, this plan gets its positions in ascending order, and both firms have
        // a full address.
        add<data::PosSub>({{"BAUSTNR", Value(nr)},
                           {"POSNR", Value(1)},
                           {"FNAME", t("Elektro Pichler & Co. KG", "Elettro Pichler & Co. Sas")},
                           {"ANSPRPER", Value("Thomas Pichler")},
                           {"TELEFON", Value("0471 551122")},
                           {"STR", t("Schlachthofstraße 40/A", "Via Macello 40/A")},
                           {"PLZ", Value("39100")},
                           {"ORT", t("Bozen", "Bolzano")},
                           {"BESCHR", t("Elektroinstallationen, Baustromverteiler, Erdung und "
                                        "Blitzschutz der Tiefgarage",
                                        "Impianti elettrici, quadri di cantiere, messa a terra e "
                                        "protezione contro i fulmini dell'autorimessa")}});
        add<data::PosSub>({{"BAUSTNR", Value(nr)},
                           {"POSNR", Value(2)},
                           {"FNAME", t("Spenglerei Hölzl GmbH", "Lattoneria Hölzl Srl")},
                           {"ANSPRPER", Value("Maria Hölzl-Ebner")},
                           {"TELEFON", Value("0473 778899")},
                           {"STR", t("Gampenstraße 3", "Via Palade 3")},
                           {"PLZ", Value("39012")},
                           {"ORT", t("Meran", "Merano")},
                           {"BESCHR", t("Spenglerarbeiten, Dachrinnen und Absturzsicherung am "
                                        "Flachdach",
                                        "Lattoneria, grondaie e dispositivi anticaduta sul "
                                        "tetto piano")}});

        // One work section in both languages. The table below fills it by place, ten texts in
        // pairs of German and Italian, so an exchanged pair compiles and shows only in the printed
        // plan.
        struct Section {
            const char *arbD, *arbI, *beschrD, *beschrI, *maschD, *maschI, *gefD, *gefI, *schD,
                *schI;
            // Days of the month only; the months follow from the section's position in the loop
            // below.
            int begin, end;
            bool third;
        };
        // An entry's place in this list decides its position and its months, so moving one changes
        // both. The third entry begins on day 30 and ends on day 29, which is in order because the
        // end lies in the following month.
        const Section sections[] = {
            {"Baustelleneinrichtung", "Allestimento del cantiere",
             "Aufstellen des Bauzauns, der Container und des Turmdrehkrans (Ausladung 50 m, "
             "Last 14 t)",
             "Montaggio della recinzione, dei container e della gru a torre (sbraccio 50 m, "
             "portata 14 t)",
             "Turmdrehkran, Autokran 72 t, LKW", "Gru a torre, autogru 72 t, autocarro",
             "Quetschen beim Abladen, Umstürzen des Krans, Stromschlag",
             "Schiacciamento allo scarico, ribaltamento della gru, folgorazione",
             "Einweisung durch den Polier, Absperrung des Schwenkbereichs, Prüfung der "
             "Standsicherheit",
             "Istruzione da parte del capocantiere, delimitazione dell'area di rotazione, "
             "verifica della stabilità",
             2, 13, true},
            {"Aushub der Baugrube", "Scavo di sbancamento",
             "Aushub bis 6,5 m Tiefe mit Böschung und Spundwand; Abtransport von 4.800 m³ "
             "Material",
             "Scavo fino a 6,5 m di profondità con scarpata e palancole; trasporto di 4.800 m³ "
             "di materiale",
             "Hydraulikbagger 25 t, Dumper, Rüttelplatte",
             "Escavatore idraulico 25 t, dumper, piastra vibrante",
             "Verschüttung, Absturz in die Baugrube, Anfahren durch Baumaschinen (max. 10 km/h)",
             "Seppellimento, caduta nello scavo, investimento da macchine (max. 10 km/h)",
             "Böschungswinkel nach Gutachten, Geländer an der Grubenkante, Einweiser",
             "Angolo di scarpa secondo perizia, parapetto sul ciglio dello scavo, moviere", 16, 27,
             true},
            {"Rohbau Tiefgarage", "Struttura grezza dell'autorimessa",
             "Schalen, Bewehren und Betonieren von Bodenplatte, Wänden und Decke (C30/37)",
             "Casseratura, armatura e getto di platea, pareti e solaio (C30/37)",
             "Betonpumpe 36 m, Rüttelflasche, Kreissäge",
             "Pompa per calcestruzzo 36 m, vibratore, sega circolare",
             "Lärm bis 98 dB(A), Schnittverletzungen, Zementverätzungen der Haut",
             "Rumore fino a 98 dB(A), tagli, causticazioni cutanee da cemento",
             "Gehörschutz, Schnittschutzhandschuhe, Hautschutzplan, Schutzbrille",
             "Otoprotettori, guanti antitaglio, piano di protezione cutanea, occhiali", 30, 29,
             false},
            {"Mauerwerk und Decken", "Murature e solai",
             "Ziegelmauerwerk der Geschosse, Decken als Halbfertigteile; Gerüst 12 m hoch",
             "Murature in laterizio dei piani, solai a lastre predalles; ponteggio alto 12 m",
             "Turmdrehkran, Mörtelsilo, Ziegelsäge", "Gru a torre, silo malta, sega per laterizi",
             "Absturz vom Gerüst und von Deckenrändern, herabfallende Lasten",
             "Caduta dal ponteggio e dai bordi dei solai, caduta di carichi dall'alto",
             "Seitenschutz an allen Deckenrändern, Gerüstabnahme durch eine befähigte Person",
             "Protezioni laterali su tutti i bordi dei solai, collaudo del ponteggio da persona "
             "competente",
             5, 30, true},
            {"Dach und Spenglerarbeiten", "Tetto e lattoneria",
             "Flachdach mit Abdichtung, Dämmung und Begrünung; Arbeiten am Dachrand",
             "Tetto piano con impermeabilizzazione, isolamento e verde pensile; lavori al bordo",
             "Gasbrenner, Materialaufzug", "Bruciatore a gas, montacarichi",
             "Absturz, Brand beim Schweißen der Bahnen, Hitze im Sommer",
             "Caduta dall'alto, incendio durante la saldatura delle guaine, calore estivo",
             "Anschlageinrichtungen, Feuerlöscher 6 kg griffbereit, Trinkwasser und Pausen",
             "Dispositivi di ancoraggio, estintore da 6 kg a portata di mano, acqua e pause", 1, 18,
             false},
        };
        // Declared outside the loop because the substances below use it again.
        double pos = 0;
        for (const Section& sct : sections) {
            // Advanced before its use, so that the positions start with 1.
            ++pos;
            // The months follow from the position: section 1 runs from 2 March to 13 April,
            // section 3 from 30 May to 29 June and section 5 from 1 July to 18 August. Each day
            // has to exist in its month. The number of workers rises with the position as well,
            // from 3 to 7.
            add<data::PosArb>({{"BAUSTNR", Value(nr)},
                               {"POSNR", Value(pos)},
                               {"ARBAB", Value(italian ? sct.arbI : sct.arbD)},
                               {"BESCHR", Value(italian ? sct.beschrI : sct.beschrD)},
                               {"MASCHINEN", Value(italian ? sct.maschI : sct.maschD)},
                               {"BEMERK", t("Koordination mit dem Sicherheitskoordinator",
                                            "Coordinamento con il coordinatore per la sicurezza")},
                               {"BEGINN", Value(day(sct.begin, 2 + int(pos), 2026))},
                               {"ENDE", Value(day(sct.end, 3 + int(pos), 2026))},
                               {"GEFAHR", Value(italian ? sct.gefI : sct.gefD)},
                               {"GEFDRITTE", Value(sct.third)},
                               {"SCHUTZM", Value(italian ? sct.schI : sct.schD)},
                               {"ANZMA", Value(2.0 + pos)}});
        }
        add<data::PosAllg>({{"BAUSTNR", Value(nr)},
                            {"POSNR", Value(1)},
                            {"BESCHR", t("Verkehr auf der Baustelle und auf der Zufahrt",
                                         "Traffico in cantiere e sulla via d'accesso")},
                            {"SCHUTZM", t("Höchstgeschwindigkeit 10 km/h, getrennte Fußwege, "
                                          "Warnweste für alle",
                                          "Velocità massima 10 km/h, percorsi pedonali separati, "
                                          "gilet per tutti")},
                            {"BEMERK", t("gilt für Lieferanten", "vale per i fornitori")}});
        // The remark is written as an empty text here, where the rows on both sides have one, so
        // the column has a gap in its middle.
        add<data::PosAllg>({{"BAUSTNR", Value(nr)},
                            {"POSNR", Value(2)},
                            {"BESCHR", t("Staub beim Schneiden und Schleifen",
                                         "Polvere durante il taglio e la levigatura")},
                            {"SCHUTZM", t("Nassschneiden, Absaugung, Atemschutz FFP2",
                                          "Taglio ad umido, aspirazione, facciale FFP2")},
                            {"BEMERK", Value("")}});
        add<data::PosAllg>({{"BAUSTNR", Value(nr)},
                            {"POSNR", Value(3)},
                            {"BESCHR", t("Witterung: Hitze, Gewitter, Glätte",
                                         "Condizioni meteo: caldo, temporali, gelo")},
                            {"SCHUTZM", t("Arbeitseinstellung bei Gewitter, Streugut, "
                                          "Sonnenschutz",
                                          "Sospensione dei lavori in caso di temporale, sale, "
                                          "protezione solare")},
                            {"BEMERK", t("Bauleitung entscheidet", "decide la direzione lavori")}});
        // Each entry holds two pairs of name and use, first the German and then the Italian one.
        // The names contain typographic quotes of both languages, so these characters pass through
        // the tables and the print as well.
        const std::pair<const char*, const char*> substances[][2] = {
            {{"Zementmörtel CEM II/B-LL 32,5 R", "Mauern und Verputzen, hautreizend"},
             {"Malta cementizia CEM II/B-LL 32,5 R",
              "murature e intonaci, irritante per la pelle"}},
            {{"Schalöl „Trennfix Öko“", "Schalungen einsprühen, nicht in Kanäle gelangen lassen"},
             {"Disarmante «Trennfix Eco»",
              "spruzzatura dei casseri, non disperdere negli "
              "scarichi"}},
            {{"Bitumen-Voranstrich", "Abdichtung des Flachdachs, leicht entzündlich"},
             {"Primer bituminoso",
              "impermeabilizzazione del tetto piano, facilmente "
              "infiammabile"}},
        };
        // Starts the count again: after the work sections it stands at 5, and without this line
        // the first substance would get position 6.
        pos = 0;
        for (const auto& sub : substances) {
            // Index 1 is the Italian pair and 0 the German one, as laid out in the table above.
            const auto& [beschr, verwend] = sub[italian ? 1 : 0];
            addSubstance(nr, ++pos, beschr, verwend);
        }
    }
    // Must come after the steps above: the worst-case firm uses the logo drawn at the start of
    // this method, and its ratings use the codes "STEM" and "BETO" added here. The tables are
    // closed once, after both sets.
    addWorstCasePlans();
    closeEveryTable();
}

namespace {
// The text cut to a field's width in characters: the field filled to its full width.
Value full(const std::string& text, int width) {
    // The cut is made on a QString, where an umlaut counts as one character; in the UTF-8 bytes it
    // takes two, and a cut there could split it. A shorter text is neither padded nor repeated.
    // The German firm name below has 65 characters, so a width of 60 drops its last word and
    // leaves a blank at the end.
    const QString t = QString::fromStdString(text);
    return Value(t.left(width).toStdString());
}
}  // namespace

// Writes a firm, the persons 41 to 52 and two plans whose texts are as long as their fields allow
// or close to it, to show where a printed form has too little room. It draws no pictures and adds
// no codes of its own, so addCompletePlans has to have done that before.
void PlanFixture::addWorstCasePlans() {
    // The long street and place serve the firm, the client, the coordinator and the subcontractors
    // alike. The Italian plan also keeps these German texts, except in its own STR and ORT.
    const std::string street = "Johann-Wolfgang-von-Goethe-Straße 128/B";
    const std::string place = "Eppan an der Weinstraße – St. Michael";
    add<data::Firma>(
        {{"FIRMENNR", Value(kWorstCaseFirm)},
         {"FNAME", full("Oberhofer & Söhne Hoch-, Tief- und Straßenbau GmbH & Co. KG Eppan", 60)},
         {"FNAMEI", full("Oberhofer & Figli Costruzioni edili, stradali e idrauliche Srl", 60)},
         {"STR", Value(street)},
         {"STRASSEI", Value("Via Johann Wolfgang von Goethe 128/B")},
         {"PLZ", Value("39057")},
         {"ORT", Value(place)},
         {"ORTI", Value("39057 Appiano s.S.d.V. – San Michele")},
         {"TELEFON", Value("+39 0471 930415-123")},
         {"MWSTNR", Value("IT01234560215")},
         {"INPSNR", Value("81045678921234567890")},
         {"INAILNR", Value("19283746/52-0001")},
         {"INAILNR2", Value("19283747/11-0002")},
         {"BAUARBKASS", full("Bauarbeiterkasse der Provinz Bozen-Südtirol 004512", 40)},
         {"KOLLVERTD1", full("Landeskollektivvertrag für die Bauwirtschaft der Provinz Bozen", 60)},
         {"KOLLVERTD2",
          full("Nationaler Kollektivvertrag für die Bauindustrie und Zementwerke", 60)},
         {"KOLLVERTI1",
          full("Contratto integrativo provinciale per l'edilizia della Provincia", 60)},
         {"KOLLVERTI2", full("Contratto collettivo nazionale di lavoro edilizia industria", 60)},
         {"AMNAME", full("Dr. med. Renate Müller-Lüdenscheidt-Oberrauch, Fachärztin", 60)},
         {"AMTELEFON", Value("+39 0471 223344-56")},
         {"AMEMAIL", Value("arbeitsmedizin@studio-mueller-luedenscheidt.it")},
         {"LOGO", Value(completeLogoFile())},
         {"UNTERSCHR", Value(firmSignatureFile())}});

    // Twelve persons 41 to 52 with names, e-mail addresses and tax codes at full width.
    const char* const names[] = {
        "Dipl.-Ing. Dr. techn. Maximilian-Alexander Hohenbühel-Zwerger",
        "Ing. Barbara Gruber-Pichler-Niederbacher von Rottenbuch",
        "Christoph Mair am Tinkhof-Unterkircher zu Eppan",
        "Daniela Öttl-Psenner-Oberhollenzer",
        "Elmar Kößler-Untertrifaller",
        "Geom. Francesca Bernardi-Zanotelli-D'Ambrosio",
        "Günther Unterhofer-Schwienbacher",
        "Arch. Helga Niederstätter-Außerhofer",
        "Jürgen Pörnbacher-Kaufmann",
        "Luca D'Agostino-Santoro",
        "Maria Hölzl-Ebner-Thaler",
        "Norbert Kröß-Stuefer",
    };
    // Person 41 + i has the name at index i. The roles, the worker rows and the coordinator below
    // all rely on this: the coordinator is names[7] with the number 48. An entry put in anywhere
    // but at the end would shift the pairs, and the coordinator's fixed index and number would
    // name someone else.
    for (int i = 0; i < 12; ++i) {
        Fields f = {{"PERSONENNR", Value(41.0 + i)},
                    {"PNAME", full(names[i], 60)},
                    {"FIRMENNR", Value(kWorstCaseFirm)},
                    {"MATRIKEL", Value("M-2026-00" + std::to_string(41 + i) + "-BZ")},
                    {"EMAIL", Value("baustellen-koordination.nr" + std::to_string(41 + i) +
                                    "@oberhofer-hochbau.it")}};
        // The first four persons, 41 to 44, get a signature, again with the employer's picture.
        if (i < 4) f.emplace_back("UNTERSCHR", Value(personSignatureFile(kEmployer)));
        // Every person has all ten qualifications, dated from 2 to 11 February 2023, so each row
        // of a qualification list is filled to its last column.
        for (int q = 1; q <= 10; ++q)
            f.emplace_back(q < 10 ? "QUALIF" + std::to_string(q) : "QUALI10",
                           Value(day(1 + q, 2, 2023)));
        add<data::Personen>(f);
    }
    // A rating above 100 needs one more digit before the decimal point than the others in this
    // fixture.
    addNoiseRating(kWorstCaseFirm, "STEM", 104.5,
                   "Ingenieurbüro für Akustik und Schwingungstechnik Schwarz-Gruber");
    addNoiseRating(kWorstCaseFirm, "BETO", 87.2,
                   "Studio di acustica e vibrazioni ambientali Ferrari & Co. Sas");

    for (const bool italian : {false, true}) {
        const double nr = italian ? kWorstCasePlanItalian : kWorstCasePlan;
        // Like the helper in addCompletePlans, but with a cut to the field's width. The default of
        // 100000 is longer than every text given here, so a call without a width keeps its text
        // whole.
        auto t = [italian](const std::string& de, const std::string& it, int width = 100000) {
            return full(italian ? it : de, width);
        };
        // Collected in a list first, because the seven roles are added in a loop before the record
        // is written.
        Fields plan = {
            {"BAUSTNR", Value(nr)},
            {"FIRMENNR", Value(kWorstCaseFirm)},
            {"SPR", Value(italian ? "I" : "D")},
            {"DRUCKDATUM", Value(day(28, 12, 2026))},
            {"ARBZEIT", t("Montag bis Freitag 7:00 – 12:00 und 13:00 – 17:30 Uhr, Samstag nach "
                          "Vereinbarung mit der Bauleitung",
                          "dal lunedì al venerdì 7:00 – 12:00 e 13:00 – 17:30, sabato su accordo "
                          "con la direzione lavori e il coordinatore",
                          100)},
            {"BAUSTELLE", t("Wohnanlage Obstgut Ansitz Rungghof in Girlan, Baulos B und C",
                            "Complesso residenziale Maso Rungghof a Cornaiano, lotti B e C", 60)},
            {"BBESCHR", t("Neubau einer Wohnanlage mit 24 Wohnungen, Heißdrahtschneider und "
                          "Wärmedämmverbundsystem; Auftragssumme 4.250.000,00 € zzgl. MwSt.",
                          "Costruzione di un complesso con 24 alloggi, taglierina a filo caldo e "
                          "cappotto termico; importo 4.250.000,00 € più IVA.")},
            {"STR", Value(italian ? std::string("Via Johann Wolfgang von Goethe 128/B") : street)},
            {"PLZ", Value("39057")},
            {"ORT",
             Value(italian ? std::string("Appiano sulla Strada del Vino – San Michele") : place)},
            {"AUFGEBER",
             t("Wohnbaugenossenschaft Eppan-St. Michael und Umgebung eGen mbH",
               "Cooperativa edilizia di Appiano-San Michele e dintorni Soc. Coop.", 60)},
            {"ASTR", Value(street)},
            {"APLZ", Value("39057")},
            {"AORT", Value(place)},
            {"ATELEFON", Value("+39 0471 402030-100")},
            {"ASTNR", Value("WHNPPN80A01C254X")},
            {"BHNAME", t("Gemeinde Eppan an der Weinstraße, Amt für öffentliche Bauten",
                         "Comune di Appiano sulla Strada del Vino, Ufficio opere pubbliche", 60)},
            {"BHSTR", Value("Rathausplatz 1 – Bürgerservice, 2. Stock")},
            {"BHPLZ", Value("39057")},
            {"BHORT", Value(place)},
            {"BHTELEFON", Value("+39 0471 667511-210")},
            {"BHSTNR", Value("00488150216ABCDE")},
            {"SKNAME", full(names[7], 60)},
            {"SKSTR", Value(street)},
            {"SKPLZ", Value("39057")},
            {"SKORT", Value(place)},
            {"SKTEL", Value("+39 335 1234567-89")},
            {"SKSTNR", Value("NDRHLG70D41F132K")},
            {"NRSK", Value(48)},
            {"SCHUTZA", t("Schutzhelm EN 397 mit Kinnriemen\r\nSicherheitsschuhe S3 SRC\r\n"
                          "Kapselgehörschutz SNR 30 dB\r\nAuffanggurt mit Falldämpfer EN 361",
                          "Elmetto EN 397 con sottogola\r\nScarpe antinfortunistiche S3 SRC\r\n"
                          "Cuffie SNR 30 dB\r\nImbracatura anticaduta EN 361")},
            {"BEMERK", t("Die PSA wird gegen Unterschrift ausgehändigt.",
                         "I DPI sono consegnati contro firma.")},
        };
        // Every role with a long name, its number and a phone at full width.
        const char* const roles[][3] = {
            {"ARBEITGEBE", "ARBGEBTEL", "NRARBEITGE"}, {"LEITERSICH", "LEITERTEL", "NRLEITERSI"},
            {"SICHERSPR", "SICHERTEL", "NRSICHERSP"},  {"BRANDSCHBE", "BRANDSTEL", "NRBRANDSCH"},
            {"ERSTHILFEB", "ERSTHTEL", "NRERSTHILF"},  {"TECHLEIT", "TECHLTEL", "NRTECHLEIT"},
            {"BAULEIT", "BAULTEL", "NRBAULEIT"},
        };
        // Role r gets the name at index r, the matching person number 41 + r and a phone that ends
        // in 10 + r: the first role is person 41 with the ending 10, the last is person 47 with
        // 16. The bound 7 is the number of rows in the table above and has to grow with it.
        for (int r = 0; r < 7; ++r) {
            plan.emplace_back(roles[r][0], full(names[r], 60));
            plan.emplace_back(roles[r][1], Value("+39 0471 930415-" + std::to_string(10 + r)));
            plan.emplace_back(roles[r][2], Value(41.0 + r));
        }
        // Written only now, when the roles are in the list, so that one append carries the whole
        // plan.
        add<data::Pos>(plan);

        // All twelve persons work on the plan, including the seven who also hold a role. The phone
        // endings run from 100 to 111, so each row can be told apart although the job text is the
        // same.
        for (int i = 0; i < 12; ++i)
            add<data::PosPers>(
                {{"BAUSTNR", Value(nr)},
                 {"PERSONENNR", Value(41.0 + i)},
                 {"FUNKTION",
                  t("Baustellenleiter und Sicherheitsbeauftragter für Erdarbeiten",
                    "Capocantiere e preposto alla sicurezza per gli scavi e i movimenti", 60)},
                 {"PNAME", full(names[i], 60)},
                 {"STNR", Value("MXMHHN71E15A952Q")},
                 {"TELEFON", Value("+39 0471 930415-" + std::to_string(100 + i))},
                 {"TELEFON2", Value("+39 335 12345-" + std::to_string(100 + i))}});
        // The contact is taken from the end of the name list: i from 1 to 3 picks the indexes 9 to
        // 11. A fourth firm would read past the twelve names.
        for (int i = 1; i <= 3; ++i)
            add<data::PosSub>(
                {{"BAUSTNR", Value(nr)},
                 {"POSNR", Value(double(i))},
                 {"FNAME",
                  t("Elektro- und Blitzschutzanlagen Pichler & Söhne GmbH & Co. KG",
                    "Impianti elettrici e parafulmini Pichler & Figli Sas di Pichler", 60)},
                 {"ANSPRPER", full(names[8 + i], 60)},
                 {"TELEFON", Value("+39 0471 551122-" + std::to_string(i))},
                 {"STR", Value(street)},
                 {"PLZ", Value("39057")},
                 {"ORT", Value(place)},
                 {"BESCHR", t("Elektroinstallationen, Baustromverteiler, Erdung und "
                              "Blitzschutz; Kontakt baustelle-elektro@pichler-soehne.it",
                              "Impianti elettrici, quadri di cantiere e messa a terra; contatto "
                              "baustelle-elektro@pichler-soehne.it")}});

        // Fifteen work sections numbered from 100, as in a plan of two hundred.
        for (int i = 0; i < 15; ++i) {
            // Three-digit positions need more room in their column than the single digits of the
            // other plans. They run from 100 to 114; the begin moves from 1 to 15 March and the
            // end from 10 to 24 September, one day for each section.
            const double pos = 100 + i;
            add<data::PosArb>(
                {{"BAUSTNR", Value(nr)},
                 {"POSNR", Value(pos)},
                 {"ARBAB", t("Wärmedämmverbundsystem der Fassaden mit Heißdrahtschneider und "
                             "Gerüst an allen Außenwänden, Abschnitt " +
                                 std::to_string(i + 1),
                             "Cappotto termico delle facciate con taglierina a filo caldo e "
                             "ponteggio su tutte le pareti, lotto " +
                                 std::to_string(i + 1),
                             100)},
                 {"BESCHR", t("Zuschneiden der Dämmplatten (EPS 160 mm) und Verkleben auf "
                              "dem Untergrund; Arbeitshöhe bis 14,5 m",
                              "Taglio dei pannelli isolanti (EPS 160 mm) e incollaggio sul "
                              "supporto; altezza di lavoro fino a 14,5 m")},
                 {"MASCHINEN", t("Heißdrahtschneider, Styroporschneidegerät, Rührwerk",
                                 "Taglierina a filo caldo, miscelatore, montacarichi")},
                 {"BEMERK", t("Abstimmung mit dem Sicherheitskoordinator",
                              "Coordinamento con il coordinatore per la sicurezza")},
                 {"BEGINN", Value(day(1 + i, 3, 2026))},
                 {"ENDE", Value(day(10 + i, 9, 2026))},
                 {"GEFAHR", t("Absturz vom Fassadengerüst über 2 m; Verbrennungen am "
                              "Heißdraht; Staub und Lösungsmitteldämpfe beim Verkleben",
                              "Caduta dal ponteggio oltre 2 m; ustioni al filo caldo; polvere "
                              "e vapori di solventi durante l'incollaggio")},
                 {"GEFDRITTE", Value(i % 3 == 0)},
                 {"SCHUTZM", t("Seitenschutz am Gerüst, Auffanggurt; Schutzhandschuhe; "
                               "Absaugung und Atemschutz FFP2",
                               "Protezioni laterali, imbracatura; guanti; aspirazione e "
                               "facciale FFP2")},
                 {"ANZMA", Value(12)}});
        }
        // The three rows differ in their position only, so their texts take up the same room in
        // each row.
        for (int i = 1; i <= 3; ++i)
            add<data::PosAllg>(
                {{"BAUSTNR", Value(nr)},
                 {"POSNR", Value(double(i))},
                 {"BESCHR", t("Verkehr auf der Baustelle und auf der Zufahrt über die "
                              "Johann-Wolfgang-von-Goethe-Straße",
                              "Traffico in cantiere e sulla via d'accesso da via Goethe")},
                 {"SCHUTZM", t("Höchstgeschwindigkeit 10 km/h, Einweiser, Warnweste",
                               "Velocità massima 10 km/h, moviere, gilet")},
                 {"BEMERK", t("Heißdrahtschneider nur im Freien", "solo all'aperto")}});
        // Three equal substances again, at the positions 1 to 3. This plan gets no rows from
        // addPlanRows, so position 1 is free here.
        for (int i = 1; i <= 3; ++i)
            addSubstance(nr, i,
                         italian ? "Collante cementizio per pannelli isolanti «Klebfix 2000»"
                                 : "Zementärer Dämmplattenkleber „Klebfix 2000“ (hautreizend)",
                         italian ? "incollaggio dei pannelli, irritante per la pelle"
                                 : "Verkleben der Dämmplatten, Hautschutzplan beachten");
    }
}

// Makes a text of n numbered sentences, joined with one blank and with none at either end. With
// "Lage" and 2 it gives "Lage 1 mit ..." followed by "Lage 2 mit ...". The numbers show in a print
// which sentence was lost at a page break. With n of 0 the text is empty.
std::string PlanFixture::sentences(const std::string& what, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + what + " " + std::to_string(i + 1) +
             " mit ausführlicher Beschreibung der Lage vor Ort.";
    return s;
}

// Writes into the ini object that the constructor put into the state. The setting ends with the
// fixture, because the destructor puts the former object back.
void PlanFixture::setGeneral(const std::string& key, const std::string& value) {
    appstate::appState().oSysIni->writeString("General", key, value);
}

}  // namespace kb::test

namespace kb::test {

namespace {

// Words of each language for fields at their full width: umlauts, accents, "€", a firm's
// "GmbH & Co. KG", a compound of 40 letters, an e-mail address with hyphens, an amount with
// its currency, a number with its unit and a numbered name.
const char* const kGermanWords[] = {
    "Baustelleneinrichtungsplanungsunterlagen",     "der Oberhofer Hoch- und Tiefbau GmbH & Co. KG",
    "Wärmedämmverbundsystem an der Außenwand",      "Auftragssumme 4.100,50 €",
    "baustellen-koordination@oberhofer-hochbau.it", "Rathausplatz Nr. 12",
    "Gerüstprüfung täglich vor Arbeitsbeginn",      "Höhe über Gelände 14,5 m",
    "Schutzmaßnahmen für Straßenbauarbeiten",       "Grundstück in Eppan–St. Michael",
};
// Needs as many entries as the German list: dictionaryText chooses between the two arrays with one
// expression and then asks for their size, which compiles only while both have the same type. The
// entries also stand for the same kind of text at the same index, such as the amount at 3 and the
// e-mail address at 4, so a seed gives like texts in both languages.
const char* const kItalianWords[] = {
    "Baustelleneinrichtungsplanungsunterlagen",
    "della Rossi Costruzioni GmbH & Co. KG",
    "impermeabilizzazione della copertura",
    "importo 4.100,50 €",
    "coordinamento-sicurezza@rossi-costruzioni.it",
    "via Roma n. 12",
    "responsabilità del preposto già verificata",
    "altezza dal piano di campagna 14,5 m",
    "perché è così: caduta dall'alto",
    "lavori in quota sulla facciata nord-est",
};

// The fields of a table that hold no text to print: catalogue keys, codes, the language, lists
// of numbers, picture files.
bool printsNoText(const std::string& table, const std::string& field) {
    // The names are compared exactly and apply in every table. A field that is added to the
    // dictionary and holds a code or a path belongs in this list; otherwise it is filled with
    // words, and a reader would take them for a key or a file.
    static const char* const never[] = {"FIRMKAT",  "FIRMKAT2",   "FIRMKAT3", "FIRMKAT4", "SPR",
                                        "DRUCKDOK", "MASCHINENM", "LOGO",     "UNTERSCHR"};
    for (const char* n : never)
        if (field == n) return true;
    // ARTTAET is a key only in these two tables; a field of the same name elsewhere counts as
    // text. The callers set the key themselves, so that the ratings find their kind of work.
    return (table == "ARTTAET" || table == "LAERMESS") && field == "ARTTAET";
}

// Every character and memo field of the table in the data dictionary that the given fields do
// not set, filled to its full width (a memo with four lines of 120 characters); each field
// starts with other words.
Fields dictionaryFilled(const std::string& table, bool italian, int seed, Fields given) {
    // A table name that the dictionary does not know marks the test as failed. The given fields
    // then go back unchanged, so the record is still written, but without any filled text.
    const tools::mkdict::TableDef* def = data::test::DataFolder::dictionary().table(table);
    EXPECT_TRUE(def) << table;
    if (!def) return given;
    // Counts the filled fields from the seed on. It is advanced before its use, so with seed 0 the
    // first filled field starts with the word at index 1, the next with the one at index 2. Only
    // filled fields count: setting one more field in the call shifts the words of every field
    // after it.
    int n = seed;
    for (const tools::mkdict::FieldDef& f : def->fields) {
        if ((f.type != 'C' && f.type != 'M') || printsNoText(table, f.name)) continue;
        // A field that the caller has set keeps its value. The test runs over the growing list, so
        // it sees the fields filled so far as well.
        const bool set = std::any_of(given.begin(), given.end(),
                                     [&](const auto& g) { return g.first == f.name; });
        if (set) continue;
        ++n;
        if (f.type == 'C') {
            given.emplace_back(f.name, Value(PlanFixture::dictionaryText(f.length, n, italian)));
            continue;
        }
        // Four lines of 120 characters joined with CR LF make 486 characters. Each line starts
        // three words further on: with n of 1 they begin with the words at 1, 4, 7 and, after the
        // wrap at ten, 0. So no two lines of a memo are the same.
        std::string memo;
        for (int line = 0; line < 4; ++line)
            memo += (line ? "\r\n" : "") + PlanFixture::dictionaryText(120, n + 3 * line, italian);
        given.emplace_back(f.name, Value(memo));
    }
    return given;
}

}  // namespace

// Joins words from the list, starting at the seed and wrapping at its end, until the width is
// reached, and then cuts the text to exactly that many characters. With width 10 and seed 5 the
// German text is "Rathauspla". The cut can fall inside a word or leave a blank at the end. The
// seed must not be negative, as the remainder would then point before the list; a width of 0 gives
// an empty text.
std::string PlanFixture::dictionaryText(int width, int seed, bool italian) {
    const auto& words = italian ? kItalianWords : kGermanWords;
    const int count = int(std::size(words));
    QString text;
    for (int i = 0; text.size() < width; ++i) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        // The words are UTF-8 in the source and are decoded here, so the loop and the cut count
        // characters and not bytes.
        text += QString::fromUtf8(words[(seed + i) % count]);
    }
    return text.left(width).toStdString();
}

// Adds a plan in each language whose text fields are filled from the data dictionary, so that a
// field which is added or widened there is covered without a change here. It needs only what the
// constructor made and can be called with or without addCompletePlans. Its numbers are fixed, so
// it is meant for one call per fixture.
void PlanFixture::addDictionaryPlans() {
    // One logo is upright at 2 to 3 and one lies at 3 to 2. The German firm gets the first, the
    // Italian firm the second.
    const std::string logos[] = {pictureFolder() + "logo-2x3.png", completeLogoFile()};
    makePicture(logos[0], 400, 600, Qt::darkCyan);
    // The second logo belongs to addCompletePlans. It is drawn here only when that method has not
    // run before.
    if (!std::filesystem::exists(logos[1])) makePicture(logos[1], 600, 400, Qt::darkRed);
    // The roles and the worker rows below count from the same number, so it can be moved here for
    // all of them.
    constexpr double kFirstPerson = 61;
    for (int i = 0; i < int(kDictionaryPersons); ++i) {
        Fields f = {{"PERSONENNR", Value(kFirstPerson + i)}, {"FIRMENNR", Value(kDictionaryFirm)}};
        // Only the first four have a signature, so the roles further down are a mix of persons
        // with and without a picture.
        if (i < 4) f.emplace_back("UNTERSCHR", Value(personSignatureFile(kEmployer)));
        for (int q = 1; q <= 10; ++q)
            f.emplace_back(q < 10 ? "QUALIF" + std::to_string(q) : "QUALI10",
                           Value(day(1 + q, 2, 2023)));
        // Every other person with Italian words, so that both plans print names of both.
        add<data::Personen>(dictionaryFilled("PERSONEN", i % 2 == 1, i, f));
    }
    // The codes W100 to W111 are shared by both firms. The ratings below build the same codes in a
    // loop of the same length; a longer loop there would name codes that have no record.
    for (int a = 0; a < 12; ++a) {
        const std::string code = "W" + std::to_string(100 + a);
        add<data::ArtTaet>(dictionaryFilled("ARTTAET", false, a, {{"ARTTAET", Value(code)}}));
    }
    // The points 10 to 12 come after the points 1 and 2 that the constructor gave to the same TYP,
    // so the short entries are printed along with the full ones.
    for (int i = 0; i < 3; ++i)
        add<data::Inform>(dictionaryFilled("INFORM", false, i,
                                           {{"TYP", Value("ALLG")}, {"PUNKT", Value(10.0 + i)}}));

    // Each pass writes a firm of its own with its ratings, then the plan and its rows. The
    // persons, codes and information points above are written once and serve both plans.
    for (const bool italian : {false, true}) {
        const double firm = italian ? kDictionaryFirmItalian : kDictionaryFirm;
        const double nr = italian ? kDictionaryPlanItalian : kDictionaryPlan;
        add<data::Firma>(dictionaryFilled("FIRMA", italian, 0,
                                          {{"FIRMENNR", Value(firm)},
                                           {"LOGO", Value(logos[italian ? 1 : 0])},
                                           {"UNTERSCHR", Value(firmSignatureFile())}}));
        for (int a = 0; a < 12; ++a) {
            // A counter of its own, which starts at 1001 and so stays clear of the low numbers
            // from addNoiseRating. It also runs on through the whole process: one call uses 24
            // numbers, twelve for each firm.
            static double number = 1000;
            // The results rise by one from 80.5 to 91.5, and the dates run from 1 to 12 March
            // 2025, so each line of a rating list can be told from the others.
            add<data::LaerMess>(dictionaryFilled("LAERMESS", italian, a,
                                                 {{"LAERMESSNR", Value(++number)},
                                                  {"FIRMENNR", Value(firm)},
                                                  {"ARTTAET", Value("W" + std::to_string(100 + a))},
                                                  {"DATUM", Value(day(1 + a, 3, 2025))},
                                                  {"ERGEBNIS", Value(80.5 + a)}}));
        }
        Fields plan = {{"BAUSTNR", Value(nr)},
                       {"FIRMENNR", Value(firm)},
                       {"SPR", Value(italian ? "I" : "D")},
                       {"DRUCKDATUM", Value(day(28, 12, 2026))}};
        // The number fields of the roles, the coordinator's last. Only the numbers are given; the
        // text fields of the plan are left to the dictionary fill, so a role's name in the plan is
        // not taken from the person record with its number.
        const char* const numbers[] = {"NRARBEITGE", "NRLEITERSI", "NRSICHERSP", "NRBRANDSCH",
                                       "NRERSTHILF", "NRTECHLEIT", "NRBAULEIT",  "NRSK"};
        // The eight roles get the persons 61 to 68. These records exist only while
        // kDictionaryPersons is at least 8.
        for (int r = 0; r < 8; ++r) plan.emplace_back(numbers[r], Value(kFirstPerson + r));
        add<data::Pos>(dictionaryFilled("POS", italian, 0, plan));
        // Each person works on both plans. The loop has the same bound as the one that wrote the
        // persons, so every row leads to a record.
        for (int i = 0; i < int(kDictionaryPersons); ++i)
            add<data::PosPers>(dictionaryFilled(
                "POSPERS", italian, i,
                {{"BAUSTNR", Value(nr)}, {"PERSONENNR", Value(kFirstPerson + i)}}));
        // The loop number is also the seed, so the rows begin with different words and the long
        // texts do not wrap at the same places in each row.
        for (int i = 1; i <= 6; ++i)
            add<data::PosSub>(dictionaryFilled(
                "POSSUB", italian, i, {{"BAUSTNR", Value(nr)}, {"POSNR", Value(double(i))}}));
        // Thirty sections, enough to make a list of some length, at the positions 100 to 129. The
        // remainder keeps the day between 1 and 28: the 29th section, with i of 28, starts on 1
        // March again. GEFDRITTE is set for every third one, beginning with the first.
        for (int i = 0; i < 30; ++i)
            add<data::PosArb>(dictionaryFilled("POSARB", italian, i,
                                               {{"BAUSTNR", Value(nr)},
                                                {"POSNR", Value(100.0 + i)},
                                                {"BEGINN", Value(day(1 + i % 28, 3, 2026))},
                                                {"ENDE", Value(day(1 + i % 28, 9, 2026))},
                                                {"GEFDRITTE", Value(i % 3 == 0)},
                                                {"ANZMA", Value(double(i + 1))}}));
        for (int i = 1; i <= 8; ++i)
            add<data::PosAllg>(dictionaryFilled(
                "POSALLG", italian, i, {{"BAUSTNR", Value(nr)}, {"POSNR", Value(double(i))}}));
        // The word lists have ten entries, so the texts repeat after ten rows: rows 1 and 11 are
        // filled alike and differ in their position only.
        for (int i = 1; i <= 12; ++i)
            add<data::PosGefSt>(dictionaryFilled(
                "POSGEFST", italian, i, {{"BAUSTNR", Value(nr)}, {"POSNR", Value(double(i))}}));
    }
    closeEveryTable();
}

}  // namespace kb::test
