#pragma once
// Repeated lookups of a few field values by key, answered from memory: the cache server opens
// its own shared read-only instance of a table class, looks each new key up once (one seek),
// keeps the requested fields of the found record in a row, and answers every later request for
// that key from the row. Rows are never refreshed; a key that was not found is kept as a row of
// the empty values of the end-of-file position.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;

class ClsCacheServer {
  public:
    using KeyBlock = std::function<core::Value(const core::Value&)>;

    // serverClass: a table class created by name (default file, shared, read-only); keyField:
    // the field that must equal the key; fields: the fields (or server members) kept per row;
    // order: made the controlling order when it is a text.
    ClsCacheServer(const core::Symbol& serverClass, const core::Symbol& keyField,
                   std::vector<core::Symbol> fields, const core::Value& order = {});
    ~ClsCacheServer();
    ClsCacheServer(const ClsCacheServer&) = delete;
    ClsCacheServer& operator=(const ClsCacheServer&) = delete;

    // Turns a key into the value to seek; the key field must then equal the key exactly.
    void setEvalBlock(KeyBlock block);
    // The cached value of field for key. A field that is not cached: error box, then a break
    // to the nearest recovery point (NIL where there is none).
    core::Value getValue(const core::Value& key, const core::Symbol& field);
    // Closes the table and forgets the cache.
    void cleanup();

    const std::shared_ptr<BufferServer>& server() const { return server_; }
    size_t rowCount() const { return cache_.size(); }

  private:
    bool lookUp(const core::Value& key);

    std::shared_ptr<BufferServer> server_;
    std::vector<std::vector<core::Value>> cache_;
    std::vector<core::Symbol> fields_;
    core::Symbol keyField_;
    KeyBlock keyBlock_;
    bool hasKeyBlock_ = false;
};

}  // namespace kb::data
