// The print engine's report templates: read, then both bands laid out and drawn at the
// variables the program sets (positions from the top of the position area to past the page's
// end, a logo width, texts with mark-up characters), as a page of the document list is made.

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "platform/print/VpeMetrics.h"
#include "platform/print/VpeReport.h"

using namespace kb;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    const std::string file = fuzz::putFile("fuzz.vor", fuzz::bytesOf(data, size));
    print::VpeReport report(file, "Fuzz");
    if (report.error()) return 0;
    report.vpeDoc().setMetrics(std::make_shared<print::FixedMetrics>());
    report.setVariable("FNAME", core::Value("Bauunternehmung Müller & Söhne GmbH [Bozen]"));
    report.setVariable("BAUSTELLE", core::Value("Umbau Grundschule {Meran} Süd"));
    report.setVariable("LOGO", core::Value(""));
    report.setVariable("LOGOBREITE", core::Value(350.0));
    report.setVariable("SPR", core::Value("D"));
    report.setVariable("S", core::Value(12.0), "999");
    report.executeHeader();
    const double positions[] = {double(report.posStart()), 2500, 2960};
    for (double at : positions) {
        report.setVariable("AKTPOS", core::Value(at));
        report.setVariable("AKTPOSHEIGHT", core::Value(double(report.posHeight())));
        report.setVariable("POS", core::Value(127.0));
        report.setVariable("DOKBESCHR", core::Value("Sicherheits- und Gesundheitsschutzkoordinator/"
                                                    "Coordinatore per la sicurezza"));
        report.renderPosition();
        report.executePosition();
    }
    report.closePage();
    return 0;
}
