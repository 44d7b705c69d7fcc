#pragma once
// The loaders of the class libraries that the program asks for before it uses them: the print
// engine, the ZIP class, the PDF class, the script engine and the national-language module.
// Here every library is linked in: a library counts as loaded when its classes are known (the
// print engine's through print::vpeClassExists, the others in the class registry). A loader
// answers TRUE at once when its class is known; otherwise it "loads" the library, which exists
// when this program links it, calls its initialisation (the ZIP class registers itself) and
// tests the class again. Failures show the texts of the loaders in an error box and answer
// FALSE; nothing is remembered, so a failed load is tried again, and reported again, at the
// next call.
//
// The PDF class ("PDFTOOL") is known once the PDF layer registers it; until then
// loadPdfToolDll answers FALSE after "benötigte Bibliothek PDFTool.DLL nicht gefunden!". There
// is no script engine: loadRtsDll answers FALSE after string 5125.
//
// The file names of the libraries follow the rules of the platform version; they appear in the
// messages only.

#include <string>
#include <string_view>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::appstate {

// The platform's version text, and the version number read from a version text: the number
// after the word "version" (any case), times ten, cut to a whole number ("... Version 2.8" ->
// 28); when that gives 0, ten times the digit of the text's first character plus the digit of
// its third; 0 without the word.
std::string platformVersionText();
int rtVersionFromText(std::string_view versionText);
// The platform version number of this program (28), computed on first use and kept; a result
// of 0 is computed again on the next call.
int getRtVersion();

// The print engine's library: the first row that fits of (professional, engine 6, platform 28)
// "VPE6P28.dll", (6, 28) "VPE6S28.dll", (professional, 28) "VPE4P28.dll", (4, 28) "VPE4S28.dll",
// (28) "VPEDll28.dll", (27) "VPEDll27.dll", else "VPEDll.dll".
std::string vpeDllFileName(bool professional, int engineVersion, int platformVersion);
// "CPPlus.DLL" while the two-digit version text is not above "25" as text, else "CPPlus" + the
// two digits + ".DLL".
std::string cPPlusDllFileName(int platformVersion);
// The script engine's library: "RTScript28.dll", "RTScript27.dll", else "RTScript.dll".
std::string rtsDllFileName(int platformVersion);
// The base, the version as two digits when it is above 26, ".dll": "GERMAN28.dll".
std::string rtNationDllFileName(std::string_view base, int platformVersion);

// TRUE when the class is known afterwards. A library this program does not link shows 5641
// with the file name; one whose class stays unknown shows 5125 with the class name; both
// without owner.
bool loadRtDll(std::string_view className, std::string_view fileName, std::string_view initExport);
// TRUE when the engine's document class VPEDOC is known afterwards; with the class known
// nothing else happens. Otherwise: the default mail program read from the registry switches
// the mail button on when it names Outlook (here the registry answers as a fresh installation,
// so the argument decides), the library of vpeDllFileName is loaded (5641 only in the
// development environment's debug build), its initialisation called (5138 when it is
// missing), and then the engine options get the mail button and the program file, or 5138
// shows when the engine has no options class.
bool loadVpeDll(bool mailButton, bool professional, int engineVersion);
// TRUE when ZIPCLASS is known afterwards; the boxes (5641 with the file name, 5126) have the
// given owner.
bool loadCPPlusDll(const core::Value& owner);
// TRUE when the script class is known afterwards: never here (5125 without owner).
bool loadRtsDll();
// TRUE: the national-language module of the base is the program's own, and no message shows.
bool loadRtNationDll(std::string_view base);

// The print engine for printing: loadVpeDll(mail, standard edition, engine 4) and, when that
// answers TRUE, the engine's PDF export switched on. Called before every print.
bool appLoadVpeDll(bool sendByMail = false);
// The PDF class for merging documents: loadRtDll("PDFTool", "PDFTool.DLL", "PDFToolInit").
bool loadPdfToolDll();

// Test seam: makes a library behave as missing (its file is not found: for "VPEDOC" every class
// of the engine is unknown) or as one whose initialisation leaves its class unknown (for
// "VPEDOC" the engine's other classes stay known). The library is named by the class its
// loader tests; None puts it back.
enum class LibraryFault { None, Missing, InitFails };
void setLibraryFault(const core::Symbol& className, LibraryFault fault);

}  // namespace kb::appstate
