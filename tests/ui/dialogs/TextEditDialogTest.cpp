/*
 * Checks the text viewer and editor: its buffer, fonts, block button, search, file access and
 * layout. The text lives in a buffer and in one of two edits, with or without word wrap, and
 * editControl() gives the one in use. OK carries the edit into the buffer and writes the file if a
 * name is set, while Cancel leaves the buffer alone. Messages and beeps go to recording services,
 * and a modal hook answers the dialogs that the search opens. Two free functions, for the search
 * and the layout, are also tested without a window.
 */
#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <unistd.h>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/TextEditDialog.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui::test {
namespace {

using core::Value;
using kb::test::RecordingServices;
using kb::test::TempDir;

// The values left out stay empty, which selects the defaults: no word wrap, the normal font and
// its standard size.
std::shared_ptr<TextEditDialog> viewer(const Value& text, const Value& wrap = {},
                                       const Value& lineDraw = {}, const Value& size = {}) {
    registerDialogTestClasses();
    return gui::makeWindow<TextEditDialog>(nullptr, text, wrap, lineDraw, size);
}

void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

// The cast is unchecked and holds only while a ScopedRecordingServices is alive in the calling
// test.
RecordingServices& recorder() {
    return static_cast<RecordingServices&>(core::services());
}

TEST(TextEditDialog, OkTrimsOnlyTrailingBlanksAbbrechenKeepsTheText) {
    kb::test::ScopedRecordingServices services;
    const std::string text = "  Zeile eins  mit Blanks\r\nzwei   ";
    auto d = viewer(Value(text));
    EXPECT_EQ(d->caption(), "");
    EXPECT_EQ(d->editControl(), d->textEdit()) << "no word wrap";
    EXPECT_FALSE(d->textEditWrap()->isVisible());
    EXPECT_EQ(d->buffer(), text);
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    // Only the three blanks at the very end go; the two leading ones, the double blank inside and
    // the CR LF stay.
    EXPECT_EQ(d->buffer(), "  Zeile eins  mit Blanks\r\nzwei");

    d = viewer(Value(text), Value(true));
    EXPECT_EQ(d->editControl(), d->textEditWrap());
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            d->editControl()->setTextValue("geändert");
                            click(d->cancelControl());
                        }),
              2);
    EXPECT_EQ(d->buffer(), text) << "Abbrechen: the text handed in";

    d = viewer(Value(text));
    d->setReadOnly();
    EXPECT_TRUE(d->editControl()->editor()->isReadOnly()) << "typing is refused";
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            // Read-only stops typing but not setTextValue(), so the edit really
                            // differs from the buffer when F12 presses OK. The buffer even keeps
                            // its trailing blanks, which shows that OK skips the trimming too.
                            d->editControl()->setTextValue("anders");
                            gui::test::pressKey(d->editControl()->widget(), gui::VK_F12);
                        }),
              1);
    EXPECT_EQ(d->buffer(), text) << "read-only: OK keeps the text handed in";
}

TEST(TextEditDialog, TheFonts) {
    struct Case {
        Value lineDraw, size;
        std::string face;
        double points;
    };
    // An empty value and 0 both mean the standard size of 10, and an empty line-draw flag counts
    // as false.
    const Case cases[] = {{Value(), Value(), "Courier New", 10},
                          {Value(false), Value(0), "Courier New", 10},
                          {Value(true), Value(), "MS LineDraw", 10},
                          {Value(true), Value(12), "MS LineDraw", 12}};
    for (const Case& c : cases) {
        auto d = viewer(Value("x"), Value(), c.lineDraw, c.size);
        const QFont f = d->editControl()->widget()->font();
        // Compared with what gui::Font makes of the same face and size, so the test also holds
        // where the system replaces a missing face by another one.
        const QFont expected = gui::Font(c.face, c.points).qfont();
        EXPECT_EQ(f.family(), expected.family()) << c.face;
        EXPECT_EQ(f.pixelSize(), expected.pixelSize()) << c.points;
        EXPECT_TRUE(QFontInfo(f).fixedPitch()) << c.face;
        EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x2554))) << c.face << ": box drawing";
    }
}

