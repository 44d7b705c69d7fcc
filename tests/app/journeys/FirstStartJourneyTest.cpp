// The first start as a new user meets it: the boxes of the tables created, the settings typed
// in, the firm editor that follows, left by F12 or by Esc, and the program's end by its menu.

#include <functional>

#include <QApplication>
#include <QString>

#include "Journey.h"
#include "files/IniFileSpec.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "shell/AppShellWindow.h"

namespace kb::test {
namespace {

class FirstStartJourney : public Journey {
  protected:
    FirstStartJourney() {
        installProgramFolder();
        presetLanguage();
        answerFirstStartBoxes();
    }
    void expectSettings() { expectFirstRunSettings(); }
    std::string storedFirm(const char* field) {
        dbserver::DbServer firms(data + "Firma.DBF", true, true);
        EXPECT_TRUE(firms.used());
        firms.goTop();
        std::string v = firms.fieldGet(core::Value(field)).asString();
        while (!v.empty() && v.back() == ' ') v.pop_back();
        return v;
    }
    // The settings' OK (ok) refused with a box, which Enter closes: whether the focus then is
    // in the control named field.
    bool refusedWithFocusIn(gui::Window& w, const char* field, const std::function<void()>& ok) {
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        ok();
        settle();
        gui::Control* c = findControl(w, field);
        return c && QApplication::focusWidget() == c->widget();
    }
    // The firm editor that follows the settings saved by F12, then the program's end.
    int saveTheFirmAndEnd() {
        return runProgram([&] {
            ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
            key(Qt::Key_F12);
            endProgram();
        });
    }
    // A name as its 60-character field keeps it.
    static std::string asStored(const std::string& name) {
        return QString::fromStdString(name).left(60).trimmed().toStdString();
    }
};

TEST_F(FirstStartJourney, TheFirmEditorAfterTheSettingsSavesByF12) {
    expectSettings();
    std::string first;
    const int rc = runProgram([&] {
        first = activeChildClass();
        ASSERT_EQ(first, "FIRMAEDIT");
        clickField(*activeChild(), "STR");
        type("Hauptstraße 1");
        key(Qt::Key_F12);
        EXPECT_TRUE(childClasses().empty()) << childClasses().front();
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedFirm("FNAME"), "Muster Bau");
    EXPECT_EQ(storedFirm("STR"), "Hauptstraße 1");
}

// A firm name longer than its field is cut as it is typed, not when it is stored; a missing
// category is named and the focus waits in the category, where the next typing goes.
TEST_F(FirstStartJourney, TheSettingsTakeNoLongerNameThanItsFieldAndFocusAMissingCategory) {
    const std::string longName =
        "Bauunternehmung Oberhuber-Pichler & Soehne Hoch-, Tief- und Strassenbau Gesellschaft "
        "mbH Bozen-Sued";
    ASSERT_GT(longName.size(), 60u);
    std::string shownName;
    bool focusInCategory = false;
    expectModal("SETUPDIALOG", [&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        ASSERT_NE(w, nullptr);
        clickField(*w, "FNAME");
        type(longName);
        shownName = shown(*w, "FNAME");
        clickField(*w, "FNAMEI");
        type("Muster Costruzioni");
        focusInCategory = refusedWithFocusIn(*w, "FIRMKAT", [&] { pressButton("OK"); });
        type("BAU");
        pressButton("OK");
    });
    EXPECT_EQ(saveTheFirmAndEnd(), 0);
    EXPECT_TRUE(focusInCategory);
    EXPECT_EQ(shownName, asStored(longName));
    EXPECT_EQ(storedFirm("FNAME"), asStored(longName));
    EXPECT_EQ(storedFirm("FNAMEI"), "Muster Costruzioni");
    EXPECT_EQ(storedFirm("FIRMKAT"), "BAU");
}

// OK with the Italian name missing: after the box the focus is in the Italian name, which offers
// the German one selected, so that what is typed next replaces it; a German name at the full
// width of its field would otherwise leave no room for a single typed letter.
TEST_F(FirstStartJourney, AfterTheMissingItalianNameTheTypingReplacesTheOfferedGermanName) {
    const std::string german =
        "Bauunternehmung Oberhuber-Pichler & Soehne Hoch- und Tiefbau GmbH Brixen";
    bool focusInItalianName = false;
    std::string offered;
    expectModal("SETUPDIALOG", [&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        ASSERT_NE(w, nullptr);
        clickField(*w, "FNAME");
        type(german);
        clickField(*w, "FIRMKAT");
        type("BAU");
        focusInItalianName = refusedWithFocusIn(*w, "FNAMEI", [&] { key(Qt::Key_F12); });
        offered = shown(*w, "FNAMEI");
        type("Impresa Oberhuber-Pichler & Figli");
        pressButton("OK");
    });
    EXPECT_EQ(saveTheFirmAndEnd(), 0);
    EXPECT_TRUE(focusInItalianName);
    EXPECT_EQ(offered, asStored(german));
    EXPECT_EQ(storedFirm("FNAME"), asStored(german));
    EXPECT_EQ(storedFirm("FNAMEI"), "Impresa Oberhuber-Pichler & Figli");
}

TEST_F(FirstStartJourney, EscapeInTheFirmEditorAsksAboutTheTypedChange) {
    expectSettings();
    const int rc = runProgram([&] {
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        gui::Window* editor = activeChild();
        clickField(*editor, "STR");
        type("Bahnhofstraße 2");
        // "Cancel": the editor stays, with the typing.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Escape); });
        key(Qt::Key_Escape);
        EXPECT_EQ(activeChildClass(), "FIRMAEDIT");
        // The typing goes on in the same editor.
        type(" a");
        // "No": the change is dropped and the editor closes.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Nein"); });
        key(Qt::Key_Escape);
        EXPECT_TRUE(childClasses().empty());
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedFirm("FNAME"), "Muster Bau");
    EXPECT_EQ(storedFirm("STR"), "");
    ASSERT_GE(modalsSeen.size(), 2u);
    EXPECT_NE(modalsSeen.back().find("noch nicht gespeichert"), std::string::npos);
}

}  // namespace
}  // namespace kb::test
