#pragma once
// Label printing of a selection: one label of five lines for every record the selection
// accepts, in its order. Each line is an expression of the expression compiler, compiled once
// per print with the selection's table as the current work area; its result is trimmed. An
// evaluation error goes through the error handler; when that ends the evaluation (abort), the
// walk stops at that record.
//
// Text labels: rows of labels side by side as fixed-pitch CP850 text, sheets ended by a form
// feed, written into a private temporary file and printed through FILEPRINT on the printer the
// user chose. Graphic labels: one position of the engine's report "Etikette.VOR" of the data
// folder per label, placed through the variables VERPOS, HORPOS, HORPOSEND and ZEILE1 to
// ZEILE5 (0.1 mm), under a wait box that cancels.
//
// The label object DSDRUCKETIKETTE holds the sheet geometry read from an INI section (text
// labels in characters and lines, graphic labels stored in 1/100 mm and held in whole mm).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace kb::selection {

class DataSelection;

class DsDruckEtikette : public core::Object {
    KB_OBJECT(DsDruckEtikette)
  public:
    // ini: an IniFileSpec, else the per-user INI; grafisch: a logical, else false; section: a
    // non-empty text, else "EtikettenGrafisch" or "Etiketten".
    void load(const core::Value& ini = {}, const core::Value& grafisch = {},
              const core::Value& section = {});
    // Writes the geometry as held into [Etiketten] of the per-user INI (no Pitch).
    void save() const;
    // The row being composed as five CR LF lines in CP850.
    std::string zeile() const;

    uint32_t nAnzHor = 0;
    uint32_t nAnzVer = 0;
    uint32_t nBreite = 0;
    uint32_t nHoehe = 0;
    uint32_t nVorschub = 0;
    uint32_t nEinzug = 0;
    uint32_t nAbstand = 0;
    int32_t nPitch = 0;
    std::vector<std::array<std::string, 5>> aData;
    uint32_t nCurCol = 0;
    uint32_t nCurEtik = 0;
    uint32_t nKorrektur = 0;
    std::array<std::string, 5> cZeile;
    bool lGrafisch = false;
};

// The engine's report as graphic labels use it.
class LabelReport {
  public:
    virtual ~LabelReport() = default;
    virtual bool error() const = 0;
    virtual void setVariable(const std::string& name, const core::Value& value) = 0;
    virtual void executePosition() = 0;
    virtual void closePage() = 0;
    virtual void abort() = 0;
    virtual void print(bool developmentBuild, bool second, bool third) = 0;
};
using LabelReportFactory = std::function<std::unique_ptr<LabelReport>(
    const core::ObjectPtr& owner, const std::string& templatePath)>;
// Tests put in a recording report; an empty function puts the engine's back.
void setLabelReportFactory(LabelReportFactory factory);

// The entry points of the model (DataSelection forwards to these).
void setEtikettenFelder(DataSelection& s, const core::Value& lines);
bool druckEtiketten(DataSelection& s);
bool druckEtikettenGrafisch(DataSelection& s, const core::Value& start, const std::string& printer);

}  // namespace kb::selection
