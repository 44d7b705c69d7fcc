// The character preview offscreen: form feeds in the list and in the kept text, copying the
// selected lines in list order, the pitch by the longest line (and the job a stand-in lp gets
// for an ESC/P printer), the print button, the list font and its fallback; a screenshot.

#include "printing/PreviewDialog.h"

#include <QListWidget>

#include "../platform/print/PrintTestSupport.h"
#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "platform/gui/Application.h"
#include "platform/os/Profile.h"
#include "printing/PrinterChoiceDialog.h"
#include "ui/controls/EnhancedLB.h"

namespace kb::printing {
namespace {

using core::Value;

TEST(PitchForText, ByTheLongestLine) {
    const std::pair<size_t, int> cases[] = {{0, 10},  {77, 10},  {78, 12},  {93, 12},
                                            {94, 15}, {116, 15}, {117, 17}, {250, 17}};
    for (const auto& [length, pitch] : cases)
        EXPECT_EQ(pitchForText("kurz\r\n" + std::string(length, 'x') + "   \r\nx"), pitch)
            << length;
    // Trailing blanks do not count; a line longer than 254 is wrapped at a word boundary.
    EXPECT_EQ(pitchForText(std::string(70, 'a') + std::string(50, ' ')), 10);
    EXPECT_EQ(pitchForText(std::string(80, 'a') + " " + std::string(250, 'b')), 17);
}

class PreviewDialogTest : public kb::test::PrinterDialogFixture {
  protected:
    static QListWidget* list(PreviewDialog& d) { return d.listBox()->list(); }
    static std::vector<std::string> items(PreviewDialog& d) {
        std::vector<std::string> out;
        for (int i = 0; i < list(d)->count(); ++i)
            out.push_back(list(d)->item(i)->text().toStdString());
        return out;
    }
};

TEST_F(PreviewDialogTest, FormFeedsStayInTheListAndBecomeDotsInTheKeptText) {
    auto d = PreviewDialog::make(nullptr, Value("eins\r\nzwei\fdrei\r\nvier\r\n"), Value(false));
    EXPECT_EQ(items(*d), (std::vector<std::string>{"eins", "zwei\fdrei", "vier", ""}));
    EXPECT_EQ(d->keptText(), "eins\r\nzwei\r\n" + std::string(80, '.') + "\r\ndrei\r\nvier\r\n");
    EXPECT_EQ(d->listFont().face(), "Courier New");
    EXPECT_EQ(d->caption(), "Druck-Vorschau");
    EXPECT_EQ(d->control(PreviewDialog::kCopyButton)->caption(), "&Kopieren");
    EXPECT_GT(d->numLines(), 5);

    // Copying without a selection takes the kept text; with one, the lines in list order.
    d->copy();
    EXPECT_EQ(gui::clipboardText(), d->keptText());
    list(*d)->item(2)->setSelected(true);
    list(*d)->item(0)->setSelected(true);
    d->copy();
    EXPECT_EQ(gui::clipboardText(), "eins\r\nvier\r\n");
    ASSERT_EQ(rec->boxes.size(), 2u);
    EXPECT_EQ(rec->boxes[0].caption, "Kopieren");
    EXPECT_EQ(rec->boxes[0].text, "Text wurde in die Zwischenablage kopiert");

    // Lines replace the list and leave the kept text.
    d->preview(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(items(*d), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d->keptText().substr(0, 4), "eins");
}

TEST_F(PreviewDialogTest, TheMainWindowCreatesItByName) {
    const Value args[] = {Value(), Value("Neu in dieser Version\r\n- mehr"), Value(false)};
    auto d = std::dynamic_pointer_cast<PreviewDialog>(
        core::ClassRegistry::instance().create("PREVIEWDIALOG", core::Args(args, 3)));
    ASSERT_TRUE(d);
    EXPECT_EQ(items(*d), (std::vector<std::string>{"Neu in dieser Version", "- mehr"}));
    EXPECT_EQ(run(*d, [&] { click(*d, PreviewDialog::kCancelButton); }), 2);
}

TEST_F(PreviewDialogTest, ThePrinterFontAndItsOemText) {
    ini->writeString("Drucker", "Schriftart", "  MS LineDraw ");
    auto d = PreviewDialog::make(nullptr, Value("Gr\x94\xe1"
                                                "e \xc4\xc4"));
    EXPECT_EQ(d->listFont().face(), "MS LineDraw");
    EXPECT_EQ(items(*d), (std::vector<std::string>{"Größe ──"}));
    d->copy();
    EXPECT_EQ(gui::clipboardText(), "Größe ──");
    // A face that is not installed falls back to Courier New only for MS LineDraw.
    ini->writeString("Drucker", "Schriftart", "Courier New");
    EXPECT_EQ(PreviewDialog::make(nullptr, Value("x"))->listFont().face(), "Courier New");
}

TEST_F(PreviewDialogTest, ThePrintButtonPrintsWithThePitchOfTheLongestLine) {
    queues = {{"Nadel"}, "Nadel"};
    EXPECT_TRUE(os::writeWinProfileString("Nadel,cups,Nadel:", "PrinterType", "ESCP"));
    print::test::FakeLp lp;
    const std::string text = std::string(100, 'x') + "\r\nzwei";
    auto d = PreviewDialog::make(nullptr, Value(text), Value(false), Value(true));
    EXPECT_EQ(d->control(PreviewDialog::kCopyButton)->caption(), "Drucken");
    int asked = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* choice = dynamic_cast<PrinterChoiceDialog*>(r.window);
        if (!choice) {
            r.dialog->show();
            QApplication::processEvents();
            gui::test::saveScreenshot(d->widget(), "previewdialog");
            click(*d, PreviewDialog::kCopyButton);
            click(*d, PreviewDialog::kCancelButton);
            return d->result();
        }
        ++asked;
        EXPECT_EQ(choice->caption(), "Druck-Vorschau");
        click(*choice, PrinterChoiceDialog::kDruck);
        return choice->result();
    });
    EXPECT_EQ(d->showModal(), 2);
    EXPECT_EQ(asked, 1);
    // 100 characters: 15 cpi, ESC g after the reset.
    EXPECT_EQ(lp.read("data"), "\x1bO\x1bg\x12" + text);
    EXPECT_NE(lp.read("args").find("Druck-Vorschau"), std::string::npos);
    EXPECT_TRUE(rec->boxes.empty());
}

}  // namespace
}  // namespace kb::printing
