#pragma once
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace kb::print::test {

// The text pdftotext reads from a PDF, pages in order ("" when the tool is missing).
inline std::string pdfText(const std::string& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

inline int pdfPageCount(const std::string& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    if (!p.waitForFinished(20000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace kb::print::test
