// The plan's print data as the printer reads it.

#include <gtest/gtest.h>
#include <filesystem>

#include "PrintTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/PrintTexts.h"
#include "data/PlanTables.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::planprint::test {
namespace {

using kb::test::PlanFixture;

// Stored texts keep their trailing blanks up to the column width, so they are cut before
// comparing. Leading blanks stay and would still fail a comparison.
std::string trimmed(const std::string& s) {
    return core::rTrim(s);
}

TEST(PlanPrintData, RolesComeBeforeThePersonRowsWithAllTheirValues) {
    PlanFixture fixture;
    auto p = initializedPrinter(fixture, PlanFixture::kFullPlan);
    // ASSERT, since the indexes 0 to 8 are read below. Seven roles fill rows 0 to 6 and the two
    // person rows follow at 7 and 8.
    ASSERT_EQ(p->aPersonen.size(), 9u);
    const char* roles[] = {
        "Arbeitgeber", "Leiter der Dienststelle für Arbeitssicherheit", "Sicherheitssprecher",
        // The same names as the workers part's role table.
        "Brandschutzbeauftragter für die Baustelle", "Erste-Hilfe-Beauftragter für die Baustelle",
        "Baustellenleiter", "Vorarbeiter", "Maurer", "Polier"};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(p->aPersonen[i].role, roles[i]) << i;

    const PersonRow& employer = p->aPersonen[0];
    EXPECT_EQ(trimmed(employer.name), "Anna Eins");
    EXPECT_EQ(employer.name.size(), 60u) << "the name as stored";
    EXPECT_EQ(trimmed(employer.phone), "0471 11");
    EXPECT_EQ(trimmed(employer.phone2), "333 11");
    EXPECT_EQ(employer.personNr, PlanFixture::kEmployer);
    EXPECT_EQ(employer.matrikel, "M-11");
    EXPECT_EQ(employer.unterschr, fixture.personSignatureFile(PlanFixture::kEmployer));
    // The flags go by position: the first and the tenth qualification are set, so a shift by one
    // in reading them shows up here.
    const std::array<bool, 10> firstAndLast = {true,  false, false, false, false,
                                               false, false, false, false, true};
    EXPECT_EQ(employer.qualif, firstAndLast);

    // A role typed without a person: no person values, ten FALSE flags.
    const PersonRow& speaker = p->aPersonen[2];
    EXPECT_EQ(speaker.personNr, 0);
    EXPECT_EQ(speaker.matrikel, "");
    EXPECT_EQ(speaker.unterschr, "");
    EXPECT_EQ(speaker.qualif, (std::array<bool, 10>{}));

    // Person rows in the order they were stored; the tax number makes a two-line name.
    EXPECT_EQ(trimmed(p->aPersonen[7].name), "Walter Zwei");
    EXPECT_EQ(p->aPersonen[7].matrikel, "M-13");
    EXPECT_EQ(trimmed(p->aPersonen[7].phone2), "333 22");
    // Compared untrimmed: the blanks that fill row 0's name to 60 characters must be cut before
    // the line break and tax number are appended. The person is the employer of row 0 again, with
    // the same M-11, so holding a role does not remove her person row.
    EXPECT_EQ(p->aPersonen[8].name, "Anna Eins\r\nSt.Nr.: NSARNA70A01A952X");
    EXPECT_EQ(p->aPersonen[8].matrikel, "M-11");

    // Print date, the four role holders' signatures, logo and contractor signature.
    EXPECT_EQ(p->dDruckDatum, core::Date::fromYmd(2012, 5, 14));
    EXPECT_EQ(p->cUnterschriftAg, fixture.personSignatureFile(PlanFixture::kEmployer));
    EXPECT_EQ(p->cUnterschriftLs, fixture.personSignatureFile(PlanFixture::kSafetyHead));
    // Empty because the speaker in row 2 has no person, and therefore no signature to look up.
    EXPECT_EQ(p->cUnterschriftSp, "");
    EXPECT_EQ(p->cUnterschriftSk, fixture.personSignatureFile(PlanFixture::kCoordinator));
    EXPECT_EQ(p->cLogo, fixture.logoFile());
    EXPECT_EQ(p->cUnterschrift, fixture.firmSignatureFile());
}

TEST(PlanPrintData, SubcontractorsWorkSectionsAndHazardsByPosition) {
    PlanFixture fixture;
    auto p = initializedPrinter(fixture, PlanFixture::kFullPlan);
    ASSERT_EQ(p->aSubunter.size(), 2u);
    EXPECT_EQ(trimmed(p->aSubunter[0].fName), "Elektro AG");
    // Postal code and place are joined with a hyphen that stays when one half is empty: no code
    // gives "-Meran", no place gives "39100-".
    EXPECT_EQ(p->aSubunter[0].plzOrt, "-Meran");
    EXPECT_EQ(trimmed(p->aSubunter[1].fName), "Dach GmbH");
    EXPECT_EQ(p->aSubunter[1].plzOrt, "39100-");
    EXPECT_EQ(trimmed(p->aSubunter[1].ansprPer), "Herr Dach");
    EXPECT_EQ(p->aSubunter[1].beschr, "Dachdeckerarbeiten");

    ASSERT_EQ(p->aArbAb.size(), 2u);
    EXPECT_EQ(p->aArbAb[0].posNr, 1);
    EXPECT_EQ(p->aArbAb[0].maschinen, "Bagger");
    EXPECT_EQ(p->aArbAb[0].bemerk, "zuerst");
    const ArbAbRow& wall = p->aArbAb[1];
    EXPECT_EQ(trimmed(wall.arbAb), "Mauerwerk");
    // Several machines are joined by CR LF between them, with none after the last, as the single
    // "Bagger" above shows.
    EXPECT_EQ(wall.maschinen, "Kran\r\nMischer");
    EXPECT_EQ(wall.beginn, core::Date::fromYmd(2026, 3, 2));
    EXPECT_TRUE(wall.gefDritte);
    EXPECT_EQ(wall.anzMa, 4);
    EXPECT_EQ(wall.schutzM, "Gerüst");

    ASSERT_EQ(p->aAllgef.size(), 2u);
    EXPECT_EQ(p->aAllgef[0].beschr, "Staub");
    EXPECT_EQ(p->aAllgef[1].beschr, "Lärm");
    EXPECT_EQ(p->aAllgef[1].bemerk, "laut");
}

TEST(PlanPrintData, InformationKindLanguageAndOrder) {
    PlanFixture fixture;
    {
        // Each plan has its own block, so one printer is let go before the next is initialised on
        // the same fixture.
        auto full = initializedPrinter(fixture, PlanFixture::kFullPlan);
        ASSERT_EQ(full->aInform.size(), 2u);
        EXPECT_EQ(full->aInform[0].punkt, 1);
        EXPECT_EQ(trimmed(full->aInform[0].beschr), "Erster Punkt");
        EXPECT_EQ(full->aInform[1].text, "Text zwei");
    }
    {
        auto notice = initializedPrinter(fixture, PlanFixture::kNoticePlan);
        // The kind of plan selects the information rows: the notice plan gets one of its own where
        // the full plan gets two. It has no work sections, yet its hazards are filled.
        ASSERT_EQ(notice->aInform.size(), 1u);
        EXPECT_EQ(trimmed(notice->aInform[0].beschr), "Weitervergabe");
        EXPECT_TRUE(notice->aArbAb.empty());
        EXPECT_EQ(notice->aAllgef.size(), 2u);
    }
    {
        // English: Italian information and print texts, English machine texts.
        auto english = initializedPrinter(fixture, PlanFixture::kEnglishPlan);
        // The print language falls back to "I", yet the machine texts below are English. They must
        // therefore follow the plan's own language and not cSprache.
        EXPECT_EQ(english->cSprache, "I");
        ASSERT_EQ(english->aInform.size(), 2u);
        EXPECT_EQ(trimmed(english->aInform[0].beschr), "Primo punto");
        EXPECT_EQ(english->aInform[1].text, "Testo due");
        ASSERT_EQ(english->aArbAb.size(), 2u);
        EXPECT_EQ(english->aArbAb[1].maschinen, "Crane\r\nMixer");
        EXPECT_EQ(english->aPersonen[0].role, appstate::printTextDefault(74, 'I'));
    }
}

TEST(PlanPrintData, BarePlanAndTheSingleFirmProgram) {
    PlanFixture fixture;
    {
        auto bare = initializedPrinter(fixture, PlanFixture::kBarePlan);
        EXPECT_TRUE(bare->aPersonen.empty());
        EXPECT_TRUE(bare->aSubunter.empty());
        // The full plan prints with its date of 14 May 2012, while this one falls back to the
        // current day.
        EXPECT_EQ(bare->dDruckDatum, core::Date::today());
        EXPECT_EQ(bare->cLogo, "") << "the plan's firm does not exist";
        EXPECT_FALSE(bare->lLogo);
    }
    {
        // A damaged language prints in German rather than asking for fields that do not exist.
        fixture.updatePlan(PlanFixture::kBarePlan, {{"SPR", core::Value("x")}});
        // Set up before the printer, so that a message box raised during initialisation would be
        // recorded and fail the check below.
        kb::test::ScopedRecordingServices rec;
        auto damaged = initializedPrinter(fixture, PlanFixture::kBarePlan);
        EXPECT_EQ(damaged->cSprache, "D");
        EXPECT_TRUE(rec->boxes.empty());
    }
    // Program type "E": logo and signature of the first firm, whatever firm the plan names.
    appstate::appState().cTyp = "E";
    auto single = initializedPrinter(fixture, PlanFixture::kBarePlan);
    // The same plan gave an empty logo above because its firm does not exist, so this logo can
    // come from nowhere but the first firm. The program type has to be set before the printer is
    // initialised.
    EXPECT_EQ(single->cLogo, fixture.logoFile());
    EXPECT_EQ(single->cUnterschrift, fixture.firmSignatureFile());
    EXPECT_TRUE(single->lLogo);
}

TEST(PlanPrintData, AMissingTableEndsTheInitialisationQuietlyWithNoTableLeftOpen) {
    PlanFixture fixture;
    kb::test::ScopedRecordingServices rec;
    // Removed before the printer opens its tables, so that initialize() fails on the way and has
    // to close those it had opened.
    std::filesystem::remove(fixture.data().file("POSALLG.DBF"));
    auto pos = fixture.openPlan(PlanFixture::kFullPlan);
    PosPrint printer(nullptr, pos);
    EXPECT_FALSE(printer.initialize());
    EXPECT_TRUE(rec->boxes.empty()) << (rec->texts().empty() ? "" : rec->texts()[0]);
    EXPECT_EQ(printer.oReport, nullptr);
    EXPECT_EQ(printer.oFirma, nullptr);
    EXPECT_EQ(printer.oPersonen, nullptr);
    expectPrinterTablesClosed(fixture);
    // The plan's table was opened by the test and handed in, so the printer's clean-up must leave
    // it open.
    EXPECT_TRUE(pos->used());
    // And a run that initialises itself does nothing either.
    PosPrint second(nullptr, pos);
    // process() on a fresh printer calls the initialisation itself and passes its failure on as a
    // logical false. A run that succeeds returns nil, hence the check of the type before the
    // value.
    const core::Value result = second.process(core::Value(true));
    EXPECT_TRUE(result.isLogical() && !result.asLogical());
    EXPECT_TRUE(rec->boxes.empty());
    expectPrinterTablesClosed(fixture);
}

}  // namespace
}  // namespace kb::planprint::test

