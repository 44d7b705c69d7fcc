#pragma once
// The control sources' short conversions between the program's UTF-8 strings and Qt's.

#include <string>

#include <QString>

namespace kb::gui::qtext {

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string s(const QString& q) {
    return q.toStdString();
}

}  // namespace kb::gui::qtext
