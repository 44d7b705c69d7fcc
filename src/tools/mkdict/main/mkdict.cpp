// mkdict SOURCE-FOLDER TARGET-FOLDER: reads the dictionary source and writes TABLES.DBF,
// FIELDSPC.DBF and INDEXT.DBF into the target folder. Faults of the source are listed as
// "file:line: message"; the exit code is 0 on success, 1 for faults of the source, 2 when
// writing failed, 64 for a wrong command line.

#include <cstdio>
#include <string>

#include "tools/mkdict/DictSource.h"
#include "tools/mkdict/DictWriter.h"

int main(int argc, char** argv) {
    using namespace kb::tools::mkdict;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdict SOURCE-FOLDER TARGET-FOLDER\n");
        return 64;
    }
    ParseResult parsed = parseSourceFolder(argv[1]);
    for (const auto& d : parsed.diagnostics) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!parsed.ok()) {
        std::fprintf(stderr, "mkdict: %zu fault(s) in the dictionary source; nothing written\n",
                     parsed.diagnostics.size());
        return 1;
    }
    WriteResult written = writeDictionary(parsed.dictionary, argv[2]);
    for (const auto& e : written.errors) std::fprintf(stderr, "mkdict: %s\n", e.c_str());
    if (!written.ok) return 2;
    return 0;
}
