#include "platform/xls/MsExcelTable.h"

#include <freexl.h>

namespace kb::xls {

KB_DEFINE_CLASS(MsExcelTable, core::Object, KB_METHOD_AS(MsExcelTable, "GETVALUE", getValue),
                KB_METHOD(MsExcelTable, close), KB_METHOD(MsExcelTable, used),
                KB_METHOD(MsExcelTable, errorText), KB_METHOD(MsExcelTable, fileName))

namespace {

std::string reasonOf(int rc) {
    switch (rc) {
        case FREEXL_FILE_NOT_FOUND:
            return "file not found";
        case FREEXL_BIFF_PASSWORD:
            return "the workbook is protected by a password";
        case FREEXL_INSUFFICIENT_MEMORY:
            return "not enough memory";
        default:
            return "not a readable .xls file (freexl error " + std::to_string(rc) + ")";
    }
}

}  // namespace

MsExcelTable::MsExcelTable(const std::string& path) : path_(path) {
    if (path_.empty()) {
        error_ = "no file name";
        return;
    }
    const void* handle = nullptr;
    int rc = freexl_open(path_.c_str(), &handle);
    if (rc == FREEXL_OK) rc = freexl_select_active_worksheet(handle, 0);
    if (rc != FREEXL_OK) {
        // freexl_open may leave a handle behind on a damaged file.
        if (handle) freexl_close(handle);
        error_ = reasonOf(rc);
        return;
    }
    handle_ = handle;
}

MsExcelTable::MsExcelTable(core::Args args)
    : MsExcelTable(core::argAt(args, 0).isString() ? core::argAt(args, 0).asString()
                                                   : std::string()) {}

MsExcelTable::~MsExcelTable() {
    close();
}

void MsExcelTable::close() {
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
}

core::Value MsExcelTable::getValue(int64_t row, std::string_view column) const {
    if (!handle_ || row < 1 || row > 0xFFFFFFFFLL || column.size() != 1) return {};
    const char letter = column[0];
    int index = -1;
    if (letter >= 'A' && letter <= 'Z') index = letter - 'A';
    if (letter >= 'a' && letter <= 'z') index = letter - 'a';
    if (index < 0) return {};
    FreeXL_CellValue cell{};
    if (freexl_get_cell_value(handle_, static_cast<unsigned int>(row - 1),
                              static_cast<unsigned short>(index), &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return core::Value(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return core::Value(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return cell.value.text_value ? core::Value(std::string(cell.value.text_value))
                                         : core::Value();
        default:
            return {};
    }
}

void registerXlsClasses() {
    core::registerClass<MsExcelTable>();
}

}  // namespace kb::xls
