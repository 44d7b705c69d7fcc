#include "appstate/RuntimeLibraries.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/os/Folders.h"
#include "platform/print/VpeInfo.h"
#include "support/RecordingServices.h"

using namespace kb;
using namespace kb::appstate;

namespace {

// A window that owns boxes.
class OwnerStandIn : public core::Object {};

// Puts every library back when a test ends.
struct Faults {
    ~Faults() {
        for (const char* c : {"VPEDOC", "ZIPCLASS", "PDFTOOL"})
            setLibraryFault(c, LibraryFault::None);
    }
};

}  // namespace

TEST(RuntimeLibraries, FileNameRules) {
    const struct {
        bool professional;
        int engine, platform;
        const char* file;
    } engines[] = {
        {true, 6, 28, "VPE6P28.dll"},  {false, 6, 28, "VPE6S28.dll"},
        {true, 4, 28, "VPE4P28.dll"},  {true, 3, 28, "VPE4P28.dll"},
        {false, 4, 28, "VPE4S28.dll"}, {false, 3, 28, "VPEDll28.dll"},
        {true, 6, 27, "VPEDll27.dll"}, {false, 4, 26, "VPEDll.dll"},
    };
    for (const auto& c : engines)
        EXPECT_EQ(vpeDllFileName(c.professional, c.engine, c.platform), c.file)
            << c.professional << " " << c.engine << " " << c.platform;

    // The version is compared as two-digit text with "25".
    const struct {
        int platform;
        const char* zip;
        const char* script;
        const char* nation;
    } versions[] = {
        {28, "CPPlus28.DLL", "RTScript28.dll", "GERMAN28.dll"},
        {27, "CPPlus27.DLL", "RTScript27.dll", "GERMAN27.dll"},
        {26, "CPPlus26.DLL", "RTScript.dll", "GERMAN.dll"},
        {25, "CPPlus.DLL", "RTScript.dll", "GERMAN.dll"},
        {5, "CPPlus.DLL", "RTScript.dll", "GERMAN.dll"},
        {100, "CPPlus.DLL", "RTScript.dll", "GERMAN100.dll"},  // "100" < "25" as text
    };
    for (const auto& c : versions) {
        EXPECT_EQ(cPPlusDllFileName(c.platform), c.zip) << c.platform;
        EXPECT_EQ(rtsDllFileName(c.platform), c.script) << c.platform;
        EXPECT_EQ(rtNationDllFileName("GERMAN", c.platform), c.nation) << c.platform;
    }
}

