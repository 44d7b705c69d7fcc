/*
 * Checks the conversions between UTF-8, CP1252 and CP850, and the fallback that swaps a character
 * for a near letter when the target code page lacks it. Bytes go out to UTF-8 and back, singly and
 * as one 256-byte string, while fixed samples pin the actual mapping, which a round trip alone
 * would not prove. Text typed by a user reports characters it had to drop, whereas the plain
 * conversions put a question mark in their place.
 */
#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

namespace kb::core {
namespace {

std::string allBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
    const std::string bytes = allBytes();
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(one)), one) << "CP1252 byte " << b;
        EXPECT_EQ(utf8ToCp850(cp850ToUtf8(one)), one) << "CP850 byte " << b;
    }
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(bytes)), bytes);
    EXPECT_EQ(utf8ToCp850(cp850ToUtf8(bytes)), bytes);
}

TEST(CodePage, KnownCharacters) {
    EXPECT_EQ(cp1252ToUtf8("\x80\xE4\xDF"), "€äß");
    EXPECT_EQ(cp850ToUtf8("\x84\xE1\xC4"), "äß─");
    // The expected text is split into two literals because a hex escape takes in each hex digit
    // that follows it: "\xDFe" would be read as one oversized escape instead of ß and then "e".
    EXPECT_EQ(utf8ToCp1252("Größe €"),
              "Gr\xF6\xDF"
              "e \x80");
    EXPECT_EQ(utf8ToCp850("Größe"),
              "Gr\x94\xE1"
              "e");
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
    // One character gives one question mark, however many UTF-8 bytes it has: 日 takes three bytes
    // and 😀 four.
    EXPECT_EQ(utf8ToCp1252("a日b"), "a?b");
    EXPECT_EQ(utf8ToCp1252("Ω😀"), "??");
    EXPECT_EQ(utf8ToCp850("€"), "?");          // CP850 has no euro sign
    EXPECT_EQ(utf8ToCp1252("─"), "?");         // nor CP1252 box drawing
    EXPECT_EQ(utf8ToCp1252("x\xFFy"), "x?y");  // a byte that is no UTF-8
}

TEST(CodePage, StorableTextTakesTheNearestLetter) {
    struct Case {
        const char* typed;
        const char* stored;
        bool refused;
    };
    const Case cases[] = {
        {"Dvořák", "Dvorák", false},  // "á" is in CP1252
        {"Łukasz", "Lukasz", false},
        {"Ştefan Şerban", "Stefan Serban", false},
        {"Ștefan Țurcanu", "Stefan Turcanu", false},  // comma below
        {"Đorđe Kovačević", "Dorde Kovacevic", false},
        {"Erdoğan Yıldız İnönü", "Erdogan Yildiz Inönü", false},
        {"Lőrinc Győző Ű", "Lorinc Gyozo U", false},
        {"Ħamrun ŀl Ŀ", "Hamrun ll L", false},
        {"Nguyễn Thị Ánh", "Nguyên Thi Ánh", false},  // the mark CP1252 has stays
        {"ǘ", "ü", false},
        {"Müller Straße àèéìòù €„“–…", "Müller Straße àèéìòù €„“–…", false},
        {"Œuvre Šimon Žák ÿ", "Œuvre Šimon Žák ÿ", false},      // CP1252 has these
        {"Ba\u0308cker Dvor\u030Cak", "Bäcker Dvorak", false},  // decomposed marks
        {"12\u2011B \u2212 3\u202F4", "12-B - 3 4", false},
        {"Zhang 张伟", "Zhang ", true},
        {"Bau 😀!", "Bau !", true},
        {"Ωμέγα", "", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the check on it passes only if the call
        // really writes the flag, for false as well as for true.
        bool refused = !c.refused;
        EXPECT_EQ(toStorableText(c.typed, &refused), c.stored) << c.typed;
        EXPECT_EQ(refused, c.refused) << c.typed;
    }
    // Every CP1252 character is kept as it is.
    for (int b = 0; b < 256; ++b) {
        // Goes through the Unicode value of the byte, as storableChar works on characters and not
        // on code page bytes.
        const char32_t ch = cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(storableChar(ch), ch) << b;
    }
    // Zero means that there is no storable form, in line with 张伟 vanishing from the text above.
    EXPECT_EQ(storableChar(U'日'), 0U);
}

TEST(CodePage, TextFromOtherSourcesGetsTheNearestLetter) {
    EXPECT_EQ(utf8ToCp1252("Dvořák Łukasz"), "Dvor\xE1k Lukasz");
    EXPECT_EQ(utf8ToCp1252("Kovačević 日"), "Kovacevic ?");
    EXPECT_EQ(utf8ToCp1252("a\u0308"), "\xE4");
}

TEST(CodePage, AnsiAndOem) {
    EXPECT_EQ(ansiToOem("\xC4\xD6\xDC\xE4\xF6\xFC\xDF"), "\x8E\x99\x9A\x84\x94\x81\xE1");
    EXPECT_EQ(oemToAnsi("\x8E\x99\x9A\x84\x94\x81\xE1"), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    // Byte 0x80 is the euro sign in CP1252, which CP850 lacks.
    EXPECT_EQ(ansiToOem("abc\x80"), "abc?");
    EXPECT_EQ(oemToAnsi("\xC4"), "?");
    // Every byte that both code pages know survives the way there and back.
    const std::string bytes = allBytes();
    std::string back = oemToAnsi(ansiToOem(bytes));
    for (int b = 0; b < 256; ++b) {
        int oem = unicodeToCp850(cp1252ToUnicode(static_cast<unsigned char>(b)));
        // A negative result marks a CP1252 character without a CP850 byte. Those come back as
        // question marks and are skipped. Indexing back by b works because a lost character still
        // fills one byte, so later positions do not shift.
        if (oem >= 0) {
            EXPECT_EQ(static_cast<unsigned char>(back[b]), b) << b;
        }
    }
}

TEST(CodePage, AnsiCaseMapping) {
    EXPECT_EQ(upperAnsi("äöüß"), "ÄÖÜß");
    EXPECT_EQ(lowerAnsi("ÄÖÜ"), "äöü");
    EXPECT_EQ(upperAnsi("straße 12 éà"), "STRAßE 12 ÉÀ");
    EXPECT_EQ(upperAnsi("ω日"), "ω日");  // outside CP1252: unchanged
}

}  // namespace
}  // namespace kb::core
