/*
 * Answers a list printer's requests for field values, captions and order keys by passing them to
 * the table server it refers to, whose current record and order they depend on.
 */
#include "platform/print/DbServerRecordSource.h"

namespace kb::print {

core::Value DbServerRecordSource::fieldValue(const std::string& name) const {
    const core::Value field(name);
    // A name the server does not know is no field of the list: NIL, without the server's
    // missing-field error.
    if (server_.fieldPos(field) == 0) return server_.sendIfDefined(core::Symbol(name));
    return server_.fieldGet(field);
}

std::string DbServerRecordSource::fieldCaption(const std::string& name) const {
    const dbserver::DataFieldPtr field = server_.dataField(core::Value(name));
    // A field without a hyper label has no caption.
    if (!field || !field->hyperLabel()) return {};
    return field->hyperLabel()->caption();
}

std::string DbServerRecordSource::currentKey() const {
    const core::Value number = server_.orderInfo(6);
    if (!number.isNumber() || number.asNumber() == 0) return {};
    const core::Value key = server_.orderInfo(38);
    return key.isString() ? key.asString() : key.toText();
}

bool DbServerRecordSource::seekKey(const std::string& key) {
    const core::Value number = server_.orderInfo(6);
    if (!number.isNumber() || number.asNumber() == 0) return false;
    // The seek is soft: with keys A and C, seeking B stops at C and answers true, so true does not
    // mean an exact match.
    server_.seek(core::Value(key), true);
    return !server_.eof();
}

}  // namespace kb::print
