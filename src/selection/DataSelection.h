#pragma once
// The data selection over one open table: the fields offered, the columns chosen, the criteria,
// the order, heading, print and label settings and the layout file. Every output (view, print,
// the delimited and SYLK exports) walks the table the same way (walk()): prepare the criteria,
// test every record from the first in the current order, read the chosen columns of those that
// pass, reset the criteria on every way out. What a run needs per record (the field positions
// of criteria and columns, computed or stored, the value lists and search words) is resolved
// once when the run starts.
//
// Layouts are INI files ".XPD" in a folder per table below the data folder, named by the
// table's own name (its file's name), never by a stored field NAME nor by the alias of a
// second open; a name holding a separator or ".." gets no folder. A save writes the whole file
// beside the old one and renames it over it, so a failed save keeps the old layout (box 5175).
// A file that cannot be read or is no layout of this table is refused with box 5279 and
// changes nothing but cFileName. Nothing from a layout is compiled or run.
//
// The exports write CP1252 bytes with CR LF. The SYLK totals cells hold the real sum of their
// column beside the formula; with no record row there are no totals cells (the formula would
// refer to itself).
//
// VIEW and PRINT use the engine's list printer when its class exists (engineClassTest(), which
// tests replace), else the program's own list printer and character preview, which are reached
// through printWithoutEngine() (see there).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/PrintingDevice.h"
#include "selection/SelectKriterium.h"

namespace kb::selection {

// One computed column offered beside the stored fields: read from the server's computed
// property symName.
class DataSelectionVirtualField : public core::Object {
    KB_OBJECT(DataSelectionVirtualField)
  public:
    // picture and name are taken only when they are texts.
    DataSelectionVirtualField(const core::Symbol& symName, std::string cDesc,
                              const core::Value& picture = {}, const core::Value& name = {});
    explicit DataSelectionVirtualField(core::Args args);

    // cName when set, else the text of symName.
    std::string name() const;

    core::Symbol symName;
    std::string cDesc;
    std::string cPicture;
    std::string cName;
};

// Binds a method to an object, so that a list printer evaluates it like a block.
class ObjectMethodBlock : public core::Object {
    KB_OBJECT(ObjectMethodBlock)
  public:
    ObjectMethodBlock(core::ObjectPtr owner, core::Symbol method)
        : oOwner(std::move(owner)), symMethod(std::move(method)) {}
    core::Value eval(const core::Value& a = {}, const core::Value& b = {});

    core::ObjectPtr oOwner;
    core::Symbol symMethod;
};

// A {caption, name} pair of aFields / aSelected.
struct FieldEntry {
    std::string caption;
    std::string name;
    bool operator==(const FieldEntry&) const = default;
};

class DataSelection : public core::Object {
    KB_OBJECT(DataSelection)
  public:
    // owner: the window that owns the selection's dialog (it gets the wait pointer and owns the
    // boxes). virtuals: an optional list of DataSelectionVirtualField (other elements are kept
    // in aVirtuals but not offered); excluded: an optional list of field symbols not offered.
    DataSelection(core::ObjectPtr owner, std::shared_ptr<dbserver::DbServer> server,
                  const core::Value& virtuals = {}, const core::Value& excluded = {});
    ~DataSelection() override;

    // The criterion's 1-based position.
    size_t addKriterium(const core::Symbol& field, const core::Value& caption = {},
                        const core::Value& lookup = {}, const core::Value& valueSym = {},
                        const core::Value& displaySym = {}, const core::Value& order = {});
    // A non-empty text becomes cOrder and the server's order; anything else changes nothing.
    void setOrder(const core::Value& order);
    // The pick list of the first criterion on the field; empty when none has it.
    core::Array selectionArray(const core::Symbol& field);
    // Each sets its mode on the first criterion of the field; a switch that is no logical
    // counts as TRUE; answers the switch.
    bool setKriteriumGoogle(const core::Symbol& field, const core::Value& on = {});
    bool setKriteriumList(const core::Symbol& field, const core::Value& on = {});
    bool setKriteriumMultiple(const core::Symbol& field, const core::Value& on = {});
    bool setKriteriumWildcard(const core::Symbol& field, const core::Value& on = {});

