#pragma once
// A data folder with safety plans of every kind, written through the table classes: two
// contractor firms (the first with logo and signature pictures made here, the second with a
// quality-management text and no pictures), persons with signatures and qualifications,
// information texts of both kinds, machines, kinds of activity with noise ratings of both firms
// (firm 1: a rating, one without an activity code, one with an unknown code and one with a
// result of 0), and plans with rows in every plan-row table:
//   kFullPlan    German full plan of firm 1, every role filled
//   kNoticePlan  German notice plan (MITTEILUNG) of firm 1
//   kItalianPlan Italian full plan of firm 2
//   kEnglishPlan English full plan of firm 1, machines from the machine list
//   kBarePlan    German full plan of a firm that does not exist, no roles, no rows
// The application state points at the folder for the life of the object (program folder with
// the report templates POS.vor and DokumentListe.VOR, print-text INI with its defaults, data folder
// INI, program type "M", OpenRW off) and is put back at its end.

#include <memory>
#include <string>

#include "DataFolder.h"
#include "platform/core/Value.h"

namespace kb::data {
class Pos;
}

namespace kb::test {

class PlanFixture {
  public:
    static constexpr double kFullPlan = 1;
    static constexpr double kNoticePlan = 2;
    static constexpr double kItalianPlan = 3;
    static constexpr double kEnglishPlan = 4;
    static constexpr double kBarePlan = 5;

    static constexpr double kFirm = 1;    // with logo and signature
    static constexpr double kQmFirm = 2;  // with a quality-management text

    // The complete plans (addCompletePlans): a German and an Italian plan of the complete firm
    // with realistic data in every part.
    static constexpr double kCompletePlan = 6;
    static constexpr double kCompletePlanItalian = 7;
    static constexpr double kCompleteFirm = 3;
    static constexpr double kWorstCasePlan = 8;
    static constexpr double kWorstCasePlanItalian = 9;
    static constexpr double kWorstCaseFirm = 4;

    // Person numbers: 11 employer (signature, qualifications 1 and 10), 12 head of the safety
    // service (signature), 13 a worker without signature, 14 safety coordinator (signature).
    static constexpr double kEmployer = 11;
    static constexpr double kSafetyHead = 12;
    static constexpr double kWorker = 13;
    static constexpr double kCoordinator = 14;

    PlanFixture();
    ~PlanFixture();
    PlanFixture(const PlanFixture&) = delete;
    PlanFixture& operator=(const PlanFixture&) = delete;

    kb::data::test::DataFolder& data() const { return *data_; }
    // The folder of the pictures, with a trailing separator.
    std::string pictureFolder() const { return pictures_.folder(); }
    std::string logoFile() const { return pictureFolder() + "logo.png"; }
    std::string firmSignatureFile() const { return pictureFolder() + "firma.png"; }
    std::string personSignatureFile(double personNr) const;

    // The plan's server, shared and read-write, positioned on the plan.
    std::shared_ptr<kb::data::Pos> openPlan(double baustNr) const;
    // Changes fields of a stored plan, firm or person through its table class.
    void updatePlan(double baustNr, const std::vector<std::pair<std::string, core::Value>>& f);
    void updateFirm(double firmenNr, const std::vector<std::pair<std::string, core::Value>>& f);
    void updatePerson(double personNr, const std::vector<std::pair<std::string, core::Value>>& f);
    // Adds a noise rating of a firm for a kind of activity, or a hazardous substance to a plan.
    void addNoiseRating(double firmenNr, const std::string& artTaet, double ergebnis,
                        const std::string& durchgef);
    void addSubstance(double baustNr, double posNr, const std::string& beschr,
                      const std::string& verwend);
    // Adds a work section to a plan: name, description, hazards and measures.
    void addWorkSection(double baustNr, double posNr, const std::string& arbAb,
                        const std::string& beschr, const std::string& gefahr,
                        const std::string& schutzM);
    // Adds the complete firm (addresses, phone, VAT, INAIL and INPS numbers, a logo of aspect
    // 3:2), its ten persons 21 to 30 with qualifications and the two complete plans: every role
    // filled, six workers, two subcontractors, five work sections with hazards, measures and
    // machines, general hazards, noise ratings, three substances and protective equipment, with
    // umlauts, accents and "€" in the texts.
    // Also the worst-case plans, a German and an Italian one of the worst-case firm: every
    // field at its full width (site name and client of 60 characters), two-line addresses,
    // long compound words, e-mail addresses with hyphens, twelve workers, three
    // subcontractors, fifteen work sections numbered from 100 with three hazards each, noise
    // and substance rows.
    void addCompletePlans();
    std::string completeLogoFile() const { return pictureFolder() + "logo-3x2.png"; }

    // The dictionary plans (addDictionaryPlans), a German and an Italian one, each of its own
    // firm (logos 2:3 and 3:2, a quality-management text): every character and memo field of
    // the plan, its rows, the firms, the persons and the catalogue rows it prints taken from
    // the data dictionary and filled to its full width with words of the plan's language (the
    // persons, whom both plans print, every other one in Italian; memos with four lines), and
    // every list at a count that needs more than one line or
    // page: five collective agreements, five INAIL numbers, every role, 25 workers, six
    // subcontractors, 30 work sections, twelve noise ratings and substances, eight general
    // hazards and three more information points.
    static constexpr double kDictionaryPlan = 10;
    static constexpr double kDictionaryPlanItalian = 11;
    static constexpr double kDictionaryFirm = 5;
    static constexpr double kDictionaryFirmItalian = 6;
    static constexpr double kDictionaryPersons = 25;  // persons 61 to 85 of the German firm
    void addDictionaryPlans();
    // A text of words of the language, cut to width characters; seed chooses the words it
    // starts with. What a field at its full width holds.
    static std::string dictionaryText(int width, int seed, bool italian);

    // A long text of n numbered sentences about what ("Gefährdung 1 mit ..."), wrapping over
    // several lines in any column of a printed plan.
    static std::string sentences(const std::string& what, int n);
    // Sets a key of [General] in the data folder's INI.
    void setGeneral(const std::string& key, const std::string& value);

  private:
    void addWorstCasePlans();
    // Closes every work area, the data dictionary's included.
    static void closeEveryTable();
    std::unique_ptr<kb::data::test::DataFolder> data_;
    TempDir pictures_;
    TempDir program_;
    struct SavedState;
    std::unique_ptr<SavedState> saved_;
};

}  // namespace kb::test
