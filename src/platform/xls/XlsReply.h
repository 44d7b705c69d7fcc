#pragma once
// What the .xls reader child sends back to the program through its pipe: the result code
// (4 bytes), then per cell its row (4 bytes), column (1), kind (1: integer, 2: number, 3: text)
// and value (8 bytes, or a 4-byte length and the text), then the end mark "END!". The program
// reads it as outside input: a child that the library's fault ended half-way may have written
// anything.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/core/Value.h"

namespace kb::xls {

// Cells are addressed by one column letter, A to Z.
constexpr unsigned short kXlsColumns = 26;

// The cells that hold a value, by (row from 1, column from 0).
using XlsCells = std::map<std::pair<std::uint32_t, int>, core::Value>;

// Reads a reply into rc and cells; false when it is incomplete or malformed.
bool parseXlsReply(const std::string& reply, int& rc, XlsCells& cells);

}  // namespace kb::xls
