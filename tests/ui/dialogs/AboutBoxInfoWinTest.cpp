#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "platform/core/Date.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "platform/os/Folders.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/InfoWin.h"
#include "ui/dialogs/TextEditDialog.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using kb::test::RecordingServices;
using kb::test::TempDir;

void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

RecordingServices& recorder() {
    return static_cast<RecordingServices&>(core::services());
}

class AboutOwner : public gui::DialogWindow {
    KB_OBJECT(AboutOwner)
  public:
    AboutOwner()
        : gui::DialogWindow(nullptr, *gui::DialogTemplate::parse("DIALOG OWNER 0 0 400 300\n"),
                            false) {}
};
KB_DEFINE_CLASS(AboutOwner, gui::DialogWindow)

TEST(AboutBox, TheLinesOfTheBox) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    setAboutLinkAddresses(AboutLinkAddresses{});
    auto box = gui::makeWindow<AboutBox>(nullptr);
    setAboutLinkAddresses(std::nullopt);
    EXPECT_EQ(box->caption(), "Über diese Software....");
    EXPECT_EQ(box->userControl()->caption(), "Aktueller Benutzer:" + os::currentUser());
    EXPECT_EQ(aboutUserLine(os::kUnknownUser), "Aktueller Benutzer:** Unbekannt **");
    const std::string date = __DATE__;
    EXPECT_EQ(box->noticeControl()->caption(), aboutNoticeLine(date.substr(date.size() - 4)));
    EXPECT_TRUE(QRegularExpression("\\d{4}$")
                    .match(QString::fromStdString(box->noticeControl()->caption()))
                    .hasMatch())
        << "ends with the build year";
    const std::string platform = box->platformControl()->caption();
    EXPECT_NE(platform.find(std::string("Qt ") + qVersion()), std::string::npos) << platform;
    EXPECT_NE(platform.find("Build"), std::string::npos) << platform;
    EXPECT_EQ(box->creditsControl()->caption(), "Credits...");
    EXPECT_FALSE(box->creditsControl()->isEnabled());
    EXPECT_EQ(box->okControl()->caption(), "&OK");
    // The platform version is above 25: the contact line gives way to the links, here without
    // addresses.
    EXPECT_FALSE(box->internetControl()->isVisible());
    EXPECT_EQ(box->webLink(), nullptr);
    EXPECT_EQ(box->mailLink(), nullptr);
    runDialog(*box, [&] {
        gui::test::saveScreenshot(box->widget(), "dialogs_aboutbox");
        click(box->okControl());
    });
    EXPECT_EQ(box->result(), 1);
    // The links' places: half the line each, the fraction dropped.
    const AboutLinkPlaces p = aboutLinkPlaces({{10, 40}, {289, 19}});
    EXPECT_EQ(p.web, (gui::BoundingBox{{10, 40}, {144, 19}}));
    EXPECT_EQ(p.mail, (gui::BoundingBox{{154, 40}, {144, 19}}));
}

TEST(AboutBox, TheLinksOpenTheirAddresses) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    std::vector<std::string> opened;
    LinkOpener previous = setLinkOpener([&](const std::string& a) { opened.push_back(a); });
    setAboutLinkAddresses(AboutLinkAddresses{"https://kerbato.invalid/", "info@kerbato.invalid"});
    auto box = gui::makeWindow<AboutBox>(nullptr);
    ASSERT_NE(box->webLink(), nullptr);
    ASSERT_NE(box->mailLink(), nullptr);
    const AboutLinkPlaces p =
        aboutLinkPlaces({box->internetControl()->origin(), box->internetControl()->size()});
    EXPECT_EQ(box->webLink()->origin(), p.web.origin);
    EXPECT_EQ(box->webLink()->size(), p.web.extent);
    EXPECT_EQ(box->mailLink()->origin(), p.mail.origin);
    for (gui::Control* link : {box->webLink(), box->mailLink()}) {
        auto* label = qobject_cast<QLabel*>(link->widget());
        ASSERT_NE(label, nullptr);
        emit label->linkActivated(label->text());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://kerbato.invalid/",
                                                "mailto:info@kerbato.invalid"}));
    // An empty address hides its link.
    setAboutLinkAddresses(AboutLinkAddresses{"", "info@kerbato.invalid"});
    box = gui::makeWindow<AboutBox>(nullptr);
    EXPECT_EQ(box->webLink(), nullptr);
    EXPECT_NE(box->mailLink(), nullptr);
    setAboutLinkAddresses(std::nullopt);
    setLinkOpener(previous);
}

