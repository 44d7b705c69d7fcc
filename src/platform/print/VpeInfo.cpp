#include "platform/print/VpeInfo.h"

#include "platform/core/Symbol.h"
#include "platform/print/VpeDoc.h"

namespace kb::print {

namespace {
struct Options {
    bool pdfExport = false;
    bool emailButton = false;
    std::string exeFile;
    std::string mailCmdLine;
    bool ownMapi = false;
    bool outlookOle = false;
    bool closeOwner = false;
    bool saveDisabled = false;
};
Options& options() {
    static Options o;
    return o;
}
VpePrintHandler& handler() {
    static VpePrintHandler h;
    return h;
}
}  // namespace

bool VpeInfo::enablePdfExport() const { return options().pdfExport; }
void VpeInfo::enablePdfExport(bool on) { options().pdfExport = on; }
bool VpeInfo::enableEmailButton() const { return options().emailButton; }
void VpeInfo::enableEmailButton(bool on) { options().emailButton = on; }
const std::string& VpeInfo::exeFileName() const { return options().exeFile; }
void VpeInfo::exeFileName(std::string path) { options().exeFile = std::move(path); }
const std::string& VpeInfo::getSendMailCmdLine() const { return options().mailCmdLine; }
void VpeInfo::setSendMailCmdLine(std::string t) { options().mailCmdLine = std::move(t); }
bool VpeInfo::enableOwnMapi() const { return options().ownMapi; }
void VpeInfo::enableOwnMapi(bool on) { options().ownMapi = on; }
bool VpeInfo::enableOutlookOle() const { return options().outlookOle; }
void VpeInfo::enableOutlookOle(bool on) { options().outlookOle = on; }
bool VpeInfo::closeOwner() const { return options().closeOwner; }
void VpeInfo::closeOwner(bool on) { options().closeOwner = on; }
bool VpeInfo::saveDisabled() const { return options().saveDisabled; }
void VpeInfo::saveDisabled(bool on) { options().saveDisabled = on; }

int VpeInfo::vpeMapMessage(int message) const {
    return message == kVpePreviewClosed || message == kVpePreviewDestroyed ? message : 0;
}

bool vpeClassExists(std::string_view className) {
    const core::Symbol s(className);
    for (const char* n : {"VPEDOC", "VPEREPORT", "VPEINFO", "VPEDATAPRINTER", "VPEDATAPRINTERCOLUMN"})
        if (s == core::Symbol(n)) return true;
    return false;
}

void setVpePrintHandler(VpePrintHandler h) { handler() = std::move(h); }

bool vpeHandOver(std::shared_ptr<VpeDoc> doc, bool showPreview) {
    if (!doc) return false;
    if (handler()) return handler()(std::move(doc), showPreview);
    return doc->printDoc();
}

}  // namespace kb::print
