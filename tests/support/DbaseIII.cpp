/*
 * Builds both files as byte strings in memory and writes them through spit: a 97-byte header with
 * one 21-byte record, then a memo file of two 512-byte blocks.
 */
#include "support/DbaseIII.h"

#include <cstdint>

#include "support/TempDir.h"

namespace kb::test {

namespace {
void le16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void le32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

void writeDbaseIIITable(const std::string& folder, const std::string& name) {
    std::string h(32 + 2 * 32 + 1, '\0');
    h[0] = static_cast<char>(0x83);
    h[1] = 126, h[2] = 12, h[3] = 27;
    le32(h, 4, 1);
    le16(h, 8, static_cast<uint16_t>(h.size()));
    // One flag byte and two 10-byte fields give 21; the record string below must have exactly this
    // length.
    le16(h, 10, 1 + 10 + 10);
    auto field = [&](size_t at, const char* fieldName, char type) {
        for (size_t i = 0; fieldName[i]; ++i) h[at + i] = fieldName[i];
        h[at + 11] = type;
        h[at + 16] = 10;
    };
    field(32, "NAME", 'C');
    field(64, "NOTIZ", 'M');
    h[96] = 0x0D;
    const std::string record = std::string(" ") + "Anna      " + "         1";
    spit(folder + "/" + name + ".DBF", h + record + "\x1A");
    std::string dbt(512, '\0');
    le32(dbt, 0, 2);
    // Two 0x1A bytes end the text before the zero padding; the record's right-aligned "1" points
    // to this block.
    std::string memo = "erste Zeile\r\nzweite\x1A\x1A";
    memo.resize(512, '\0');
    spit(folder + "/" + name + ".DBT", dbt + memo);
}

}  // namespace kb::test
