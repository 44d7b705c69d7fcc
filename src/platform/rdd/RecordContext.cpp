/*
 * Maps field names to zero-based handles and reads those fields out of whichever record image was
 * set last. A handle is the table's one-based field position less one, and the reads add the one
 * back. Character fields come out as UTF-8 text.
 */
#include "platform/rdd/RecordContext.h"

#include "platform/core/CodePage.h"
#include "platform/rdd/DbfTable.h"

namespace kb::rdd {

RecordContext::RecordContext(DbfTable& table, std::string alias)
    : table_(table), alias_(core::asciiUpper(alias)), texts_(static_cast<size_t>(table.fCount())) {}

bool RecordContext::hasAlias(const core::Symbol& alias) {
    return !alias_.empty() && core::iequals(alias.name(), alias_);
}

int RecordContext::fieldHandle(const core::Symbol& alias, const core::Symbol& name) {
    if (!alias.name().empty() && !hasAlias(alias)) return kNoField;
    int pos = table_.fieldPos(name.name());
    return pos > 0 ? pos - 1 : kNoField;
}

core::Value RecordContext::fieldValue(int handle) {
    if (!image_) return {};
    return table_.fieldFromImage(
        std::string_view(image_, static_cast<size_t>(table_.recordLength())), handle + 1);
}

// Pure ASCII yields a view straight into the image, so it lasts only as long as the caller keeps
// those bytes; the length is the full field width, trailing blanks included.
bool RecordContext::fieldText(int handle, std::string_view& text) {
    const FieldInfo* f = table_.fieldInfo(handle + 1);
    if (!image_ || !f || f->type != 'C') return false;
    std::string_view bytes(image_ + f->offset, static_cast<size_t>(f->length));
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        text = bytes;  // ASCII is the same in CP1252 and UTF-8
        return true;
    }
    // With a buffer per field, views of two fields can be held together; converting the same field
    // again overwrites its earlier text.
    std::string& buf = texts_[static_cast<size_t>(handle)];
    buf = core::cp1252ToUtf8(bytes);
    text = buf;
    return true;
}

char RecordContext::fieldType(int handle) {
    const FieldInfo* f = table_.fieldInfo(handle + 1);
    return f ? f->type : 0;
}

}  // namespace kb::rdd
