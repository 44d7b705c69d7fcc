#pragma once
// A dictionary of the tests' own tables for the data layer.

#include <string>
#include <vector>

namespace kb::test {

// Writes the dictionary of the sources (each a table's dictionary source text) into the folder
// and lets the data layer read it from there, the dictionary it had open forgotten.
void useDictionary(const std::vector<std::string>& sources, const std::string& folder);

}  // namespace kb::test
