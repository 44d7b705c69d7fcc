// The delimited and SYLK exports of a selection.
#include <chrono>

#include "files/DelimitedFileSpec.h"
#include "files/SylkFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/Window.h"
#include "selection/DataSelection.h"
#include "selection/SelectionSupport.h"

namespace kb::selection {

using core::Value;

namespace {

// Compared with `row - 1`, the number of records written so far, using a strict greater-than: 8000
// records pass silently and record 8001 brings the question.
constexpr uint32_t kRowsBeforeQuestion = 8000;

}  // namespace

// An owner that is null or no window leaves `window_` null, and then `set()` and the destructor do
// nothing.
WaitPointer::WaitPointer(const core::ObjectPtr& owner)
    : window_(dynamic_cast<gui::Window*>(owner.get())) {
    set();
}

// The destroyed check matters because events may run while the pointer is shown, as they do in
// `createSylkFile`, and the window can be closed by then.
WaitPointer::~WaitPointer() {
    if (window_ && !window_->destroyed()) window_->setPointer(gui::POINTER_ARROW);
}

void WaitPointer::set() {
    if (window_ && !window_->destroyed()) window_->setPointer(gui::POINTER_HOURGLASS);
}

// The result is false in every case, so an export can report the failure and leave with a single
// return statement.
bool cannotCreateFile(const core::ObjectPtr& owner, const std::string& file) {
    core::errBox(Value(owner), Value(core::parmSubst(
                                   core::resString(5175, "kann Datei %1 nicht erstellen!"), file)));
    return false;
}

bool DataSelection::createDelimitedFile(const std::string& file, bool lTab) {
    files::DelimitedFileSpec out(file, lTab ? '\t' : ',', files::NumberText::Point);
    if (!out.create()) return cannotCreateFile(oOwner, file);
    bool written;
    {
        // The inner block ends the hourglass before the file is closed and checked, so an error
        // box appears with the normal pointer.
        WaitPointer wait(oOwner);
        std::vector<std::string> captions;
        for (const FieldEntry& e : aSelected) captions.push_back(e.caption);
        written = out.writeHeader(captions);
        const size_t k = aSelected.size();
        walk([&](const std::vector<Value>* row) {
            // A null row carries no values; it is skipped and the walk goes on.
            if (!row) return true;
            // A row can hold more values than there are chosen columns. Only the first `k` are
            // written so that each record matches the header: with 3 columns and 5 values, the
            // last 2 are dropped. A failed write returns false and stops the walk.
            written = out.writeRecord(
                row->size() > k ? std::vector<Value>(row->begin(), row->begin() + k) : *row);
            return written;
        });
    }
    // A full disk or a failed close is no finished export.
    if (!out.close() || !written) return cannotCreateFile(oOwner, file);
    return true;
}

bool DataSelection::createSylkFile(const std::string& file) {
    files::SylkFileSpec sheet(file);
    sheet.addCellFormat("dd/mm/yyyy");
    // This index and that of the bold font are kept because the totals row refers to them; the
    // other formats and fonts are only added to the sheet.
    const uint32_t numberFormat = sheet.addCellFormat("#,##0.00");
    const Value arial("Arial"), ten(10), yes(true), no(false);
    sheet.addCellFont(arial, ten, no, no, no);
    const uint32_t bold = sheet.addCellFont(arial, ten, yes, no, no);
    sheet.addCellFont(arial, ten, no, yes, no);
    sheet.addCellFont(arial, ten, no, yes, yes);
    sheet.addCellFont(arial, ten, no, no, yes);

    bool created;
    {
        WaitPointer wait(oOwner);
        // The sheet row written last. Row 1 holds the captions, so the number of records is `row -
        // 1` throughout the walk.
        uint32_t row = 1;
        for (size_t i = 0; i < aSelected.size(); ++i)
            sheet.addCellValue(Value(1), static_cast<uint32_t>(i + 1), Value(aSelected[i].caption));

        // The totalled columns (the first chosen column of each name) and their sums.
        std::vector<std::pair<uint32_t, double>> totals;
        // Pairs of 1-based column and running sum. A name that is not among the chosen columns
        // gets no pair and therefore no total.
        if (aSummen) {
            for (const std::string& name : *aSummen) {
                for (size_t i = 0; i < aSelected.size(); ++i) {
                    if (aSelected[i].name == name) {
                        totals.emplace_back(static_cast<uint32_t>(i + 1), 0.0);
                        break;
                    }
                }
            }
        }
        bool asked = false;
        walk([&](const std::vector<Value>* values) {
            if (values) {
                // Advanced before the cells are written, so the first record lands in row 2, below
                // the captions.
                ++row;
                for (size_t i = 0; i < values->size(); ++i)
                    sheet.addCellValue(Value(static_cast<double>(row)),
                                       static_cast<uint32_t>(i + 1), (*values)[i]);
                // `col` is 1-based while the values are 0-based. A short row or a value that is
                // not a number leaves the sum as it was.
                for (auto& [col, sum] : totals)
                    if (col <= values->size() && (*values)[col - 1].isNumber())
                        sum += (*values)[col - 1].asNumber();
            }
            // Tests the table's record number, not the count of rows written, and is reached on
            // null calls too. The hourglass is set again because handling events can change the
            // pointer.
            if (oServer->recNo() % 100 == 0) {
                core::services().processEvents();
                wait.set();
            }
            // The record that crosses the limit is already in the sheet when the question comes.
            // `asked` keeps it from being repeated for each further record; answering no ends the
            // walk.
            if (row - 1 > kRowsBeforeQuestion && !asked) {
                if (!core::noYesBox(
                        nullptr, core::resString(5558, "Erstellen der Sylk-Datei"),
                        core::resString(5559,
                                        "Mehr als 8000 Sätze wurden selektiert - trotzdem "
                                        "weitermachen?")))
                    return false;
                asked = true;
            }
            return true;
        });
        // The totals row; the cells hold the real sums, so a reader that does not recalculate
        // shows them. Without a record row a formula would refer to its own cell: no totals.
        const uint32_t records = row - 1;
        ++row;
        if (records > 0) {
            // The references are relative to the totals cell. With 3 records in rows 2 to 4 the
            // totals go to row 5, and SUM(R[-3]C:R[-1]C) covers just rows 2 to 4, leaving out the
            // caption.
            const std::string formula = "SUM(R[-" + std::to_string(records) + "]C:R[-1]C)";
            for (const auto& [col, sum] : totals)
                sheet.addCellFormula(Value(static_cast<double>(row)), col, Value(formula),
                                     Value(sum), Value(static_cast<double>(numberFormat)),
                                     Value(static_cast<double>(bold)));
        }
        // The writer closes the file before the desktop program opens it.
        sheet.pauseAfterCreate = std::chrono::milliseconds(0);
        created = sheet.create(file);
        if (created) sheet.execute();
    }
    // A sheet that could not be written (a full disk, a folder gone) says so, as the delimited
    // export does.
    if (!created) return cannotCreateFile(oOwner, file);
    return created;
}

}  // namespace kb::selection
