#pragma once
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

#include "platform/print/RawPrint.h"
#include "support/TempDir.h"

namespace kb::print::test {

// A stand-in for lp: records its arguments one a line and its standard input (or, with
// readInput false, leaves without reading it).
class FakeLp {
  public:
    explicit FakeLp(int exitCode = 0, bool readInput = true) {
        script = dir.file("lp");
        QFile f(QString::fromStdString(script));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\n%3\nexit %2\n")
                    .arg(QString::fromStdString(dir.str()))
                    .arg(exitCode)
                    .arg(readInput
                             ? QString("cat > '%1/data'").arg(QString::fromStdString(dir.str()))
                             : QString("exec 0<&-"))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setLpProgram(script);
    }
    ~FakeLp() { setLpProgram({}); }
    std::string read(const char* name) const {
        const std::string path = dir.file(name);
        return std::filesystem::exists(path) ? kb::test::slurp(path) : std::string("<missing>");
    }
    kb::test::TempDir dir;
    std::string script;
};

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