    void checkMultiple();
    bool checkKriterien();
    void resetMultiple();
    std::vector<core::Value> createSelectedFieldArray();

    // The selection walk: checkMultiple, every record from the first in the current order,
    // visit(row) for those that pass (row = the chosen columns' values) and visit(nullptr) for
    // the others, until visit answers false; resetMultiple on every way out. False when visit
    // stopped the walk.
    bool walk(const std::function<bool(const std::vector<core::Value>* row)>& visit);

    // Closes the server and clears the lists; a second call only clears them again.
    void cleanup();

    // Layouts and column properties.
    // Without a file name the save-as dialog asks; true when the layout was written.
    bool save(const core::Value& file = {});
    bool load(const core::Value& file = {});
    std::string getSavePath();
    std::string pureFileName() const;
    std::string getPicture(const core::Symbol& field) const;
    std::string getSpaltenTitel(const std::string& field) const;
    int getSpaltenBreite(const std::string& field) const;
    std::string getSpaltenAusrichtung(const std::string& field) const;
    size_t setSpaltenTitel(const core::Value& field, const core::Value& title);
    size_t setSpaltenBreite(const core::Value& field, const core::Value& width);
    size_t setSpaltenAusrichtung(const core::Value& field, const core::Value& align);

    // Exports: false when the file cannot be written (a box says so for the delimited file).
    bool createDelimitedFile(const std::string& file, bool lTab);
    bool createSylkFile(const std::string& file);

    // View and print (see the file comment). print answers FALSE when "Report drucken?" was
    // declined, else NIL; view answers print(TRUE) on the engine path, else NIL.
    core::Value view();
    core::Value print(const core::Value& lDirect = core::Value(true));

    std::vector<SelectKriteriumPtr> aKriterien;
    std::vector<FieldEntry> aSelected;
    std::vector<FieldEntry> aFields;
    std::optional<std::vector<std::string>> aSummen;
    std::string cOrder;
    core::Symbol symServer;
    std::string cCaption;
    std::shared_ptr<dbserver::DbServer> oServer;
    core::ObjectPtr oOwner;
    std::string cFileName;
    std::string cPathName;
    core::Array aVirtuals;
    std::string cFontName = "Arial";
    int32_t nFontSize = 9;
    std::vector<std::pair<std::string, int>> aBreite;
    std::vector<std::pair<std::string, std::string>> aAusrichtung;
    std::vector<std::pair<std::string, std::string>> aTitel;
    bool lLandscape = false;
    core::ObjectPtr oEtikette;
    bool lAnzahl = false;
    std::optional<std::vector<std::string>> aDivider;
    core::ObjectPtr oEtikettenIni;
    bool lEtikettenGrafisch = false;
    std::string cEtikettenSection;
    bool lPreferField = false;

  private:
    struct Read {
        int fieldPos = 0;  // 0: the computed property
        core::Symbol name;
    };
    Read resolve(const core::Symbol& name, bool computed) const;
    core::Value readValue(const Read& r);
    void prepareRun();
    std::string layoutText() const;
    // The save-as or open dialog in the layout folder; "" when cancelled.
    std::string askLayoutFile(bool saving);
    const DataSelectionVirtualField* virtualNamed(const std::string& name) const;

    bool runPrepared_ = false;
    std::vector<std::pair<SelectKriterium*, Read>> runKriterien_;
    std::vector<Read> runColumns_;
};

using DataSelectionPtr = std::shared_ptr<DataSelection>;

// The class test of the print engine's list printer (VPEDATAPRINTER): by default whether the
// print layer has the class; tests put in their own to take both paths. An empty function puts
// the default back.
void setEngineClassTest(std::function<bool()> test);
bool engineClassTest();

// The list without the engine: the program's own list printer on the default printer (print;
// false when the job failed) or the character preview in its modal window (view). Tests
// replace the printer's device with setOwnListDevice; an empty function restores the default.
bool printWithoutEngine(DataSelection& selection, bool preview);
void setOwnListDevice(std::function<gui::PrintingDevice()> device);

}  // namespace kb::selection
