/*
 * Parses table source texts into one dictionary, reports each diagnostic as a test failure, writes
 * the result to a folder and points the data layer at it.
 */
#include "TestDictionary.h"

#include <gtest/gtest.h>

#include "data/DictDbServer.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::test {

void useDictionary(const std::vector<std::string>& sources, const std::string& folder) {
    namespace mk = tools::mkdict;
    mk::Dictionary d;
    std::vector<mk::Diagnostic> diags;
    for (const std::string& source : sources) {
        // The source is read as the file named like its table.
        const size_t at = source.find("table ") + 6;
        // Adding 6 skips "table " itself, so a source starting "table POS" gives POS.
        const std::string table = source.substr(at, source.find('\n', at) - at);
        mk::parseSourceText(source, table + ".txt", d, diags);
    }
    for (const auto& x : diags) ADD_FAILURE() << x.text();
    data::dictForget();
    ASSERT_TRUE(mk::writeDictionary(d, folder).ok);
    data::setDictionaryPath(core::Value(folder));
}

}  // namespace kb::test
