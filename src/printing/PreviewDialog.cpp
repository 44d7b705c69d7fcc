/*
 * Shows a text in a list box, from which the user copies it or prints it. The constructor only
 * stores its arguments; completeCreation evaluates them, picks the font, sizes the window, fills
 * the list through preview and lays out the controls. Two forms of the text live side by side: the
 * list entries, already decoded for display, and text_, kept as it was given apart from its form
 * feeds. Copying without a selection and printing start from text_ and decode it through shown,
 * and endDialog empties it.
 */
#include "printing/PreviewDialog.h"

#include <QListWidget>

#include <algorithm>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/ScreenUnits.h"
#include "printing/FilePrint.h"
#include "printing/PrinterChoiceDialog.h"
#include "printing/PrinterDialogSupport.h"
#include "ui/controls/EnhancedLB.h"
#include "ui/framework/Placement.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

// The longest piece of a wrapped line, in characters, not bytes.
constexpr int kWrap = 254;

// Answers the first window up the owner chain that is no data window, or null when the chain ends
// before one is found.
gui::Window* climbDataWindows(gui::Window* w) {
    while (w && dynamic_cast<gui::DataWindow*>(w)) w = w->owner();
    return w;
}

// CR alone separates lines. LF is removed first, so "a\r\nb" gives "a" and "b" without a stray LF
// at the start of the second entry.
std::vector<std::string> splitLines(const std::string& text) {
    std::string t = text;
    std::erase(t, '\n');
    std::vector<std::string> lines;
    const core::ArrayPtr pieces = core::string2Array(t, "\r");
    for (const Value& v : *pieces) lines.push_back(v.isString() ? v.asString() : std::string());
    return lines;
}

// The lengths of a line's pieces when it is wrapped at kWrap characters at a word boundary.
void wrappedLengths(std::u32string line, std::vector<size_t>& out) {
    while (line.size() > kWrap) {
        // The search includes index 254, so a piece of exactly 254 characters can end before a
        // blank. A line of 300 characters with its last blank in reach at index 250 gives pieces
        // of 250 and 49. With no blank, or one only at index 0, the cut is at 254; it is thus
        // never 0 and the loop always moves on.
        size_t cut = line.rfind(U' ', kWrap);
        if (cut == std::u32string::npos || cut == 0) cut = kWrap;
        std::u32string piece = line.substr(0, cut);
        while (!piece.empty() && piece.back() == U' ') piece.pop_back();
        out.push_back(piece.size());
        line.erase(0, cut);
        while (!line.empty() && line.front() == U' ') line.erase(0, 1);
    }
    while (!line.empty() && line.back() == U' ') line.pop_back();
    // The rest is added even when it is empty, so every line yields at least one length.
    out.push_back(line.size());
}

}  // namespace

// Counts characters after decoding UTF-8, so an umlaut counts once though it takes two bytes.
// Lines end at LF here and CR is dropped. A longest line of 77 gives 10, one of 78 gives 12 and
// one of 100 gives 15; an empty text gives 10.
int pitchForText(const std::string& text) {
    size_t longest = 0;
    std::string t = text;
    std::erase(t, '\r');
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find('\n', start);
        if (end == std::string::npos) end = t.size();
        std::u32string line;
        const std::string_view piece(t.data() + start, end - start);
        // There is no increment in the loop head because utf8Decode moves i past the character it
        // reads.
        for (size_t i = 0; i < piece.size();) line.push_back(core::utf8Decode(piece, i));
        std::vector<size_t> lengths;
        wrappedLengths(std::move(line), lengths);
        for (size_t n : lengths) longest = std::max(longest, n);
        start = end + 1;
    }
    return longest < 78 ? 10 : longest < 94 ? 12 : longest < 117 ? 15 : 17;
}

// ---- _PREVIEWDIALOG -----------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PreviewDialogForm, "_PREVIEWDIALOG", ui::GeneralDialogWindow)

PreviewDialogForm::PreviewDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_PreviewDialog"), true) {}

ui::EnhancedLB* PreviewDialogForm::listBox() const {
    return controlAs<ui::EnhancedLB>(kPreview);
}

void PreviewDialogForm::postInit() {
    setCaption(core::resString(2626, "Druck-Vorschau"));
    setControlText(*this, kCopyButton, 2627, "&Kopieren");
    setControlDescription(*this, kCopyButton, 2628,
                          "Kopiert den markierten Bereich in die Zwischen-Ablage");
    setControlText(*this, kCancelButton, 2629, "&Schließen");
    setControlDescription(*this, kCancelButton, 2630, "Schließt dieses Vorschau-Fenster (Esc)");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// ---- PREVIEWDIALOG ------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(
    PreviewDialog, "PREVIEWDIALOG", PreviewDialogForm,
    KB_METHOD_FN(PreviewDialog, "SHOW",
                 [](PreviewDialog& d, const Value& state) {
                     return printing::showModal(d, state, gui::SHOW_NORMAL);
                 }),
    KB_METHOD_FN(PreviewDialog, "RESULT", [](PreviewDialog& d) { return d.result(); }),
    KB_METHOD_FN(PreviewDialog, "PREVIEW", [](PreviewDialog& d, const Value& v) { d.preview(v); }),
    KB_METHOD_FN(PreviewDialog, "NUMLINES", [](PreviewDialog& d) { return Value(d.numLines()); }),
    KB_METHOD_FN(PreviewDialog, "ENDDIALOG",
                 [](PreviewDialog& d, const Value& r) {
                     d.endDialog(r.isNumber() ? static_cast<int>(r.asNumber()) : 0);
                 }),
    KB_METHOD(PreviewDialog, copyButton), KB_METHOD(PreviewDialog, copy),
    KB_METHOD(PreviewDialog, printContent), KB_METHOD(PreviewDialog, cancelButton))

