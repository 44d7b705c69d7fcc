#pragma once
// The structures of the three dictionary tables and the controlling tag each one is read
// in; the writer builds that tag in the table's production index.

#include <string>
#include <vector>

#include "platform/rdd/DbfStructure.h"

namespace kb::tools::mkdict {

struct DictTableSchema {
    std::string fileName;  // "TABLES.DBF"
    std::string tagName;   // controlling order
    std::string tagKey;    // its key expression
    rdd::DbfStructure structure;
};

const DictTableSchema& tablesSchema();     // "TABLES.DBF": one row per field
const DictTableSchema& fieldSpecSchema();  // "FIELDSPC.DBF": shared field specifications
const DictTableSchema& indexTagSchema();   // "INDEXT.DBF": one row per index tag
// The three in writing order.
std::vector<const DictTableSchema*> dictionarySchemas();

// Width of a character column of a schema, 0 when it has none of that name.
int columnWidth(const DictTableSchema& schema, const std::string& field);

}  // namespace kb::tools::mkdict
