#pragma once
// Writes the dictionary tables "TABLES.DBF", "FIELDSPC.DBF" and "INDEXT.DBF" from a parsed
// dictionary. Each is written under a temporary name first and renamed into place only when
// all three were written, so a failed run leaves the previous files as they were.

#include <string>
#include <vector>

#include "tools/mkdict/DictSource.h"

namespace kb::tools::mkdict {

struct WriteResult {
    bool ok = false;
    std::vector<std::string> errors;
};

WriteResult writeDictionary(const Dictionary& dictionary, const std::string& targetFolder);

// The name a dictionary file is written under before it is renamed ("~TABLES.DBF").
std::string temporaryNameFor(const std::string& fileName);

}  // namespace kb::tools::mkdict
