/*
 * Answers field values by key from rows in memory and goes to the table only for a key without a
 * row. getValue() finds the field's column, scans the rows, and otherwise lets lookUp() position
 * the server before it copies that record's fields. Index 0 of a row holds the key and the rest
 * follow the order of fields_, so that list must not change while rows exist.
 */
#include "data/CacheServer.h"

#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Object.h"

namespace kb::data {

using core::Symbol;
using core::Value;

ClsCacheServer::ClsCacheServer(const Symbol& serverClass, const Symbol& keyField,
                               std::vector<Symbol> fields, const Value& order)
    : fields_(std::move(fields)), keyField_(keyField) {
    const Value args[] = {Value(), Value(true), Value(true)};
    // The cast leaves server_ null when the created class is no BufferServer; getValue() then
    // fills its rows with NIL.
    server_ = std::dynamic_pointer_cast<BufferServer>(
        core::ClassRegistry::instance().create(serverClass, core::Args(args)));
    if (server_ && server_->used() && order.isString()) server_->setOrder(order);
}

ClsCacheServer::~ClsCacheServer() {
    cleanup();
}

void ClsCacheServer::setEvalBlock(KeyBlock block) {
    keyBlock_ = std::move(block);
    hasKeyBlock_ = true;
}

bool ClsCacheServer::lookUp(const Value& key) {
    BufferServer& s = *server_;
    const Value keyField(keyField_);
    if (hasKeyBlock_ && keyBlock_)
        return s.seek(keyBlock_(key)) &&
               valuesExactlyEqual(s.fieldGet(keyField), key).value_or(false);
    if (key.isString()) {
        if (!s.seek(key)) return false;
        const Value stored = s.fgTrim(keyField);
        // Blanks around a text key do not count here: once the seek has landed, "AB  " matches a
        // trimmed field "AB".
        return stored.isString() && stored.asString() == allTrim(key.asString());
    }
    return s.seek(key) && valuesExactlyEqual(s.fieldGet(keyField), key).value_or(false);
}

Value ClsCacheServer::getValue(const Value& key, const Symbol& field) {
    size_t column = 0;
    while (column < fields_.size() && fields_[column] != field) ++column;
    if (column == fields_.size()) {
        const auto& shell = appstate::appState().oShell;
        core::errBox(shell ? Value(shell) : Value(),
                     Value("Field " + field.name() + " was not cached!"));
        core::breakTo(Value());
        return Value();
    }
    ++column;  // after the key
    for (const auto& row : cache_)
        if (valuesExactlyEqual(row[0], key).value_or(false)) return row[column];

    std::vector<Value> row{key};
    if (server_ && server_->used()) {
        BufferServer& s = *server_;
        // A seek can land on a record whose key field differs. Its values must not be kept under
        // this key, so the server moves to where fields read as empty.
        if (!lookUp(key) && !s.eof()) {
            s.goPastEnd();
        }
        // A symbol that is no field is sent to the server as a member; one element per symbol
        // keeps column valid.
        for (const Symbol& f : fields_)
            row.push_back(s.fieldPos(Value(f)) ? s.fieldGet(Value(f)) : s.send(f));
    } else {
        row.resize(fields_.size() + 1);
    }
    cache_.push_back(std::move(row));
    return cache_.back()[column];
}

// Also run by the destructor; a second call finds nothing left to close.
void ClsCacheServer::cleanup() {
    if (server_) {
        if (server_->used()) server_->close();
        server_.reset();
    }
    cache_.clear();
    fields_.clear();
}

}  // namespace kb::data
