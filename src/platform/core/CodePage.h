#pragma once
// The code pages of the data files: CP1252 ("ANSI"), in which tables, INI and text files are
// stored, and CP850 ("OEM"). Text in memory is UTF-8. A character that CP1252 lacks is written
// as its nearest letter (toStorableText), "?" where there is none; a character that CP850 cannot
// represent is written as "?". CP1252 maps every byte to a character, so any byte string
// survives CP1252 -> UTF-8 -> CP1252 unchanged.

#include <string>
#include <string_view>

namespace kb::core {

std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);
std::string cp850ToUtf8(std::string_view bytes);
std::string utf8ToCp850(std::string_view utf8);

// Between the two byte encodings (what the OEM/ANSI conversions of the platform do).
std::string ansiToOem(std::string_view cp1252);
std::string oemToAnsi(std::string_view cp850);

// What the tables can store for c: c itself when CP1252 has it, else its nearest character of
// CP1252 (the letter without the diacritic CP1252 lacks: "ř" -> "r", "ő" -> "o"; a letter
// without decomposition by its look: "ł" -> "l", "đ" -> "d", "ı" -> "i"), else 0 (CJK, emoji;
// the NUL character itself is kept).
char32_t storableChar(char32_t c);
// The text with every character as storableChar gives it; a combining mark joins the letter
// before it where CP1252 has the pair as one letter ("a" + U+0308 -> "ä") and is dropped
// otherwise. A character without a storable one is left out, and *refused is set when given.
std::string toStorableText(std::string_view utf8, bool* refused = nullptr);

// One character: -1 when the code page has no byte for it.
int unicodeToCp1252(char32_t c);
int unicodeToCp850(char32_t c);
char32_t cp1252ToUnicode(unsigned char b);
char32_t cp850ToUnicode(unsigned char b);

// Decodes one UTF-8 character at s[i], advancing i; an invalid sequence yields U+FFFD and
// advances by one byte.
char32_t utf8Decode(std::string_view s, size_t& i);
void utf8Append(std::string& out, char32_t c);

// Upper and lower case as the system's ANSI case mapping does it (umlauts included; "ß"
// unchanged). Characters outside CP1252 are left as they are.
std::string upperAnsi(std::string_view utf8);
std::string lowerAnsi(std::string_view utf8);

}  // namespace kb::core
