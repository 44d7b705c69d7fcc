// The main window's caption and status bar, from the application state.

#include <optional>
#include <string>
#include <vector>

#include <QStatusBar>
#include <QWidget>

#include <gtest/gtest.h>

#include "appstate/EnhancedAppState.h"
#include "platform/gui/StatusBar.h"
#include "shell/AppShellWindow.h"

namespace kb::shell {
namespace {

TEST(AppShellWindow, TheCaptionFollowsFirmAndProgramType) {
    appstate::EnhancedAppState state;
    state.cDataPath = "/daten/DBF/";
    state.cFName = "Muster Bau GmbH";
    state.cTyp = "M";
    auto w = gui::makeWindow<AppShellWindow>(state, std::string());
    EXPECT_EQ(state.cCaption, "Kerbato2 v2.51j [/daten/DBF/]");
    // On the shell base, with the program's name and backup file.
    EXPECT_TRUE(w->isInstanceOf("GENERALSHELLWINDOW"));
    EXPECT_EQ(w->send("APPNAME").asString(), "Kerbato2");
    EXPECT_EQ(w->send("BACKUPFILE").asString(), "QZDBSave.ZIP");
    EXPECT_EQ(w->caption(), "Kerbato2 v2.51j [/daten/DBF/]   [Muster Bau GmbH] [M]");
    state.cTyp = "E";
    state.cFName = "Nord";
    w->refreshCaption();
    EXPECT_EQ(w->caption(), "Kerbato2 v2.51j [/daten/DBF/]   [Nord]");
    // The status bar follows the switch.
    ASSERT_NE(w->statusBar(), nullptr);
    EXPECT_TRUE(w->statusBar()->qbar()->isVisibleTo(w->widget()));
    state.lNoStatusBar = true;
    auto bare = gui::makeWindow<AppShellWindow>(state, std::string("Test"));
    EXPECT_TRUE(!bare->statusBar() || !bare->statusBar()->qbar()->isVisibleTo(bare->widget()));
    EXPECT_EQ(state.cCaption, "Kerbato2 v2.51j - Test [/daten/DBF/]");
}

// A restore brings the tables of another firm: the caption names the firm the restored tables
// hold, and the start caption alone when they hold none.
TEST(AppShellWindow, TheCaptionFollowsTheFirmOfRestoredTables) {
    appstate::EnhancedAppState state;
    state.cDataPath = "/daten/DBF/";
    std::string stored = "Muster Bau GmbH";
    state.options.ownFirmName = [&stored](const appstate::EnhancedAppState&) {
        return std::optional<std::string>(stored);
    };
    state.readOwnFirm();
    auto w = gui::makeWindow<AppShellWindow>(state, std::string());
    EXPECT_EQ(w->caption(), "Kerbato2 v2.51j [/daten/DBF/]   [Muster Bau GmbH]");
    stored = "Edilizia Rossi S.r.l.";
    w->dataRestored();
    EXPECT_EQ(w->caption(), "Kerbato2 v2.51j [/daten/DBF/]   [Edilizia Rossi S.r.l.]");
    stored.clear();
    w->dataRestored();
    EXPECT_EQ(w->caption(), "Kerbato2 v2.51j [/daten/DBF/]");
}

// The start panel's buttons, in their order; the documents only with document management.
TEST(AppShellWindow, TheStartPanelOffersTheListsAndTheEnd) {
    appstate::EnhancedAppState state;
    auto w = gui::makeWindow<AppShellWindow>(state, std::string());
    auto commands = [&] {
        std::vector<std::string> out;
        for (const ui::EasyStartEntry& e : w->startPanelEntries())
            out.push_back(e.caption + ">" + e.command.name());
        return out;
    };
    const std::vector<std::string> plain{
        "Sicherheits-Pläne>POSBROWSER",   "Personen>PERSONENBROWSER",
        "Subunternehmen>SUBUNTERBROWSER", "Arbeitsabschnitte>ARBABBROWSER",
        "Gefahren>GEFAHRBROWSER",         "Programmende>FILEEXIT"};
    EXPECT_EQ(commands(), plain);
    state.lMitDokumentVerwaltung = true;
    std::vector<std::string> withDocuments = plain;
    withDocuments.insert(withDocuments.begin() + 1, "Dokumente>DOKUMENTBROWSER");
    EXPECT_EQ(commands(), withDocuments);
    // The window carries the program's icon.
    EXPECT_FALSE(w->widget()->windowIcon().isNull());
}

// The outer frame as tall as the screen, 20 pixels down (its title bar added below a work area
// that starts at 0): moved up and shrunk to the work area; one that fits stays.
TEST(AppShellWindow, TheOuterFrameIsBroughtIntoTheWorkArea) {
    const QRect work(0, 0, 1280, 1000);
    EXPECT_EQ(frameInWorkArea(QRect(0, 20, 1280, 1024), work), QRect(0, 0, 1280, 1000));
    EXPECT_EQ(frameInWorkArea(QRect(100, 50, 800, 600), work), QRect(100, 50, 800, 600));
    EXPECT_EQ(frameInWorkArea(QRect(900, 700, 800, 600), work), QRect(480, 400, 800, 600));
    // A work area below a panel at the top of the screen.
    EXPECT_EQ(frameInWorkArea(QRect(-5, 0, 1300, 800), QRect(0, 32, 1280, 992)),
              QRect(0, 32, 1280, 800));
}

}  // namespace
}  // namespace kb::shell
