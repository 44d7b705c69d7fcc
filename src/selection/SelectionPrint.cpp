// VIEW and PRINT of a selection: the engine's list printer, else the program's own printer.
#include "selection/SelectionPrint.h"

#include <algorithm>

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/print/DbServerRecordSource.h"
#include "platform/print/VpeDataPrinter.h"
#include "platform/print/VpeInfo.h"
#include "printing/DataPreview.h"
#include "printing/DataPrinter.h"
#include "printing/VpePreviewWindow.h"
#include "selection/DataSelection.h"
#include "selection/SelectionSupport.h"

namespace kb::selection {

using core::Symbol;
using core::Value;

namespace {

// Prints or previews the records of a selection as a list, through the report engine when its
// class is found and otherwise through the program's own printer. print and view go to the top of
// the table and hold a WaitPointer and a SelectionRun while the list is made. Both paths build
// their columns from listColumnSetup and hand the printer the selection's CHECKKRITERIEN method as
// its check block. Two function-local statics hold replacements for the engine test and the output
// device; left empty, the normal ones apply.
std::function<bool()>& engineTest() {
    static std::function<bool()> test;
    return test;
}

// Being local to the function, the static is built on first use, so the setter also works during
// static initialisation elsewhere.
std::function<gui::PrintingDevice()>& ownListDevice() {
    static std::function<gui::PrintingDevice()> device;
    return device;
}

}  // namespace

void setEngineClassTest(std::function<bool()> test) {
    engineTest() = std::move(test);
}

bool engineClassTest() {
    return engineTest() ? engineTest()() : print::vpeClassExists("VPEDATAPRINTER");
}

void setOwnListDevice(std::function<gui::PrintingDevice()> device) {
    ownListDevice() = std::move(device);
}

std::vector<ListColumnSetup> listColumnSetup(const DataSelection& s, ListPath path) {
    std::vector<ListColumnSetup> out;
    for (const FieldEntry& f : s.aSelected) {
        ListColumnSetup c;
        c.field = f.name;
        if (path != ListPath::Preview) c.caption = s.getSpaltenTitel(f.name);
        if (s.aSummen &&
            std::find(s.aSummen->begin(), s.aSummen->end(), f.name) != s.aSummen->end())
            c.lToSum = true;
        for (const Value& v : s.aVirtuals) {
            const auto* vf = dynamic_cast<const DataSelectionVirtualField*>(v.asObject().get());
            // Here the description replaces a title set above, and in the preview too. With the
            // description "Gesamtpreis" (11) and the picture "99999.99" (8) the width becomes 11.
            if (!vf || vf->symName != Symbol(f.name)) continue;
            c.cPicture = vf->cPicture;
            c.caption = vf->cDesc;
            c.nLen = static_cast<int>(
                std::max(core::utf8Length(vf->cDesc), core::utf8Length(vf->cPicture)));
            break;
        }
        // A stored -25 gives the engine nWidthMm 25 and leaves nLen from the step above. For the
        // own printer nLen becomes -25, and printWithoutEngine then passes no width, so the column
        // class decides.
        for (const auto& [name, w] : s.aBreite) {
            if (name != f.name) continue;
            if (path == ListPath::Engine && w < 0)
                c.nWidthMm = -w;
            else
                c.nLen = w;
            break;
        }
        for (const auto& [name, code] : s.aAusrichtung) {
            if (name != f.name) continue;
            // The search accepts every piece of "CZ", that is "C", "Z" and "CZ", but not "ZC". An
            // empty code would be found at position 0 and centred, hence the test before it.
            if (code == "R")
                c.symAlign = Symbol("RIGHT");
            else if (!code.empty() && std::string_view("CZ").find(code) != std::string_view::npos)
                c.symAlign = Symbol("CENTER");
            else
                c.symAlign = Symbol("LEFT");
            break;
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Expects an open server, already at its top, and a running SelectionRun; both callers see to
// that. The preview answers true in any case, the printer whether it printed.
bool printWithoutEngine(DataSelection& selection, bool preview) {
    const std::shared_ptr<dbserver::DbServer>& server = selection.oServer;
    // The same binding of the criteria as on the engine path.
    core::ObjectPtr self = selection.weak_from_this().lock();
    // An aliasing pointer over an empty one carries the address without a count. It deletes
    // nothing, and the block made from it must not outlive the selection.
    if (!self) self = core::ObjectPtr(core::ObjectPtr(), &selection);
    const Value check(std::make_shared<ObjectMethodBlock>(self, Symbol("CHECKKRITERIEN")));
    // Empty values stand for arguments not given, so the column class uses its own heading, width
    // or alignment.
    auto columns = [&](ListPath path) {
        std::vector<std::shared_ptr<printing::DataPrinterColumn>> list;
        for (const ListColumnSetup& c : listColumnSetup(selection, path)) {
            auto col = printing::DataPrinterColumn::make(
                server, Value(c.field), c.caption.empty() ? Value() : Value(c.caption), {},
                c.nLen > 0 ? Value(c.nLen) : Value(),
                c.symAlign.name().empty() ? Value() : Value(c.symAlign));
            col->lToSum = c.lToSum;
            if (!c.cPicture.empty()) col->cPicture = c.cPicture;
            list.push_back(std::move(col));
        }
        return list;
    };
    const std::string title = core::rTrim(selection.cCaption);
    if (preview) {
        // The character preview has no owner window; font, landscape and count do not apply.
        printing::DataPreview list(server, title);
        for (auto& c : columns(ListPath::Preview)) list.addColumn(std::move(c));
        list.setCheckBlock(check);
        list.start(nullptr);
        list.destroy();
        return true;
    }
    // The system's default printer.
    printing::DataPrinter list(ownListDevice() ? ownListDevice()() : print::PrintingDevice(),
                               server, Value(title), selection.lLandscape);
    list.setFontName(selection.cFontName);
    list.setFontSizeProperty(selection.nFontSize);
    for (auto& c : columns(ListPath::Printer)) list.addColumn(std::move(c));
    list.setCheckBlock(check);
    const bool printed = list.start();
    // start also fails for other reasons; the box appears only when the printer itself is not
    // valid.
    if (!printed && !list.isValid()) printing::noPrinterBox(Value(selection.oOwner));
    list.destroy();
    return printed;
}

// Answers false when the user declines or the own printer fails, and an empty value otherwise,
// even when no table is open.
Value DataSelection::print(const Value& lDirectArg) {
    if (!oServer || !oServer->used()) return {};
    WaitPointer wait(oOwner);
    SelectionRun run(*this);
    oServer->goTop();
    if (!engineClassTest()) {
        if (!printWithoutEngine(*this, false)) return Value(false);
        return {};
    }
    // Without a logical argument the list goes straight to the preview; only an explicit false
    // asks first and then prints.
    const bool lDirect = lDirectArg.isLogical() ? lDirectArg.asLogical() : true;
    if (!lDirect && !core::yesNoBox(oOwner, {}, core::resString(5238, "Report drucken?")))
        return Value(false);

    // Declared before the printer and therefore destroyed after it, as the printer and its columns
    // are built on this source.
    print::DbServerRecordSource source(*oServer);
    print::VpeDataPrinter printer(source, core::rTrim(cCaption), lLandscape);
    printer.fontName = cFontName;
    printer.fontSize = nFontSize;
    printer.lCount = lAnzahl;
    for (const ListColumnSetup& c : listColumnSetup(*this, ListPath::Engine)) {
        auto col = std::make_shared<print::VpeDataPrinterColumn>(source, c.field, c.caption);
        col->lToSum = c.lToSum;
        if (!c.cPicture.empty()) col->cPicture = c.cPicture;
        if (!c.caption.empty()) col->cCaption = c.caption;
        // Zero means not set, so the column keeps the value its class gave it.
        if (c.nLen) col->nLen = c.nLen;
        if (c.nWidthMm) col->nWidthMM = c.nWidthMm;
        if (!c.symAlign.name().empty()) col->symAlign = c.symAlign;
        printer.addColumn(std::move(col));
    }
    // A model that no shared pointer owns is still bound (without owning it) for the run.
    core::ObjectPtr self = weak_from_this().lock();
    if (!self) self = core::ObjectPtr(core::ObjectPtr(), this);
    auto check = std::make_shared<ObjectMethodBlock>(self, Symbol("CHECKKRITERIEN"));
    // The lambda holds a share in the block and keeps it alive as long as the printer has the
    // function.
    printer.checkBlock = [check] { return check->eval().asLogical(); };
    // Notifications are off only while start runs; preview and print work with them on again.
    oServer->suspendNotification();
    printer.start();
    oServer->resetNotification();
    if (lDirect)
        printer.preview();
    else
        printer.print();
    printer.destroy();
    return {};
}

// With the engine, viewing is print with true, which ends in its preview. Otherwise the character
// preview is shown.
Value DataSelection::view() {
    if (engineClassTest()) return print(Value(true));
    if (!oServer || !oServer->used()) return {};
    WaitPointer wait(oOwner);
    oServer->goTop();
    SelectionRun run(*this);
    printWithoutEngine(*this, true);
    return {};
}

}  // namespace kb::selection
