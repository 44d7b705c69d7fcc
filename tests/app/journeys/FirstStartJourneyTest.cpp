// The first start as a new user meets it: the boxes of the tables created, the settings typed
// in, the firm editor that follows, left by F12 or by Esc, and the program's end by its menu.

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
    void endProgram() { menu({"Datei", "Programm-Ende"}); }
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
    QWidget* focusAfterRefusal = nullptr;
    QWidget* category = nullptr;
    expectModal("SETUPDIALOG", [&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        ASSERT_NE(w, nullptr);
        clickField(*w, "FNAME");
        type(longName);
        shownName = shown(*w, "FNAME");
        clickField(*w, "FNAMEI");
        type("Muster Costruzioni");
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        pressButton("OK");
        settle();
        focusAfterRefusal = QApplication::focusWidget();
        if (gui::Control* c = findControl(*w, "FIRMKAT")) category = c->widget();
        type("BAU");
        pressButton("OK");
    });
    const int rc = runProgram([&] {
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        key(Qt::Key_F12);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(focusAfterRefusal, category);
    const std::string sixty = QString::fromStdString(longName).left(60).trimmed().toStdString();
    EXPECT_EQ(shownName, sixty);
    EXPECT_EQ(storedFirm("FNAME"), sixty);
    EXPECT_EQ(storedFirm("FNAMEI"), "Muster Costruzioni");
    EXPECT_EQ(storedFirm("FIRMKAT"), "BAU");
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
