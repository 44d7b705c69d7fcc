/*
 * Decodes the child's reply in one forward pass, checking every read against the bytes left before
 * the end mark; a false return can leave rc and earlier cells already filled in.
 */
#include "platform/xls/XlsReply.h"

#include <cstring>

namespace kb::xls {

bool parseXlsReply(const std::string& reply, int& rc, XlsCells& cells) {
    // The shortest valid reply is 8 bytes, code plus end mark, and yields no cells.
    if (reply.size() < 8 || reply.compare(reply.size() - 4, 4, "END!") != 0) return false;
    const size_t end = reply.size() - 4;
    size_t at = 0;
    auto take = [&](void* p, size_t n) {
        // at never passes end, so this subtraction cannot wrap.
        if (end - at < n) return false;
        std::memcpy(p, reply.data() + at, n);
        at += n;
        return true;
    };
    int32_t code = 0;
    if (!take(&code, 4)) return false;
    rc = code;
    while (at < end) {
        uint32_t row = 0;
        uint8_t column = 0, kind = 0;
        if (!take(&row, 4) || !take(&column, 1) || !take(&kind, 1) || column >= kXlsColumns)
            return false;
        core::Value v;
        if (kind == 1) {
            int64_t n = 0;
            if (!take(&n, 8)) return false;
            v = core::Value(n);
        } else if (kind == 2) {
            double d = 0;
            if (!take(&d, 8)) return false;
            v = core::Value(d);
        } else if (kind == 3) {
            uint32_t n = 0;
            // Unchecked, substr would silently shorten the text and at would jump past end.
            if (!take(&n, 4) || end - at < n) return false;
            v = core::Value(reply.substr(at, n));
            at += n;
        } else {
            return false;
        }
        // A cell sent twice keeps the later value.
        cells[{row, column}] = std::move(v);
    }
    return true;
}

}  // namespace kb::xls
