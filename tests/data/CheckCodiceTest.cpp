// The check characters of the Italian fiscal code and VAT number, as tables of cases.

#include "data/CheckCodice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::data {
namespace {

struct Case {
    std::string text;
    int32_t expected;
};

TEST(CheckCodice, FiscalCodes) {
    const std::vector<Case> cases = {
        {"RSSMRA85T10A562S", 0},
        {"MRTMTT25D09F205Z", 0},
        {"BNCGNN80A01H501T", 0},
        {"rssmra85t10a562s", 0},           // upper-cased, the check letter too
        {"RSSMRA85T10A562SXYZ", 0},        // only the first 16 count
        {"RSSMRA85T10A562X", 'S'},         // a wrong letter answers the expected one
        {"RSSMRA85T10A562", 'S'},          // the missing 16th reads as a blank
        {"", 50},                          // 16 blanks: S = 0, the expected "2"
        {"!!!!!!!!!!!!!!!!", 50},          // characters outside the tables add nothing
        {"RSSMRA85T10A56-S", 'M'},         // one position without a value
        {"\xC3\x80SSMRA85T10A562S", 'J'},  // an accented capital counts as one character
        {"A", 52},
        {"ZZZZZZZZZZZZZZZ9", 'V'},
        {"9999999999999999", 'X'},
        // A character outside the tables is never valid, even where the sum meets the 16th.
        {"!!!!!!!!!!!!!!!2", 50},
        {"RSSMRA85T10A562-", 'S'},
        {"RSSMRA85T10A562\xC3\xA0", 'S'},
    };
    for (const Case& c : cases) EXPECT_EQ(checkCodiceFiscale(c.text), c.expected) << c.text;
    std::string kept = "rssmra85t10a562x";
    checkCodiceFiscale(kept);
    EXPECT_EQ(kept, "rssmra85t10a562x") << "the caller's text stays as it was";
}

TEST(CheckCodice, VatNumbers) {
    const std::vector<Case> cases = {
        {"01234567897", 0},
        {"12345678903", 0},
        {"00803450212", 0},
        {"01234567890", '7'},  // a wrong digit answers the expected one
        {"0123456789X", '7'},  // a letter in the 11th place counts 0
        {"", 0},               // nothing: S = 0, d = 0, and the 11th counts 0
        {"ABCDEFGHIJK", 0},    // no digit at all
        {"1234567890", '3'},   // short: the missing 11th counts 0
        {"12345", '9'},        // short: the missing positions count 0
        {"1234567890399", 0},  // positions after the 11th are ignored
        {"12345678903-X", 0},
        {" 1234567890", '7'},  // taken as it comes, nothing trimmed
    };
    for (const Case& c : cases) EXPECT_EQ(checkPartitaIva(c.text), c.expected) << c.text;
}

TEST(CheckCodice, EveryInvalidResultLiesWithinItsBounds) {
    // Every character class in every position: digits, letters, lower case, others.
    const std::string alphabet = "09AZaz #-\xC3\xA9";
    std::vector<std::string> texts = {"", " ", "0", "Z"};
    for (size_t i = 0; i < 400; ++i) {
        std::string t;
        for (size_t p = 0, k = i; p < 16; ++p, k = k * 7 + p) t += alphabet[k % alphabet.size()];
        texts.push_back(t);
        texts.push_back(t.substr(0, i % 17));
    }
    for (const std::string& t : texts) {
        const int32_t cf = checkCodiceFiscale(t);
        if (cf != 0) {
            EXPECT_GE(cf, 50) << t;
            EXPECT_LE(cf, 90) << t;
        }
        const int32_t iva = checkPartitaIva(t);
        if (iva != 0) {
            EXPECT_GE(iva, 48) << t;
            EXPECT_LE(iva, 57) << t;
        }
    }
}

}  // namespace
}  // namespace kb::data
