#pragma once
// The check characters of the two Italian tax numbers. Neither function tests the format of the
// number (which positions hold letters or digits, the birth date, the place code) and neither
// shows a message: the callers decide what an invalid number means.
//
// Both answer 0 when the number's check character is right, otherwise the character code of the
// check character the number calls for; so a result of 0 always means "valid".

#include <cstdint>
#include <string_view>

namespace kb::data {

// The fiscal code (codice fiscale): the text, in UTF-8, is cut to or padded with blanks to 16
// characters and upper-cased; the 16th character is compared with the letter that the odd and
// even position tables give for the first 15. Only the digits and the letters A to Z count;
// any other character adds nothing, so the expected character may lie below "A", and a code
// holding one (a blank, "-", an accented letter) is never valid. The result of an invalid code
// lies between 50 and 90.
int32_t checkCodiceFiscale(std::string_view code);

// The VAT number (partita IVA): the Luhn check digit of its first ten positions against the
// 11th. The text is taken as it is: a non-digit and a missing position count 0, positions after
// the 11th are ignored. The result of an invalid number is the code of the expected digit, 48
// to 57.
int32_t checkPartitaIva(std::string_view number);

}  // namespace kb::data
