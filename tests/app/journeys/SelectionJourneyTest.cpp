// The data selection of the "Listen" menu as a person uses it: a field chosen, "Druck" with no
// printer and into a PDF file, "Anzeige" in front of the dialog; the same in Italian, where the
// dialog and its printout show no German text.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>

#include <filesystem>
#include <set>

#include "Journey.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "printing/VpePreviewWindow.h"
#include "shell/AppShellWindow.h"

namespace kb::test {
namespace {

class SelectionJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
    void endProgram(const std::string& file = "Datei", const std::string& end = "Programm-Ende") {
        menu({file, end});
    }
    // The first field offered goes over to the chosen ones (a double click, as a person does).
    void chooseFirstField(gui::Window& dialog) {
        gui::Control* alle = findControl(dialog, "ALLE");
        ASSERT_TRUE(alle && alle->widget());
        auto* list = qobject_cast<QListWidget*>(alle->widget());
        if (!list) list = alle->widget()->findChild<QListWidget*>();
        ASSERT_TRUE(list && list->count() > 0);
        doubleClick(list->viewport(), list->visualItemRect(list->item(0)).center());
    }
    // "Druck", Yes to "Report drucken?", and the printer dialog answered by choose.
    void print(const std::string& yes, const std::function<void(QPrinter&)>& choose) {
        expectModal("MESSAGEBOX", [this, yes](gui::ModalRequest&) { pressButton(yes); });
        expectModal("PRINTSETUP", [choose](gui::ModalRequest& r) {
            auto* d = static_cast<QPrintDialog*>(r.dialog);
            choose(*d->printer());
            // The choice as made: the dialog's own accept would read its widgets again.
            d->QDialog::done(QDialog::Accepted);
        });
    }
    std::string pdfText(const std::string& pdf) {
        QProcess p;
        p.start("pdftotext", {QString::fromStdString(pdf), "-"});
        EXPECT_TRUE(p.waitForFinished(20000));
        return p.readAllStandardOutput().toStdString();
    }
    std::string pdf = tmp.file("personen liste.pdf");
};

void noPrinter(QPrinter& p) {
    p.setOutputFormat(QPrinter::NativeFormat);
    p.setPrinterName("Kerbato-kein-Drucker");
}

TEST_F(SelectionJourney, DruckSaysThereIsNoPrinterOrPrintsIntoThePdfAndTheViewComesInFront) {
    const int rc = runProgram([&] {
        expectModal("DATASELECTIONDIALOG", [this](gui::ModalRequest& r) {
            auto* dialog = dynamic_cast<gui::Window*>(r.window);
            ASSERT_TRUE(dialog);
            chooseFirstField(*dialog);
            EXPECT_EQ(shown(*dialog, "TITEL"), "Personen");
            // No printer: the message says why nothing is printed.
            print("Ja", noPrinter);
            std::string said;
            expectModal("MESSAGEBOX", [&](gui::ModalRequest& box) {
                said = box.text;
                key(Qt::Key_Return);
            });
            pressButton("Druck");
            EXPECT_NE(said.find("kein Drucker"), std::string::npos) << said;
            // Into a PDF file.
            print("Ja", [this](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(QString::fromStdString(pdf));
            });
            pressButton("Druck");
            EXPECT_EQ(pendingModals(), 0u);
            // The view: the preview in front of the dialog, usable while it runs.
            pressButton("Anzeige");
            settle(100);
            ASSERT_FALSE(printing::VpePreviewWindow::openWindows().empty());
            auto preview = printing::VpePreviewWindow::openWindows().back();
            ASSERT_TRUE(preview->widget());
            EXPECT_TRUE(preview->widget()->isVisible());
            EXPECT_EQ(preview->widget()->window()->parentWidget(), r.dialog);
            EXPECT_FALSE(preview->widget()->window()->isHidden());
            EXPECT_EQ(QApplication::activeWindow(), preview->widget()->window());
            // It covers the main window's canvas, wholly on the screen.
            QWidget* frame = preview->widget()->window();
            const QRect screen = frame->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(frame->frameGeometry()))
                << frame->frameGeometry().y() << " in " << screen.y() << "-" << screen.bottom();
            EXPECT_EQ(preview->size(), shell().canvasArea().extent);
            pressButton("Schließen", preview->widget()->window());
            settle();
            pressButton("Schließen");
        });
        menu({"Listen", "Personen"});
        EXPECT_EQ(pendingModals(), 0u);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(pdfText(pdf).find("Personen"), std::string::npos);
}

// The German texts of the string table that read otherwise in Italian, and the German
// captions of the persons' fields.
std::set<std::string> germanTexts() {
    std::set<std::string> out{"Funktion", "Qualifikation", "Personen"};
    const auto& german = core::germanModule();
    for (int id = 1; id < 65536; ++id) {
        const std::string* g = german->find(id);
        if (!g || core::utf8Length(*g) < 5) continue;
        const std::string it = core::resString(id, "");
        if (it != *g) out.insert(plainCaption(QString::fromStdString(*g)));
    }
    return out;
}

// A German text among the shown ones, or "".
std::string germanAmong(const std::vector<std::string>& shownTexts) {
    static const std::set<std::string> german = germanTexts();
    for (const std::string& t : shownTexts) {
        if (german.count(t)) return t;
        for (const char* word : {"Funktion", "Qualifikation", "Personen"})
            if (t.find(word) != std::string::npos) return t;
    }
    return {};
}

std::vector<std::string> textsOf(QWidget* root) {
    std::vector<std::string> out{root->windowTitle().toStdString()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back(plainCaption(b->text()));
        if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(plainCaption(l->text()));
        if (auto* e = qobject_cast<QLineEdit*>(w)) out.push_back(e->text().toStdString());
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                out.push_back(list->item(i)->text().toStdString());
    }
    return out;
}

TEST_F(SelectionJourney, InItalianTheDialogAndItsPrintoutShowNoGermanText) {
    presetLanguage("I");
    const int rc = runProgram([&] {
        expectModal("DATASELECTIONDIALOG", [this](gui::ModalRequest& r) {
            auto* dialog = dynamic_cast<gui::Window*>(r.window);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(shown(*dialog, "TITEL"), "Persone");
            const std::vector<std::string> texts = textsOf(r.dialog);
            EXPECT_EQ(germanAmong(texts), "");
            // The function fields say which language they hold; the qualifications carry the
            // names of the settings.
            auto has = [&](const std::string& t) {
                return std::find(texts.begin(), texts.end(), t) != texts.end();
            };
            EXPECT_TRUE(has("Funzione - tedesco"));
            EXPECT_TRUE(has("Funzione - italiano"));
            EXPECT_FALSE(has("Qualifica 1"));
            chooseFirstField(*dialog);
            print(core::resString(1751, "Ja"), [this](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(QString::fromStdString(pdf));
            });
            pressButton(plainCaption(QString::fromStdString(core::resString(5007, "&Druck"))));
            key(Qt::Key_Escape);
        });
        menu({plainCaption(QString::fromStdString(core::resString(1009, "&Listen"))),
              core::resString(1184, "Personen")});
        EXPECT_EQ(pendingModals(), 0u);
        menu({plainCaption(QString::fromStdString(core::resString(1005, "&Datei"))),
              plainCaption(QString::fromStdString(core::resString(1011, "&Programm-Ende")))});
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Persone"), std::string::npos) << text;
    std::vector<std::string> lines;
    for (std::string_view l : core::splitLines(text)) lines.emplace_back(core::allTrim(l));
    EXPECT_EQ(germanAmong(lines), "") << text;
}

}  // namespace
}  // namespace kb::test