TEST(AboutBox, Credits) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    auto box = gui::makeWindow<AboutBox>(nullptr);
    box->send("CREDITS", {Value(7)});
    EXPECT_FALSE(box->creditsControl()->isEnabled()) << "not a string";
    EXPECT_EQ(box->credits(), "");
    box->creditsControl()->enable();
    box->creditsButton();
    EXPECT_EQ(recorder().beeps, 1) << "an empty text only beeps";
    box->send("CREDITS", {Value("Dank an alle.")});
    EXPECT_TRUE(box->creditsControl()->isEnabled());
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* viewer = dynamic_cast<TextEditDialog*>(r.window);
        EXPECT_NE(viewer, nullptr);
        if (!viewer) return 0;
        EXPECT_EQ(viewer->owner(), box.get());
        EXPECT_EQ(viewer->buffer(), "Dank an alle.");
        EXPECT_TRUE(viewer->readOnly());
        EXPECT_TRUE(viewer->wordWrap());
        viewer->okButton();
        return viewer->result();
    });
    box->creditsButton();
    EXPECT_EQ(hook.calls, 1);
}

TEST(AboutBox, SystemInfoClosesTheBoxAndOpensInfoWinOnItsOwner) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    auto owner = gui::makeWindow<AboutOwner>();
    auto box = gui::makeWindow<AboutBox>(owner.get());
    int infoWins = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.window == box.get()) {
            r.dialog->show();
            click(box->infoControl());
            return box->result();
        }
        auto* info = dynamic_cast<InfoWin*>(r.window);
        EXPECT_NE(info, nullptr);
        if (!info) return 0;
        ++infoWins;
        EXPECT_EQ(box->result(), 1) << "the box has ended first";
        EXPECT_FALSE(box->widget()->isVisible());
        EXPECT_EQ(info->owner(), owner.get()) << "the box's owner, not the box";
        info->endDialog(1);
        return 1;
    });
    box->show();
    EXPECT_EQ(infoWins, 1);
    EXPECT_EQ(box->result(), 1);
}

TEST(InfoWin, TheServersPageListsTheOpenWorkAreasHighestFirst) {
    auto& areas = dbserver::DbServer::workAreas();
    const size_t before = infoWinServerRows().size();
    TempDir dir;
    std::vector<int> opened;
    for (const char* name : {"ALPHA.DBF", "BETA.DBF", "GAMMA.DBF"}) {
        ASSERT_TRUE(rdd::DbfTable::create(dir.file(name),
                                          kb::test::structureOf({kb::test::row("NAME", "C", 8)})));
        opened.push_back(areas.open(dir.file(name), {}));
        ASSERT_GT(opened.back(), 0);
    }
    areas.close(opened[1]);
    const std::vector<InfoRow> rows = infoWinServerRows();
    ASSERT_EQ(rows.size(), before + 2);
    EXPECT_EQ(rows[0], (InfoRow{"GAMMA", "", dir.file("GAMMA.DBF"), "1", "DBFCDX"}));
    EXPECT_EQ(rows[1][0], "ALPHA");
    areas.close(opened[0]);
    areas.close(opened[2]);
    EXPECT_EQ(infoWinServerRows().size(), before);
}

TEST(InfoWin, TheProgramFilesPage) {
    TempDir dir;
    const std::string program = dir.put("Kerbato2", "ELF");
    for (const char* name : {"Hilfe.EXE", "lib.dll", "treiber.Rdd", "notiz.txt", "setup.exe"})
        dir.put(name, "x");
    const std::vector<InfoRow> rows = infoWinDllRows(dir.str(), program);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "Kerbato2");
    EXPECT_EQ(rows[0][2], "Kerbato2") << "the build's product name";
    EXPECT_FALSE(rows[0][4].empty()) << "the build's version";
    EXPECT_EQ(rows[1][0], "Hilfe.EXE");
    EXPECT_EQ(rows[2][0], "setup.exe");
    EXPECT_EQ(rows[3][0], "lib.dll");
    EXPECT_EQ(rows[4][0], "treiber.Rdd");
    // Without version information: the date in the first "Version" column, the time in the
    // second.
    EXPECT_EQ(rows[3][1], "");
    EXPECT_EQ(rows[3][3], core::Date::today().toText());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(rows[3][4]))
                    .hasMatch())
        << rows[3][4];
}

