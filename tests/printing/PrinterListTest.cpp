// The printer list on WIN.INI kept in step with a fixed queue list, the printer functions and
// the paper bins from a stand-in lpoptions.

#include "printing/PrinterList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/os/Profile.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::printing {
namespace {

using core::Symbol;
using core::Value;

// The tests set up the queue list and the INI files, call a printer function and compare its
// answer with what WIN.INI then holds. WIN.INI lies in a temporary configuration folder, so each
// test starts without entries. The queue source reads the fixture's list, and a test simulates
// added or removed printers by changing that member between calls. INIFILE is nil at the start,
// and only useUserIni() puts a per-user INI in place.
class PrinterList : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda reads the member at each call, so later changes to queues take effect without
        // setting the source again.
        setQueueSource([this] { return queues; });
        core::setGlobal("INIFILE", Value());
    }
    // The source holds a pointer to this fixture and has to be removed before the fixture is
    // destroyed.
    void TearDown() override {
        setQueueSource({});
        setLpoptionsProgram({});
        core::setGlobal("INIFILE", Value());
    }
    std::string win() const { return os::winIniFileName(); }
    // Only sets the object; no key is written, which the default printer test relies on.
    void useUserIni() {
        core::setGlobal("INIFILE", Value(core::ObjectPtr(std::make_shared<files::IniFileSpec>(
                                       (dir.path() / "user.ini").string()))));
    }

    // Has to be declared before config, which is initialised from its path.
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.str()};
    kb::test::ScopedRecordingServices rec;
    QueueList queues{{"Laser", "Etiketten"}, "Etiketten"};
};

TEST_F(PrinterList, TheDevicesFollowTheQueues) {
    EXPECT_TRUE(os::writeWinProfileString("devices", "Alt", "winspool,Ne00:"));
    EXPECT_TRUE(os::writeWinProfileString("Alt,winspool,Ne00:", "PrinterType", "ESCP"));
    EXPECT_TRUE(os::writeWinProfileString("Other", "Key", "kept"));
    // The call brings WIN.INI in step before it answers, in queue order; the next line already
    // finds the device written.
    EXPECT_EQ(druckerArray(),
              (std::vector<std::string>{"Laser,cups,Laser:", "Etiketten,cups,Etiketten:"}));
    EXPECT_EQ(os::getWinProfileString("windows", "device"), "Etiketten,cups,Etiketten:");
    // The setting section of a vanished printer stays, as do the other sections.
    EXPECT_EQ(os::getWinProfileString("Alt,winspool,Ne00:", "PrinterType"), "ESCP");
    EXPECT_EQ(os::getWinProfileString("Other", "Key"), "kept");

    // Unusable names are left out with a trace; no default queue empties the device.
    queues = {{"Laser", "a,b", "x=y", "[z]", " pad", ";c", "Neu"}, ""};
    EXPECT_EQ(druckerArray(), (std::vector<std::string>{"Laser,cups,Laser:", "Neu,cups,Neu:"}));
    EXPECT_EQ(os::getWinProfileString("windows", "device"), "");
    // Seven names less the two usable ones gives five traces, so the first call above left none.
    EXPECT_EQ(rec->debugLines.size(), 5u);

    queues = {{}, "Laser"};  // a default that is no queue
    EXPECT_EQ(druckerArray(), std::vector<std::string>{});
    EXPECT_EQ(os::getWinProfileString("windows", "device"), "");
}

TEST_F(PrinterList, NothingIsRewrittenWhenTheQueuesStayTheSame) {
    // Brings WIN.INI into step first, so that the sync below has nothing left to change.
    druckerArray();
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(win().c_str(), &before), 0);
    EXPECT_TRUE(syncDevices());
    ASSERT_EQ(::stat(win().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // every write replaces the file
}

TEST_F(PrinterList, FullNameOfANameOrAnEntry) {
    queues.names.push_back("N");
    for (const char* given : {"N", "N,winspool,Ne00:", "N,otherdriver,port"})
        EXPECT_EQ(druckerFullName(given), "N,cups,N:") << given;
    EXPECT_TRUE(rec->boxes.empty());
    // For a missing printer the answer is the bare name, without driver and port, and a message
    // box is raised.
    EXPECT_EQ(druckerFullName("Fehlt,cups,Fehlt:"), "Fehlt");
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->texts().front(), "Drucker Fehlt im System nicht gefunden!");
}

