#pragma once
// The plan printer: one safety plan (one record of POS) drawn on a report of the print engine,
// A4, in units of 0.1 mm. One object serves one run: construction (contractor server, print
// language), initialize (report, template variables, mark-up prefixes, the plan's data, the
// logo measured), process (cover page, the parts, footers, contents page numbers, save and/or
// hand over) and cleanup. Every part printer is a method of this class and works on its fields.
//
// The object owns the report (and through it the document) and the FIRMA and PERSONEN servers;
// it holds the owner window and the plan's server without owning them. Whatever way a run ends
// (a failed initialisation, an aborted run-time error, the normal end) they are released, so no
// table stays open behind a print.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace kb::print {
class VpeDoc;
class VpeReport;
class TextMetrics;
}  // namespace kb::print

namespace kb::data {
class Firma;
class Personen;
class Pos;
}  // namespace kb::data

namespace kb::planprint {

class ClsPosZeilePrint;

// The print data, one record type per array. Texts read with FIELDGET keep their stored form
// (trailing blanks, memo texts whole).
struct InformRow {
    double punkt = 0;
    std::string beschr;  // "Beschr" + language
    std::string text;    // "Text" + language
};

struct PersonRow {
    std::string role;  // the role's print text, or the trimmed FUNKTION of a person row
    std::string name;
    std::string phone;
    std::string phone2;
    double personNr = 0;
    std::string matrikel;           // trimmed; empty when the person is not found
    std::string unterschr;          // trimmed signature picture file; empty when not found
    std::array<bool, 10> qualif{};  // qualification 1 to 10 held
};

struct SubRow {
    std::string fName, ansprPer, telefon, str;
    std::string plzOrt;  // trimmed PLZ and ORT joined by "-" when one is filled
    std::string beschr;
};

struct ArbAbRow {
    double posNr = 0;
    std::string arbAb, beschr;
    std::string maschinen;  // the row's machines text in the plan's own language
    std::string bemerk;
    core::Date beginn, ende;
    std::string gefahr;
    bool gefDritte = false;
    std::string schutzM;
    double anzMa = 0;
};

struct AllgRow {
    double posNr = 0;
    std::string beschr, schutzM, bemerk;
};

// A role of the plan with its fields in POS and the print text that names it, the same in every
// part that lists it: employer, head of the safety service, safety representative, fire
// protection, first aid, site manager (TECHLEIT) and foreman (BAULEIT).
struct RoleField {
    int text;
    const char *name, *phone, *phone2, *nr;
};
const std::array<RoleField, 7>& roleFields();

// "postcode place"; a place that already starts with its postcode (the Italian place is typed
// as one field with it) is not given it twice.
std::string plzOrt(const std::string& plz, const std::string& ort);

// One entry of the plan part table.
struct PartEntry {
    int key = 0;
    int firstPage = 0;
    int count = 0;
};

// Part keys of the plan part table (5 is not used).
enum PartKey : int {
    kPartInform = 1,
    kPartMitarbeiter = 2,
    kPartSubunternehmen = 3,
    kPartArbAb = 4,
    kPartAllgef = 6,
    kPartLaermGefahr = 7,
    kPartPsa = 8,
};

class PosPrint : public core::Object {
    KB_OBJECT(PosPrint)
  public:
    // By name: POSPRINT{oOwner, oPOSServer}.
    explicit PosPrint(core::Args args);
    PosPrint(core::ObjectPtr owner, std::shared_ptr<data::Pos> pos);
    ~PosPrint() override;
    PosPrint(const PosPrint&) = delete;
    PosPrint& operator=(const PosPrint&) = delete;

    // The text metrics of the document the run creates (layout tests); default: the engine's.
    void setTextMetrics(std::shared_ptr<const print::TextMetrics> metrics) {
        metrics_ = std::move(metrics);
    }

    // Prepares the report and reads the plan's data; nothing is shown on FALSE, and what the
    // object holds is released then.
    bool initialize();
    // lShow (TRUE unless a logical) goes to the report's print; lNoPrint TRUE suppresses it;
    // cFileName (a text) names a file the document is saved to. FALSE when the initialisation
    // fails, else NIL. The object is spent afterwards.
    core::Value process(const core::Value& lShow = {}, const core::Value& lNoPrint = {},
                        const core::Value& cFileName = {});
    void cleanup();

    // The print data.
    bool fillData();

    // The page frame.
    void printFirmenKopf();
    // FALSE (or not a logical): the footer's height, nothing drawn. TRUE: draws the footer of
    // the current page below its bottom margin.
    long printFussZeile(const core::Value& lPrint = {});
    void startFussZeile();
    long printHeaderAbschnitt(int nPart, const std::string& cTitle, const core::Value& unused = {});
    long printBoxedText(const std::string& cFont, const std::string& cText, long nLeft, long nTop,
                        long nRight, long nBottom, const core::Value& lShade = {},
                        const core::Value& lFrame = {});
    void addPage(int nPart, int nCount, int nPage);
    // The mark-up prefix of the largest size from size down to minSize (Arial, with the given
    // attributes such as "B CE") at which text wrapped to width is at most room high and no
    // line is wider (a number is never broken); minSize when none is.
    std::string fittingFont(int size, int minSize, const std::string& attrs,
                            const std::string& text, long width, long room);
    // A part's next page: counted for the part (the footers starting no later than the page
    // in progress when startFooter), the page in progress closed, the new one set up by setUp
    // (it keeps the closed page's frame otherwise) and given the firm head.
    void beginNextPage(int nPart, bool startFooter, const std::function<void()>& setUp = {});
    // The shaded band of a continuation page, TOP+90 to TOP+200, with the heading centred in
    // its height, measured without a width and written margin to margin. Returns the band's
    // bottom; the last bottom is the heading's afterwards.
    long printHeadingBand(const std::string& cTitle);