PreviewDialog::PreviewDialog(core::Args args)
    : PreviewDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                    core::argAt(args, 3)) {}

// The owner is replaced by the nearest window above it that is no data window. The values are only
// stored, as the controls they concern are not there yet.
PreviewDialog::PreviewDialog(gui::Window* owner, const Value& text, const Value& printerFont,
                             const Value& printButton)
    : PreviewDialogForm(climbDataWindows(owner)),
      textArg_(text),
      printerFontArg_(printerFont),
      printButtonArg_(printButton) {}

// create() runs after make_shared, when a shared_ptr already owns the dialog, so shared_from_this
// works and virtual calls reach the overrides of this class.
std::shared_ptr<PreviewDialog> PreviewDialog::make(gui::Window* owner, const Value& text,
                                                   const Value& printerFont,
                                                   const Value& printButton) {
    auto d = std::make_shared<PreviewDialog>(owner, text, printerFont, printButton);
    d->create();
    return d;
}

void PreviewDialog::completeCreation() {
    PreviewDialogForm::completeCreation();
    // Anything but a logical counts as true. The flag has to be set before preview runs, because
    // shown reads it for each entry.
    printerFont_ = printerFontArg_.isLogical() ? printerFontArg_.asLogical() : true;
    std::string face = "Courier New";
    // The configured face is used only with the printer-font flag. If there is no user ini file,
    // "Courier New" stays, since "MS LineDraw" is just the default of the ini entry.
    if (printerFont_)
        if (auto ini = files::userIniFile())
            face = core::allTrim(ini->getString("Drucker", "Schriftart", Value("MS LineDraw")));
    font_ = gui::Font::fromPixels(face, 14, 8);
    // A face that is not installed: the family the toolkit takes is not the face's stand-in.
    if (core::upperAnsi(face) == "MS LINEDRAW" &&
        font_.realFace(nullptr) != gui::substituteFace(face))
        font_ = gui::Font::fromPixels("Courier New", 14, 8);
    if (ui::EnhancedLB* lb = listBox()) {
        lb->setFont(font_);
        lb->list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    ui::adjustWindowTop(*this);
    if (owner()) {
        fillOwnerCanvas();
    } else {
        // Without an owner the dialog takes the screen size less 2 in each direction.
        setSize({ui::getScreenX() - 2, ui::getScreenY() - 2});
        setOrigin({1, 1});
    }
    // Only a string is shown here; with any other value the list stays empty until preview is
    // called.
    if (textArg_.isString()) {
        preview(textArg_.asString());
        if (ui::EnhancedLB* lb = listBox()) lb->setFocus();
    }
    if (printButtonArg_.isLogical()) {
        // The copy button serves both purposes: the flag changes its caption here and its action
        // in copyButton.
        printButton_ = printButtonArg_.asLogical();
        if (printButton_)
            if (gui::Control* b = control(kCopyButton))
                b->setCaption(core::resString(2631, "Drucken"));
    }
    // Runs last, when the window has its size, so the list and buttons are placed to fit it.
    resizeWindow();
}

// text_ and the incoming lines stay undecoded, so each use has to pass through here exactly once;
// decoding a second time would garble characters beyond ASCII.
std::string PreviewDialog::shown(const std::string& text) const {
    return printerFont_ ? core::cp850ToUtf8(text) : text;
}

void PreviewDialog::preview(const std::string& text) {
    text_.clear();
    for (char c : text) {
        // The line breaks on both sides put the dots on a line of their own: "A\fB" is kept as
        // "A", 80 dots and "B", while the list shows it as one entry.
        if (c == '\f')
            text_ += "\r\n" + std::string(80, '.') + "\r\n";
        else
            text_.push_back(c);
    }
    core::services().processEvents();
    // text_ is already set at this point, so copying and printing have their text even without a
    // list.
    ui::EnhancedLB* lb = listBox();
    if (!lb) return;
    lb->deleteAll();
    for (const std::string& line : splitLines(text)) lb->addItem(shown(line));
    core::services().processEvents();
}

// Changes only the list. Copying selected rows uses these lines, while copying without a selection
// and printing use the text last given as a string.
void PreviewDialog::preview(const std::vector<std::string>& lines) {
    ui::EnhancedLB* lb = listBox();
    if (!lb) return;
    lb->deleteAll();
    for (const std::string& line : lines) lb->addItem(shown(line));
}

// A value that is neither string nor array is ignored, and the list stays as it was.
void PreviewDialog::preview(const Value& textOrLines) {
    if (textOrLines.isString()) {
        preview(textOrLines.asString());
    } else if (textOrLines.isArray()) {
        std::vector<std::string> lines;
        for (const Value& v : *textOrLines.asArray())
            lines.push_back(v.isString() ? v.asString() : v.toText());
        preview(lines);
    }
}

int PreviewDialog::numLines() const {
    ui::EnhancedLB* lb = listBox();
    if (!lb) return 0;
    const int item = lb->itemHeight();
    // Counts whole entries only: a viewport 400 high with entries of 15 gives 26. The test keeps a
    // height of 0 out of the division.
    return item > 0 ? lb->list()->viewport()->height() / item : 0;
}

void PreviewDialog::copyButton() {
    if (printButton_)
        printContent();
    else
        copy();
}

void PreviewDialog::copy() {
    std::string text;
    ui::EnhancedLB* lb = listBox();
    bool any = false;
    if (lb) {
        for (int row = 0; row < lb->list()->count(); ++row) {
            if (!lb->list()->item(row)->isSelected()) continue;
            // A flag of its own rather than a test for an empty text, so the result depends on
            // whether a row was selected and not on what it holds.
            any = true;
            text += lb->list()->item(row)->text().toStdString() + "\r\n";
        }
    }
    // The list shows the text already decoded; the kept text is in the printer's code page.
    if (!any) text = shown(text_);
    gui::setClipboardText(text);
    core::msgBox(Value(core::ObjectPtr(shared_from_this())),
                 Value(core::resString(2632, "Kopieren")),
                 Value(core::resString(2633, "Text wurde in die Zwischenablage kopiert")));
}

void PreviewDialog::printContent() {
    auto choice = std::make_shared<PrinterChoiceDialog>(
        this, Value(caption()), Value(core::resString(2634, "Text ausdrucken?")));
    choice->create();
    const Value result =
        printing::showModal(*choice, Value(gui::SHOW_CENTERED), gui::SHOW_CENTERED);
    // Only the result 1 prints; any other number, or no number at all, leaves without a job.
    if (!(result.isNumber() && result.asNumber() == 1)) return;
    // The file name is empty because the text is handed over as a string below.
    FilePrint job("", caption(), choice->drucker());
    // Decoded before the pitch is fitted, because pitchForText reads UTF-8 and CP850 bytes would
    // be miscounted.
    const std::string text = shown(text_);
    job.setPrintString(text);
    // The separator lines count too: their 80 dots mean that a text with a form feed gets at least
    // 12.
    job.setSchriftGrad(pitchForText(text));
    job.print();
}

void PreviewDialog::cancelButton() {
    endDialog(2);
}

void PreviewDialog::endDialog(int result) {
    // Font and text are released before the base class ends the dialog, so keptText is empty
    // afterwards.
    font_ = gui::Font();
    text_.clear();
    PreviewDialogForm::endDialog(result);
}

int PreviewDialog::showModal() {
    const Value r = printing::showModal(*this, Value(), gui::SHOW_NORMAL);
    return r.isNumber() ? static_cast<int>(r.asNumber()) : 0;
}

void PreviewDialog::resized(gui::ResizeEvent& e) {
    PreviewDialogForm::resized(e);
    // Until the close button has a width the layout is left alone; completeCreation does it at its
    // end. The new size comes from the event rather than from the canvas.
    if (gui::Control* close = control(kCancelButton); close && close->size().width > 0)
        resizeWindow(e.newSize);
}

void PreviewDialog::resizeWindow(std::optional<gui::Dimension> area) {
    // A call that arrives while a layout is running returns at once, so size changes made below
    // cannot start a second one inside the first.
    const ReentryGuard guard(resizeModel().lInResize);
    if (!guard.held()) return;
    const gui::Dimension d = area ? *area : canvasArea().extent;
    auto a = [](int n) { return gui::adjustScreenPixel(n); };
    if (gui::Control* lb = control(kPreview)) {
        // Before scaling, the list starts at 35 and is 40 less than the height, which leaves a
        // strip of 35 for the buttons on one side and a margin of 5 on the other. Across, 5 stay
        // free on each side.
        lb->setSize({d.width - a(10), d.height - a(40)});
        lb->setOrigin({a(5), a(35)});
    }
    // The buttons stand 20 to either side of the middle: at a width of 600 the first ends at 280
    // and the second starts at 320.
    if (gui::Control* b = control(kCopyButton))
        b->setOrigin({d.width / 2 - b->size().width - 20, a(5)});
    if (gui::Control* b = control(kCancelButton)) b->setOrigin({d.width / 2 + 20, a(5)});
}

void registerPreviewDialogClasses() {
    gui::registerWindowClass<PreviewDialog>();
}

}  // namespace kb::printing
