#include "support/PlanFixture.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <filesystem>

#include "app/base/EnhancedAppState.h"
#include "app/base/PrintTexts.h"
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

struct PlanFixture::SavedState {
    std::string prgPath, dataPath, typ, language;
    std::shared_ptr<files::IniFileSpec> texte, sys;
    bool openRw = false;
    core::ObjectPtr maschGer;
};

namespace {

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
    ASSERT_TRUE(server->used());
    // The plan rows keep their positions under their plan order.
    if constexpr (std::is_base_of_v<data::PlanRowTable, T>) server->setOrder(Value("BAUSTNR"));
    ASSERT_TRUE(server->append());
    for (const auto& [name, value] : fields) server->fieldPut(Value(name), value);
    ASSERT_TRUE(server->commit(Value())) << server->className().name();
    server->close();
}

template <class T>
void update(const char* order, const std::string& key, const Fields& fields) {
    auto server = data::openTable<T>(false);
    ASSERT_TRUE(server->used());
    server->setOrder(Value(order));
    ASSERT_TRUE(server->seek(Value(key))) << key;
    ASSERT_TRUE(server->lockCurrentRecord());
    for (const auto& [name, value] : fields) server->fieldPut(Value(name), value);
    ASSERT_TRUE(server->commit(Value()));
    server->unlock();
    server->close();
}

core::Date day(int d, int m, int y) {
    return core::Date::fromYmd(y, m, d);
}

void addPlanRows(double nr, bool full) {
    const Value plan(nr);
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

std::string PlanFixture::personSignatureFile(double personNr) const {
    return pictureFolder() + "person" + std::to_string(static_cast<int>(personNr)) + ".png";
}

PlanFixture::PlanFixture() : saved_(std::make_unique<SavedState>()) {
    data::registerDataClasses();
    auto& s = app::appState();
    *saved_ = {s.cPrgPath,  s.cDataPath, s.cTyp,    s.cLanguage,
               s.oTexteIni, s.oSysIni,   s.lOpenRW, s.oMaschGer};
    data_ = std::make_unique<data::test::DataFolder>();

    for (const char* report : {"POS.vor", "DokumentListe.VOR"})
        std::filesystem::copy_file(std::string(KB_SOURCE_DIR) + "/resources/print/" + report,
                                   program_.file(report));
    s.cPrgPath = program_.folder();
    s.cDataPath = data_->folder();
    s.cTyp = "M";
    s.cLanguage = "D";
    s.lOpenRW = false;
    s.oMaschGer = nullptr;
    s.oTexteIni = std::make_shared<files::IniFileSpec>(app::printTextIniPath(program_.folder()));
    app::loadDruckTexte(*s.oTexteIni);
    s.oSysIni = std::make_shared<files::IniFileSpec>(data_->folder() + "Kerbato2.ini");

    makePicture(logoFile(), 600, 200, Qt::blue);
    makePicture(firmSignatureFile(), 300, 100, Qt::black);
    for (double nr : {kEmployer, kSafetyHead, kCoordinator})
        makePicture(personSignatureFile(nr), 300, 100, Qt::darkGreen);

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
    add<data::Firma>({{"FIRMENNR", Value(kQmFirm)},
                      {"FNAME", Value("Zweite Bau KG")},
                      {"STR", Value("Nebenweg 2")},
                      {"PLZ", Value("39012")},
                      {"ORT", Value("Meran")},
                      {"QMDOC", Value("QM-Dok 7.1")}});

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
    add<data::Personen>({{"PERSONENNR", Value(kWorker)},
                         {"PNAME", Value("Walter Zwei")},
                         {"FIRMENNR", Value(kFirm)},
                         {"MATRIKEL", Value("M-13")}});
    add<data::Personen>({{"PERSONENNR", Value(kCoordinator)},
                         {"PNAME", Value("Sara Koordinator")},
                         {"UNTERSCHR", Value(personSignatureFile(kCoordinator))}});

    add<data::Inform>({{"TYP", Value("ALLG")},
                       {"PUNKT", Value(2)},
                       {"BESCHRD", Value("Zweiter Punkt")},
                       {"BESCHRI", Value("Secondo punto")},
                       {"BESCHRE", Value("Second point")},
                       {"TEXTD", Value("Text zwei")},
                       {"TEXTI", Value("Testo due")},
                       {"TEXTE", Value("Text two")}});
    add<data::Inform>({{"TYP", Value("ALLG")},
                       {"PUNKT", Value(1)},
                       {"BESCHRD", Value("Erster Punkt")},
                       {"BESCHRI", Value("Primo punto")},
                       {"TEXTD", Value("Text eins")},
                       {"TEXTI", Value("Testo uno")}});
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
    addNoiseRating(kFirm, "", 90, "ohne Art");
    addNoiseRating(kFirm, "XXXX", 91, "unbekannte Art");
    addNoiseRating(kFirm, "SAEG", 0, "ohne Ergebnis");
    addNoiseRating(kQmFirm, "SAEG", 92.3, "Ing. Rossi");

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
        if (nr == kFullPlan) f.emplace_back("DRUCKDATUM", Value(day(14, 5, 2012)));
        if (withRoles) f.insert(f.end(), roles.begin(), roles.end());
        add<data::Pos>(f);
        if (withRoles) addPlanRows(nr, !notice);
    };
    plan(kFullPlan, kFirm, "D", false, "Wohnanlage Sonnenhof", true);
    plan(kNoticePlan, kFirm, "D", true, "Schule Mitte", true);
    plan(kItalianPlan, kQmFirm, "I", false, "Scuola Centro", true);
    plan(kEnglishPlan, kFirm, "E", false, "Harbour Site", true);
    plan(kBarePlan, 99, "D", false, "", false);
    closeEveryTable();
}

PlanFixture::~PlanFixture() {
    closeEveryTable();
    auto& s = app::appState();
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

void PlanFixture::closeEveryTable() {
    dbserver::DbServer::workAreas().closeAll();
    // The dictionary's servers lost their work areas too: the next reader opens them again,
    // so that they never read through a number that a later table was given.
    data::dictForget();
}

std::shared_ptr<data::Pos> PlanFixture::openPlan(double baustNr) const {
    auto pos = data::openTable<data::Pos>(false);
    EXPECT_TRUE(pos->used());
    pos->setOrder(Value("BAUSTNR"));
    EXPECT_TRUE(pos->seek(Value(data::keyText(baustNr, 10)))) << baustNr;
    return pos;
}

void PlanFixture::updatePlan(double baustNr, const Fields& f) {
    update<data::Pos>("BAUSTNR", data::keyText(baustNr, 10), f);
}
void PlanFixture::updateFirm(double firmenNr, const Fields& f) {
    update<data::Firma>("FIRMENNR", data::keyText(firmenNr, 4), f);
}

void PlanFixture::updatePerson(double personNr, const Fields& f) {
    update<data::Personen>("PERSONENNR", data::keyText(personNr, 10), f);
}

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

void PlanFixture::addSubstance(double baustNr, double posNr, const std::string& beschr,
                               const std::string& verwend) {
    add<data::PosGefSt>({{"BAUSTNR", Value(baustNr)},
                         {"POSNR", Value(posNr)},
                         {"BESCHR", Value(beschr)},
                         {"VERWEND", Value(verwend)}});
}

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

std::string PlanFixture::sentences(const std::string& what, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + what + " " + std::to_string(i + 1) +
             " mit ausführlicher Beschreibung der Lage vor Ort.";
    return s;
}

void PlanFixture::setGeneral(const std::string& key, const std::string& value) {
    app::appState().oSysIni->writeString("General", key, value);
}

}  // namespace kb::test