    // The cover page and the part printers, in the order of the run.
    virtual void printDeckblatt();
    virtual void printInform();
    virtual void printMitarbeiter();
    virtual void printSubunternehmen();
    virtual void printArbAb();
    // Teil 4's first page with title, heading and the description of the order; the y below
    // its last line.
    long printBauauftragBeschreibung();
    // The two-row head of the work sections table from nTop down, between the nine column
    // edges; returns the room it takes (340).
    long printArbAbKopf(long nTop, const std::array<long, 9>& aEdges);
    virtual void printAllgef();
    virtual void printLaermGefahr();
    virtual void printPsa();

    // Print text number n in the print language, trailing blanks removed.
    std::string printText(int n) const;
    // The plan's field as stored, and as text ("" for other values).
    core::Value posField(const char* name) const;
    std::string posText(const char* name) const;
    bool isMitteilung() const;
    // The word the document's title starts with, in the print language.
    std::string planTitle() const;

    // ---- fields: objects, servers and run state ----
    core::ObjectPtr oOwner;
    std::unique_ptr<print::VpeReport> oReport;
    print::VpeDoc* oDoc = nullptr;
    bool lInitialized = false;
    std::shared_ptr<data::Pos> oPos;
    std::shared_ptr<data::Firma> oFirma;
    std::shared_ptr<data::Personen> oPersonen;
    std::string cSprache;
    double nBaustNr = 0;
    bool lReadOnly = true;
    int nPage = 0;
    int nFussStart = 0;
    std::vector<PartEntry> aParts;
    unsigned nShadeColor = 0;
    // Work sections: a line printed in pieces across pages goes out whole after this many.
    int nMaxLinePieces = 1000;

    // ---- the plan's data ----
    std::vector<InformRow> aInform;
    std::vector<PersonRow> aPersonen;
    std::vector<SubRow> aSubunter;
    std::vector<ArbAbRow> aArbAb;
    std::vector<AllgRow> aAllgef;
    core::Date dDruckDatum;

    // ---- the contractor ----
    std::string cFName, cStrasse, cPlz, cOrt, cMwStNr, cTelefon, cAmName, cAmTelefon, cAmEmail,
        cQmDoc;

    // ---- pictures ----
    std::string cLogo;
    long nLogoWidth = 0, nLogoHeight = 0;
    bool lLogo = false;
    std::string cUnterschrift, cUnterschriftAg, cUnterschriftLs, cUnterschriftSp, cUnterschriftSk;

    // ---- mark-up prefixes ----
    std::string cFont7, cFont7Rot, cFont8, cFont8Ce, cFont9, cFont9B, cFont9Ce, cFont9R, cFont10,
        cFont10B, cFont10Ce, cFont10R, cFont10BCe, cFont10BCeRot, cFont12, cFont12B, cFont12BCe,
        cFont16BCe;

  private:
    // The landscape page of parts 2, 4, 5 and 7 with its margins; the bottom margin leaves room
    // for the footer, whose height is asked anew unless given. The portrait page of parts 3
    // and 6 likewise, the footer's height asked anew. Workers part: the two head
    // rows of the persons table from y down (returns their bottom; only measured unless draw).
    void setLandscapePage(long footer = -1);
    void setPortraitPage();
    long printPersonenKopf(ClsPosZeilePrint& row, long y, bool draw = true);
    // Subcontractors part: a row's measured height; the table head 60 below the last bottom.
    long subRowHeight(const SubRow& s);
    void printSubKopf();

    // The print data, step by step: the firm's logo and signature, the person table kept open
    // for the lookups here and in the workers part (findPerson positions it), the information
    // texts, the roles and person rows with their persons' data and the cover's signatures,
    // the subcontractors, the work sections (none on a notice plan) and the general hazards.
    // A step that cannot use its table is FALSE.
    void readLogoUnterschrift();
    void openPersonen();
    bool findPerson(double personNr);
    bool readInform();
    bool readPersonen();
    void addRollen();
    void readPersonenDaten();
    void readUnterschriften();
    bool readSubunternehmen();
    bool readArbAb();
    bool readAllgef();

    void construct();
    bool initializeSteps();
    void runParts();
    // The contents rows on page 1, one for each part that printed, with its page numbers.
    void writeContents();
    // The page text of the contents column for the part table's entries (first page, "+"
    // when they span more than one page, "" when none printed).
    static std::string pagesText(const std::vector<const PartEntry*>& entries);
    void readContractor();
    void release();

    std::shared_ptr<const print::TextMetrics> metrics_;
};

// The picture file a stored path names here: found whatever the case of its letters; "" when
// the path is empty or names nothing that exists.
std::string existingPicture(const std::string& path);

// The footer's credit line and the cover's web address: [General] of the data folder's INI.
inline constexpr const char* kCreditLineKey = "DruckFusszeile";
inline constexpr const char* kWebAddressKey = "DruckWebAdresse";
inline constexpr const char* kCreditLineDefault = "erstellt mit Kerbato2";
inline constexpr const char* kCreditLineDefaultItalian = "creato con Kerbato2";
// The credit line of a print language ("I" Italian, else German): the INI's when it has one.
std::string creditLine(const std::string& language = "D");
std::string coverWebAddress();

// Registers POSPRINT for creation by name.
void registerPlanPrintClasses();

}  // namespace kb::planprint