TEST(TextEditDialog, SelectBlockShowsTheButtonAndBindsF5) {
    kb::test::ScopedRecordingServices services;
    auto d = viewer(Value("Text"));
    int runs = 0;
    Value argument;
    runDialog(*d, [&] {
        EXPECT_FALSE(d->selectControl()->isVisible());
        // Pressed before there is a block: this must do nothing, and the count of runs at the end
        // would show it if it did.
        gui::test::pressKey(d->editControl()->widget(), gui::VK_F5);
        d->setSelectBlock(Value("kein Block"));
        EXPECT_FALSE(d->selectControl()->isVisible()) << "anything but a block changes nothing";
        d->send("SELECTBLOCK", {makeBlock([&](core::Args a) {
                    ++runs;
                    argument = core::argAt(a, 0);
                    return Value();
                })});
        EXPECT_TRUE(d->selectControl()->isVisible());
        EXPECT_EQ(d->selectControl()->caption(), "Auswählen");
        gui::test::pressKey(d->editControl()->widget(), gui::VK_F5);
        click(d->selectControl());
        click(d->cancelControl());
    });
    EXPECT_EQ(runs, 2) << "F5 and the button, not F5 before the block";
    // The block receives the edit control itself, so it can read the text or the selection from
    // there.
    EXPECT_EQ(argument.asObject().get(), d->editControl());
}

// Runs the search; the input dialog gets the text, the choice dialog answers the number given
// (0: Abbrechen) when it opens.
void search(TextEditDialog& d, const std::string& text, int choice, int* choiceOpened = nullptr) {
    // The hook lives for one search and tells the two dialogs apart by type. The input dialog
    // comes first; the choice follows only when there is more than one hit.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (auto* input = dynamic_cast<InputDialog*>(r.window)) {
            EXPECT_EQ(input->caption(), "Text suchen");
            EXPECT_EQ(input->promptControl()->caption(), "zu suchender Text");
            input->inputControl()->setTextValue(text);
            input->okButton();
            return input->result();
        }
        auto* c = dynamic_cast<ChoiceDialogStandIn*>(r.window);
        EXPECT_NE(c, nullptr);
        if (!c) return 0;
        EXPECT_EQ(c->caption(), "Zeile auswählen");
        // The list opens on its first line, counted from 1 like the number in choice.
        EXPECT_EQ(c->position.asNumber(), 1);
        if (choiceOpened) ++*choiceOpened;
        c->selected = choice;
        // Ends with 1 for a chosen line and 2 for Cancel, the same results as the other dialogs.
        c->endDialog(choice ? 1 : 2);
        return c->result();
    });
    // Sent by name, and the modal dialogs run inside this call, so the hook must already be in
    // place.
    d.send("SEARCHTEXT");
}

std::string selected(const TextEditDialog& d) {
    return d.editControl()->editor()->textCursor().selectedText().toStdString();
}

