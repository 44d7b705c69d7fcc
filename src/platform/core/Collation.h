#pragma once
// The program's text order, the same on every workstation: CP1252 byte order with seven German
// letters moved next to their base letter ("Ä" directly after "A", "Ö" after "O", "Ü" after "U",
// "ä" after "a", "ö" after "o", "ß" after "s", "ü" after "u"). Every other byte keeps its place,
// so upper-case letters still come before lower-case ones and other accented letters after "z".
// It is the order that the German Windows code page gives other xBase tools, so their indexes
// and ours agree. The weights are a permutation of the 256 bytes: no two bytes weigh the same,
// and the stored bytes never change, only the order in which they compare.

#include <array>
#include <cstdint>
#include <string_view>

namespace kb::core {

// The weight of each CP1252 byte; a table, so that sorts and key compares stay one load a byte.
const std::array<uint8_t, 256>& collationWeights();

inline uint8_t collationWeight(unsigned char byte) {
    return collationWeights()[byte];
}

// Compares two CP1252 byte strings in the collation: negative, 0 or positive; on a common
// prefix the shorter one comes first. Equal only when the bytes are equal.
int collateCp1252(std::string_view a, std::string_view b);

// The same for texts in memory (UTF-8), compared as their CP1252 bytes; a character outside
// CP1252 compares as "?", as it would be stored.
int collateUtf8(std::string_view a, std::string_view b);

// The German order of texts that users read (ranges of a selection, sorted pick lists): case is
// ignored, the umlauts and the other accented letters sort with their plain letters ("Ä" as
// "A"), "ß" as "ss". A fixed table, the same on every machine whatever its locale. Texts are
// UTF-8 and compared as their CP1252 characters (outside CP1252: "?").
// Two levels: the plain letters decide; on a tie an accented letter comes after its plain one
// ("Muller" < "Müller" < "Mullers"), case still ignored, so "MÜLLER" equals "müller".
// prefix: a text that begins with b at the first level counts as equal to b ("Bergmann" and
// "BER" are equal, "Be" comes before "Ber").
int collateGerman(std::string_view a, std::string_view b, bool prefix = false);
// A strict order for sorting: the German order, and texts it takes as equal by their bytes in
// the program's collation, so a sort gives the same sequence on every run.
bool lessGerman(std::string_view a, std::string_view b);

}  // namespace kb::core