namespace kb::planprint::test {
namespace {

TEST(PlanPrintData, CreatedByNameOnThePlanWithTheTablesReadOnlyUnlessOpenRw) {
    kb::test::PlanFixture fixture;
    // The class has to be registered before the registry can create it by name.
    registerPlanPrintClasses();
    auto pos = fixture.openPlan(kb::test::PlanFixture::kItalianPlan);
    // In the order of the constructor's parameters: nil where the direct calls pass nullptr, then
    // the open plan.
    const core::Value args[] = {core::Value(), core::Value(pos)};
    auto made = core::ClassRegistry::instance().create(core::Symbol("POSPRINT"), core::Args(args));
    auto printer = std::dynamic_pointer_cast<PosPrint>(made);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->oPos, pos);
    // Language and read-only flag are checked before INITIALIZE is sent, so the constructor has to
    // set them.
    EXPECT_EQ(printer->cSprache, "I");
    EXPECT_TRUE(printer->lReadOnly);
    ASSERT_TRUE(printer->respondsTo(core::Symbol("_PRINTBOXEDTEXT")));
    EXPECT_TRUE(printer->send(core::Symbol("INITIALIZE")).asLogical());
    // The flag is read when a printer is constructed: the second printer sees it without being
    // initialised.
    appstate::appState().lOpenRW = true;
    PosPrint writable(nullptr, pos);
    EXPECT_FALSE(writable.lReadOnly);
}

}  // namespace
}  // namespace kb::planprint::test