// The stored text must match as a whole apart from case: "Windows" gives GDI, but "Windows GDI"
// falls to RAW, as do an empty value and a missing section.
TEST_F(PrinterList, PrinterTypeWordsInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"ESCP", "ESCP"},       {"epson", "ESCP"}, {"Windows", "GDI"},     {"gdi", "GDI"},
        {"vPe", "VPE"},         {"hp", "PCL"},     {"PCL", "PCL"},         {"ibm", "IBM"},
        {"ProPrinter", "IBM"},  {"", "RAW"},       {"Windows GDI", "RAW"}, {"RAW", "RAW"},
        {"Generic Text", "RAW"}};
    for (const auto& [stored, type] : cases) {
        // The same key is overwritten on each pass, so a type remembered from an earlier call
        // would fail here.
        EXPECT_TRUE(os::writeWinProfileString("P,cups,P:", "PrinterType", stored));
        EXPECT_EQ(druckerTyp("P,cups,P:"), Symbol(type)) << stored;
    }
    EXPECT_EQ(druckerTyp("NoSection,cups,NoSection:"), Symbol("RAW"));
}

TEST_F(PrinterList, DefaultPrinterWithAndWithoutTheUserIni) {
    EXPECT_EQ(defaultPrinter(), "Etiketten,cups,Etiketten:");
    useUserIni();
    EXPECT_EQ(defaultPrinter(), "Etiketten,cups,Etiketten:");  // the key is missing
    // Written to the file after the INI object was set; the next call must see it and drop the
    // trailing blanks.
    EXPECT_TRUE(os::writeProfileString((dir.path() / "user.ini").string(), "Drucker", "Default",
                                       "Laser,cups,Laser:   "));
    EXPECT_EQ(defaultPrinter(), "Laser,cups,Laser:");
    core::setGlobal("INIFILE", Value());
    EXPECT_EQ(defaultPrinter(), "Etiketten,cups,Etiketten:");
}

TEST_F(PrinterList, PaperBinsFromLpoptions) {
    // Only the InputSlot line counts. The star marking the default and the carriage return are
    // removed, and the order is kept.
    EXPECT_EQ(inputSlots("PageSize/Media Size: *A4 Letter\n"
                         "InputSlot/Media Source: Auto *Tray1 Tray2\r\n"
                         "Duplex/2-Sided: *None\n"),
              (std::vector<std::string>{"Auto", "Tray1", "Tray2"}));
    EXPECT_EQ(inputSlots("PageSize/Media Size: *A4\n"), std::vector<std::string>{});

    const std::string stub = (dir.path() / "lpoptions").string();
    const std::string args = (dir.path() / "args").string();
    test::spit(stub, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + args +
                         "'\necho 'InputSlot/Source: *Upper Lower'\n");
    ::chmod(stub.c_str(), 0755);
    setLpoptionsProgram(stub);
    // Bins are numbered from 1 in the order listed, regardless of the star.
    EXPECT_EQ(paperBins("Laser,cups,Laser:"),
              (std::vector<std::pair<std::string, int>>{{"Upper", 1}, {"Lower", 2}}));
    // Only the name before the first comma is passed on, not the whole entry.
    EXPECT_EQ(test::slurp(args), "-p|Laser|-l|");

    // A program that fails without output leads to an empty list.
    test::spit(stub, "#!/bin/sh\nexit 1\n");
    EXPECT_TRUE(paperBins("Laser,cups,Laser:").empty());
    EXPECT_TRUE(paperBins(",cups,:").empty());
}

}  // namespace
}  // namespace kb::printing