TEST(TextEditDialog, TheSearchWithOneSeveralAndNoHits) {
    kb::test::ScopedRecordingServices services;
    const std::string text = "Erste Zeile\r\nDas Gerüst steht\r\ndritte\r\nvierte\r\nGERÜST fünf";
    auto d = viewer(Value(text));
    d->setEnableSearch(Value(true));
    EXPECT_EQ(d->selectControl()->caption(), "Suchen");
    EXPECT_TRUE(d->selectControl()->isVisible());

    // The blanks around the term are dropped, otherwise the line "dritte" would not match. Choice
    // 0 would cancel a list, so the selection moves only because a single hit is taken without
    // asking.
    search(*d, " dritte ", 0);
    // Two lines precede the hit: 11 characters plus a line break make 12, and 16 plus a break make
    // 17. Each CR LF counts as one position and the ü as one character, so the selection starts at
    // 29.
    EXPECT_EQ(d->editControl()->selection().first, 12 + 17);
    EXPECT_EQ(selected(*d), "dritte");

    int opened = 0;
    search(*d, "gerüst", 2, &opened);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(ChoiceDialogStandIn::last);
    ASSERT_EQ(ChoiceDialogStandIn::last->items.size(), 2u);
    EXPECT_EQ(ChoiceDialogStandIn::last->items[0].asString(), "Das Gerüst steht");
    EXPECT_EQ(ChoiceDialogStandIn::last->items[1].asString(), "GERÜST fünf");
    EXPECT_EQ(selected(*d), "GERÜST") << "the occurrence in line 5";

    search(*d, "gerüst", 0);
    EXPECT_EQ(selected(*d), "GERÜST") << "Abbrechen in the choice changes nothing";

    search(*d, "fehlt", 0);
    // A miss is reported as a message and leaves the previous selection in place.
    EXPECT_EQ(recorder().texts().back(), "Der gesuchte Text wurde nicht gefunden!");
    EXPECT_EQ(selected(*d), "GERÜST");

    d->setEnableSearch(Value(false));
    EXPECT_FALSE(d->selectControl()->isVisible());
    // last is static, so without this the dialog would be kept beyond the end of the test.
    ChoiceDialogStandIn::last.reset();
}

TEST(TextEditDialog, TheSearchFindsTheHitInWrappedText) {
    kb::test::ScopedRecordingServices services;
    std::string longLine;
    // 40 times 12 characters give 480 per line, far more than fits in the 400 wide window set
    // below.
    for (int i = 0; i < 40; ++i) longLine += "langes Wort ";
    const std::string text = longLine + "\r\n" + longLine + "\r\nHier ist das Ziel";
    auto d = viewer(Value(text), Value(true));
    d->setEnableSearch(Value(true));
    runDialog(*d, [&] {
        d->setSize({400, 300});
        QApplication::processEvents();
        // The layout of a QPlainTextEdit reports its height in lines, not pixels. The text has
        // three lines of its own, so more than 3 proves that wrapping took place.
        ASSERT_GT(d->editControl()->editor()->document()->documentLayout()->documentSize().height(),
                  3)
            << "the long lines wrap";
        search(*d, "ziel", 0);
        // The breaks made by wrapping must not shift the hit: its position refers to the text, not
        // to the rows on the screen.
        EXPECT_EQ(selected(*d), "Ziel");
        click(d->cancelControl());
    });
    // The pure search: positions of the text itself.
    const auto hits = searchTextLines("ab\r\nxZiel  \r\nziel", "ZIEL");
    ASSERT_EQ(hits.size(), 2u);
    // Without the CRs the text is "ab", break, "xZiel" with two blanks, break, "ziel". The break
    // after "ab" is at 2 and x at 3, so the first hit starts at 4; the second break is at 10 and
    // the next hit starts at 11. Lines count from 1, and the text of a hit loses its trailing
    // blanks.
    EXPECT_EQ(hits[0].line, 2);
    EXPECT_EQ(hits[0].text, "xZiel");
    EXPECT_EQ(hits[0].start, 4);
    EXPECT_EQ(hits[1].start, 11) << "the CRs are not counted";
    EXPECT_EQ(hits[1].length, 4);
    // A term of blanks finds nothing, although an empty term would otherwise match everywhere.
    EXPECT_TRUE(searchTextLines("abc", "  ").empty());
}

