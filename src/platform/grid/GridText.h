#pragma once
// The text helper the grid's files share: UTF-8 texts as QString.

#include <string>

#include <QString>

namespace kb::grid::detail {

inline QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace kb::grid::detail
