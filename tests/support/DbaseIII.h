#pragma once
// A small table in the dBase III layout as other xBase programs write it, for the tests of the
// "DBFNTX" driver: "<name>.DBF" (version 0x83) with NAME C 10 and NOTIZ M 10, one record ("Anna")
// whose memo lies in block 1 of "<name>.DBT" ("erste Zeile" CR LF "zweite").
#include <string>

namespace kb::test {

void writeDbaseIIITable(const std::string& folder, const std::string& name);

}  // namespace kb::test
