#pragma once
// PDF files for tests: written by the print layer, one text per page, and read back with the
// command-line tools (qpdf for the page count and the structure check, pdftotext for the text).
// Header only: the tests that include it link the print layer and Qt.

#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

#include "platform/print/VpeDoc.h"

namespace kb::test {

// A PDF whose pages carry these texts, one page each; false when it could not be written.
inline bool writeTextPdf(const std::string& path, const std::vector<std::string>& pages) {
    print::VpeDoc doc("test");
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) doc.closePage();
        doc.writeSp(200, 200, 1800, print::COORDFREE, "[N 'Arial' S 12]" + pages[i]);
    }
    return doc.writePdf(path);
}

struct ToolRun {
    int exitCode = -1;
    std::string out;
};
inline ToolRun runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    ToolRun r;
    if (!p.waitForFinished(30000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

// The page count as qpdf reads it; -1 when the file does not open.
inline int pdfPages(const std::string& pdf) {
    const ToolRun r = runTool("qpdf", {"--show-npages", QString::fromStdString(pdf)});
    return r.exitCode == 0 ? std::stoi(r.out) : -1;
}

// True when qpdf --check finds neither errors nor warnings.
inline bool qpdfCheckClean(const std::string& pdf) {
    return runTool("qpdf", {"--check", QString::fromStdString(pdf)}).exitCode == 0;
}

// The text of the whole file, pages in order.
inline std::string pdfText(const std::string& pdf) {
    return runTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}).out;
}

}  // namespace kb::test