TEST(InfoWin, GcVarTypeAndTheDumpFile) {
    struct Case {
        int type;
        const char* text;
    };
    for (const Case& c : {Case{3, "FLOAT"}, Case{5, "ARRAY"}, Case{6, "OBJECT"}, Case{7, "STRING"},
                          Case{1, "*****"}, Case{0, "*****"}})
        EXPECT_EQ(gcVarType(c.type), c.text) << c.type;
    EXPECT_EQ(gcDumpFileName(core::Date::fromYmd(2026, 3, 14), "09:05:41"), "GCDump_03140905.txt");
    const auto lines = gcDumpLines({{2, 4096, 16, 3, 7, "abc"}});
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Active references to dynamic memory: 1");
    EXPECT_EQ(lines[1], std::string(43, '-'));
    EXPECT_EQ(lines[2], "   ");
    EXPECT_EQ(lines[3], "Created by : RegisterKid()");
    EXPECT_EQ(lines[4], "Dyn.Addr.  : 4096");
    EXPECT_EQ(lines[7], "Type       : STRING");
    EXPECT_EQ(lines[8], "Value      : abc");
    // There is no report here: nothing is written, also when asked to.
    TempDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    showGcDump(true);
    showGcDump(false);
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(InfoWin, TheFiguresAndThePagesMadeOnFirstSelection) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    auto owner = gui::makeWindow<AboutOwner>();
    auto w = gui::makeWindow<InfoWin>(owner.get());
    EXPECT_EQ(w->caption(), "System-Information");
    EXPECT_EQ(w->control(107)->caption(), "0");
    EXPECT_GT(std::stoi(w->control(105)->caption()), 0);
    EXPECT_GT(std::stoi(w->control(101)->caption()), 0) << "open file descriptors";
    EXPECT_TRUE(QRegularExpression("^\\d{1,3}(\\.\\d{3})*K$")
                    .match(QString::fromStdString(w->control(103)->caption()))
                    .hasMatch())
        << w->control(103)->caption();
    EXPECT_EQ(w->control(109)->caption(), "OK");
    auto* tabs = w->controlAs<DynamicTabControl>(108);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabText(Symbol("INFOWINTABDLLS")), "DLL-Bibliotheken");
    EXPECT_TRUE(tabs->isCreated(Symbol("INFOWINTABSERVERS")));
    EXPECT_FALSE(tabs->isCreated(Symbol("INFOWINTABOBJECTS")));
    EXPECT_FALSE(tabs->isCreated(Symbol("INFOWINTABVARIABLES")));
    runDialog(*w, [&] {
        tabs->selectTab(Symbol("INFOWINTABOBJECTS"));
        QApplication::processEvents();
        auto* page =
            dynamic_cast<InfoWinTab*>(tabs->getExistingPageFromSymbol(Symbol("INFOWINTABOBJECTS")));
        ASSERT_NE(page, nullptr);
        EnhListView* list = page->listView();
        ASSERT_GT(list->itemCount(), 0);
        bool infoWinRow = false;
        for (int i = 1; i <= list->itemCount(); ++i) {
            // Class names and counts only, never the text of a value.
            EXPECT_EQ(list->getText(i, Symbol("TYPE")), "Class");
            EXPECT_TRUE(QRegularExpression("^\\d+$")
                            .match(QString::fromStdString(list->getText(i, Symbol("OBJECTNAME"))))
                            .hasMatch());
            if (list->getText(i, Symbol("VARVALUE")) == "Infowin") {
                infoWinRow = true;
                EXPECT_EQ(list->getText(i, Symbol("OBJECTNAME")), "1");
            }
        }
        EXPECT_TRUE(infoWinRow);
        tabs->selectTab(Symbol("INFOWINTABDLLS"));
        QApplication::processEvents();
        gui::test::saveScreenshot(w->widget(), "dialogs_infowin");
        tabs->selectTab(Symbol("INFOWINTABVARIABLES"));
        QApplication::processEvents();
        auto* vars = dynamic_cast<InfoWinTab*>(
            tabs->getExistingPageFromSymbol(Symbol("INFOWINTABVARIABLES")));
        ASSERT_NE(vars, nullptr);
        EXPECT_EQ(vars->listView()->getText(1, Symbol("VARNAME")), "Cprgpath");
        EXPECT_EQ(vars->listView()->getText(1, Symbol("VARTYPE")), "C");
        click(w->control(109));
    });
    EXPECT_EQ(w->result(), 0) << "OK calls ENDDIALOG without a result";
    EXPECT_FALSE(w->widget()->isVisible());
}

TEST(InfoWin, TheVariablesOfTheApplicationState) {
    appstate::EnhancedAppState s;
    s.cLanguage = "D";
    s.lMitDokumentVerwaltung = true;
    const auto rows = infoWinVariableRows(s);
    auto find = [&](const std::string& name) {
        for (const InfoRow& r : rows)
            if (r[0] == name) return r;
        return InfoRow{};
    };
    EXPECT_EQ(find("Clanguage"), (InfoRow{"Clanguage", "C", "D"}));
    EXPECT_EQ(find("Lmitdokumentverwaltung"), (InfoRow{"Lmitdokumentverwaltung", "L", ".T."}));
    EXPECT_EQ(find("Oappini"), (InfoRow{"Oappini", "U", "NIL"}));
}

}  // namespace
}  // namespace kb::ui::test