TEST(TextEditDialog, LoadFileAndSaveAsRoundTripTheBytes) {
    kb::test::ScopedRecordingServices services;
    TempDir dir;
    // CP1252: ä, €, a byte without a character of its own, CR LF and LF-only files.
    for (const std::string& bytes :
         {std::string("Zeile \xe4 \x80 \x81\r\nzweite\r\n"), std::string("nur\nLF\n")}) {
        const std::string file = dir.put("text.txt", bytes);
        auto d = viewer(Value());
        EXPECT_TRUE(d->loadFile(file));
        EXPECT_EQ(d->fileName(), file);
        EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
        // Both texts end in a line break, which must survive OK: the trimming takes blanks, not
        // line ends.
        EXPECT_EQ(kb::test::slurp(file), bytes) << "written back byte for byte";
    }
    // A file that does not exist yet: FALSE, and OK creates it.
    auto d = viewer(Value());
    const std::string fresh = dir.file("neu.txt");
    // FALSE alone does not tell a new file from an unreadable one; the name does. It is kept for
    // the new file and stays empty for the unreadable ones in the next test.
    EXPECT_FALSE(d->loadFile(fresh));
    EXPECT_EQ(d->fileName(), fresh);
    d->editControl()->setTextValue("Neuer Text  ");
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    EXPECT_EQ(kb::test::slurp(fresh), "Neuer Text");
    // SAVEAS with a name writes the buffer unchanged and remembers it.
    d->setBuffer("a\r\nb  ");
    EXPECT_TRUE(d->saveAs(Value(dir.file("kopie.txt"))));
    EXPECT_EQ(kb::test::slurp(dir.file("kopie.txt")), "a\r\nb  ");
    EXPECT_EQ(d->fileName(), dir.file("kopie.txt"));
}