TEST(RuntimeLibraries, PlatformVersionFromItsText) {
    const struct {
        const char* text;
        int version;
    } cases[] = {
        {"Kerbato2 Runtime Version 2.8", 28},
        {"VERSION 2.7 Build 2740", 27},
        {"version   2.85", 28},  // ten times, cut
        {"Version 3", 30},
        {"Version 12.4.1", 124},
        {"Version .8", 8},
        {"Version 0 8", 8},  // the number gives 0: the first and the third character
        {"Version x", 0},
        {"Version", 0},
        {"no word for it 2.8", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rtVersionFromText(c.text), c.version) << c.text;
    EXPECT_EQ(getRtVersion(), 28);
    EXPECT_EQ(rtVersionFromText(platformVersionText()), 28);
}

TEST(RuntimeLibraries, KnownEngineAnswersAtOnceAndLeavesTheMailSettingAlone) {
    kb::test::ScopedRecordingServices rec;
    print::VpeInfo info;
    info.enableEmailButton(false);
    info.exeFileName("unchanged");
    info.enablePdfExport(false);
    EXPECT_TRUE(loadVpeDll(true, true, 6));
    EXPECT_TRUE(loadVpeDll(true, false, 3));
    EXPECT_FALSE(info.enableEmailButton());
    EXPECT_EQ(info.exeFileName(), "unchanged");
    EXPECT_TRUE(appLoadVpeDll(true));
    EXPECT_TRUE(info.enablePdfExport());
    EXPECT_FALSE(info.enableEmailButton());
    EXPECT_TRUE(loadRtNationDll("GERMAN"));
    EXPECT_TRUE(rec->boxes.empty());
}

TEST(RuntimeLibraries, EngineFailuresAndTheEngineOptions) {
    Faults faults;
    kb::test::ScopedRecordingServices rec;
    rec->active = std::make_shared<OwnerStandIn>();  // boxes without owner must not take it
    print::VpeInfo info;

    // The engine's library is missing: the user sees 5138 only, and no PDF export.
    info.enablePdfExport(false);
    setLibraryFault("VPEDOC", LibraryFault::Missing);
    EXPECT_FALSE(appLoadVpeDll(false));
    EXPECT_FALSE(info.enablePdfExport());
    ASSERT_EQ(rec->texts(), std::vector<std::string>{"Fehler beim Initialisieren von VPEdll.DLL!"});
    EXPECT_EQ(rec->boxes[0].owner, nullptr);
    EXPECT_EQ(rec->boxes[0].icon, core::BoxIcon::Stop);
    // Tried again, and reported again.
    EXPECT_FALSE(loadVpeDll(false, false, 4));
    EXPECT_EQ(rec->boxes.size(), 2u);

    // The library loads but its document class stays unknown: no box, the options class gets
    // the mail button as asked (the registry names no mail program) and the program file.
    setLibraryFault("VPEDOC", LibraryFault::InitFails);
    info.enableEmailButton(false);
    info.exeFileName("old");
    EXPECT_FALSE(loadVpeDll(false, false, 4));
    EXPECT_FALSE(info.enableEmailButton());
    EXPECT_EQ(info.exeFileName(), os::exeFileName());
    EXPECT_TRUE(print::vpeClassExists("VPEINFO"));
    EXPECT_FALSE(loadVpeDll(true, false, 4));
    EXPECT_TRUE(info.enableEmailButton());
    EXPECT_EQ(rec->boxes.size(), 2u);

    // Back: loaded at the next call.
    setLibraryFault("VPEDOC", LibraryFault::None);
    EXPECT_TRUE(appLoadVpeDll());
    EXPECT_TRUE(info.enablePdfExport());
    EXPECT_EQ(rec->boxes.size(), 2u);
}

TEST(RuntimeLibraries, ZipPdfAndScriptLoaders) {
    Faults faults;
    kb::test::ScopedRecordingServices rec;
    rec->active = std::make_shared<OwnerStandIn>();
    auto owner = std::make_shared<OwnerStandIn>();

    // The ZIP class: missing, then failing to initialise, each boxed with the caller as owner
    // and tried again next time.
    setLibraryFault("ZIPCLASS", LibraryFault::Missing);
    EXPECT_FALSE(loadCPPlusDll(core::Value(owner)));
    EXPECT_FALSE(loadCPPlusDll(core::Value(owner)));
    setLibraryFault("ZIPCLASS", LibraryFault::InitFails);
    EXPECT_FALSE(loadCPPlusDll(core::Value(owner)));
    EXPECT_FALSE(loadRtDll("ZipClass", "CPPlus28.DLL", "CPPlusInitDLL"));
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{
                                "benötigte Bibliothek CPPlus28.DLL nicht gefunden!",
                                "benötigte Bibliothek CPPlus28.DLL nicht gefunden!",
                                "Fehler beim Initialisieren von CPPlus!",
                                "Fehler beim Initialisieren von ZipClass!",
                            }));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rec->boxes[i].owner, owner);
    EXPECT_EQ(rec->boxes[3].owner, nullptr);
    setLibraryFault("ZIPCLASS", LibraryFault::None);
    EXPECT_TRUE(loadCPPlusDll(core::Value(owner)));
    EXPECT_TRUE(core::ClassRegistry::instance().has("ZIPCLASS"));
    EXPECT_TRUE(loadRtDll("zipclass", "CPPlus28.DLL", "CPPlusInitDLL"));
    rec->boxes.clear();

    // The PDF layer is linked: an initialisation that leaves its class unknown and a missing
    // library fail with their texts, the linked one registers PDFTOOL. Other libraries this
    // program does not have; no script engine at all.
    setLibraryFault("PDFTOOL", LibraryFault::InitFails);
    EXPECT_FALSE(loadPdfToolDll());
    setLibraryFault("PDFTOOL", LibraryFault::Missing);
    EXPECT_FALSE(loadPdfToolDll());
    EXPECT_FALSE(loadRtDll("XLSDLL", "XLSdll28.dll", "XLSInit"));
    EXPECT_FALSE(loadRtsDll());
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{
                                "Fehler beim Initialisieren von PDFTool!",
                                "benötigte Bibliothek PDFTool.DLL nicht gefunden!",
                                "benötigte Bibliothek XLSdll28.dll nicht gefunden!",
                                "Fehler beim Initialisieren von RTScript!",
                            }));
    for (const auto& box : rec->boxes) EXPECT_EQ(box.owner, nullptr);
    setLibraryFault("PDFTOOL", LibraryFault::None);
    EXPECT_TRUE(loadPdfToolDll());
    EXPECT_TRUE(core::ClassRegistry::instance().has("PDFTOOL"));
    setLibraryFault("PDFTOOL", LibraryFault::Missing);
    EXPECT_FALSE(loadPdfToolDll());
    EXPECT_EQ(rec->boxes.size(), 5u);
}
