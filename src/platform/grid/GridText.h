#pragma once
// Text helpers the grid's files share: UTF-8 texts as QString, and a value's text without the
// blanks that fill its field.

#include <string>

#include <QString>

namespace kb::grid::detail {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

inline std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace kb::grid::detail