TEST(TextEditDialog, AFileThatCannotBeReadOrWritten) {
    kb::test::ScopedRecordingServices services;
    TempDir dir;
    // An existing name that cannot be read as a text: FALSE, and OK never writes over it.
    auto d = viewer(Value("Puffer"));
    std::filesystem::create_directory(dir.file("ordner"));
    EXPECT_FALSE(d->loadFile(dir.file("ordner")));
    EXPECT_EQ(d->fileName(), "");
    EXPECT_EQ(d->buffer(), "Puffer") << "the buffer is unchanged";
    // With no file name set, OK has nothing to write and simply ends with 1.
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("ordner")));

    // A sparse giant on the share: refused with its name, and OK never writes over it.
    const std::string giant = dir.file("riesig.txt");
    // truncate() needs an existing file, so put() creates an empty one first and the call then
    // stretches it to 6 GiB, without filling the disk where sparse files are supported. The cast
    // comes before the shift because 6 << 30 does not fit into a 32-bit int.
    ASSERT_EQ(::truncate(dir.put("riesig.txt", "").c_str(), off_t(6) << 30), 0);
    d = viewer(Value("Puffer"));
    EXPECT_FALSE(d->loadFile(giant));
    EXPECT_EQ(d->fileName(), "");
    EXPECT_EQ(d->buffer(), "Puffer");
    // ASSERT and not EXPECT, since back() on an empty list is undefined.
    ASSERT_FALSE(services->texts().empty());
    EXPECT_EQ(services->texts().back(),
              "Die Datei " + giant + " ist größer als 16 MB und wird nicht geladen.");
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    EXPECT_EQ(std::filesystem::file_size(giant), std::uintmax_t(6) << 30);

    // A file that cannot be created: OK beeps and the dialog stays open with the edited text.
    d = viewer(Value("Text"));
    // The folder "fehlt" does not exist, so the file cannot be created. The failed saveAs() still
    // leaves its name in force, which is why OK fails below as well.
    const std::string unwritable = dir.file("fehlt/datei.txt");
    EXPECT_FALSE(d->saveAs(Value(unwritable)));
    // Taken after saveAs(), so that the difference at the end counts the beep of OK alone.
    const int beeps = recorder().beeps;
    runDialog(*d, [&] {
        d->editControl()->setTextValue("bearbeitet");
        EXPECT_FALSE(d->okButton());
        EXPECT_EQ(d->result(), 0) << "stays open";
        click(d->cancelControl());
    });
    EXPECT_EQ(recorder().beeps - beeps, 1);
    // The failed OK had already moved the edited text into the buffer, and the Cancel after it
    // does not bring "Text" back.
    EXPECT_EQ(d->buffer(), "bearbeitet");
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST(TextEditDialog, MinimumSizeLayoutAndScreenshot) {
    // The pure layout: edits 5 px from the edges and above the buttons, buttons centred.
    const TextEditLayout l = textEditLayout(500, 300, 96, 24);
    EXPECT_EQ(l.editOrigin.x, 5);
    EXPECT_EQ(l.editOrigin.y, 34);
    EXPECT_EQ(l.editSize.width, 490);
    EXPECT_EQ(l.editSize.height, 261);
    EXPECT_EQ(l.okOrigin.x, 250 - 144 - 5);
    EXPECT_EQ(l.selectOrigin.x, 250 - 48);
    EXPECT_EQ(l.cancelOrigin.x, 250 + 48 + 5);
    // Odd sizes: 321 / 2 gives 160 and 3 * 95 / 2 gives 142, so OK starts at 13.
    EXPECT_EQ(textEditLayout(321, 220, 95, 24).okOrigin.x, 160 - 142 - 5) << "halves rounded down";

    kb::test::ScopedRecordingServices services;
    auto d = viewer(Value("Die Credits\r\nin mehreren Zeilen,\r\nmit einer sehr langen Zeile, die "
                          "umgebrochen wird, weil sie breiter ist als das Fenster selbst."),
                    Value(true));
    // The block does nothing; it is set so that the middle button is visible in the layout and in
    // the screenshot.
    d->setSelectBlock(makeBlock([](core::Args) { return Value(); }));
    runDialog(*d, [&] {
        // Asks for less than the minimum on purpose; the dialog must come out no smaller than its
        // limits.
        d->setSize({200, 100});
        QApplication::processEvents();
        EXPECT_GE(d->size().width, TextEditDialog::kMinWidth);
        EXPECT_GE(d->size().height, TextEditDialog::kMinHeight);
        d->setSize({500, 300});
        QApplication::processEvents();
        // Measured instead of assumed to be 500, because the buttons and the edit are placed
        // within the client area and not within the whole window.
        const gui::Dimension client = d->canvasArea().extent;
        const int bw = d->okControl()->size().width;
        EXPECT_EQ(d->okControl()->origin().x, client.width / 2 - 3 * bw / 2 - 5);
        EXPECT_EQ(d->cancelControl()->origin().y, 5);
        EXPECT_EQ(d->editControl()->size().width, client.width - 10);
        gui::test::saveScreenshot(d->widget(), "dialogs_textedit");
        click(d->cancelControl());
    });
}

TEST(TextEditDialog, ZoomToOwnerFillsTheOwnersCanvasAtLeastTheMinimum) {
    registerDialogTestClasses();
    for (gui::Dimension ownerSize : {gui::Dimension{800, 600}, gui::Dimension{300, 200}}) {
        auto owner = gui::makeWindow<gui::DialogWindow>(
            nullptr, *gui::DialogTemplate::parse("DIALOG OWNER 0 0 100 100\nSTYLE WS_THICKFRAME\n"),
            false);
        owner->show();
        owner->setSize(ownerSize);
        QApplication::processEvents();
        // Read only after the events have run, so that it is the canvas the owner really has after
        // resizing.
        const gui::Dimension client = owner->canvasArea().extent;
        auto d = gui::makeWindow<TextEditDialog>(owner.get(), Value("Text"));
        d->zoomToOwner();
        // The Qt width leaves out the window frame. The dialog stays 2 px below the canvas in each
        // direction, unless that falls short of the minimum, which then wins even over a small
        // owner.
        EXPECT_EQ(d->widget()->width(), std::max(client.width - 2, TextEditDialog::kMinWidth));
        EXPECT_EQ(d->widget()->height(), std::max(client.height - 2, TextEditDialog::kMinHeight));
    }
}

}  // namespace
}  // namespace kb::ui::test
