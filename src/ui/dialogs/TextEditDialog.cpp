/*
 * Lets the user view, edit, search and save one long text in a modal dialog that holds two edits,
 * of which lWordWrap picks the one in use. The constructor only stores its arguments;
 * completeCreation applies them once the controls exist, and editControl then leads to the right
 * edit. Text enters through setBuffer, directly or from loadFile, and comes back into cBuffer in
 * okButton, which has saveAs write it when a file name is remembered. The select button and F5
 * share selectAction_, which holds the caller's action or a block that runs searchText.
 */
#include "ui/dialogs/TextEditDialog.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QString>

#include "files/FFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/framework/Placement.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(TextEditDialogForm, "_TEXTEDITDIALOG", GeneralDialogWindow)
KB_DEFINE_CLASS(
    TextEditDialog, TextEditDialogForm,
    KB_METHOD_FN(TextEditDialog, "SHOW",
                 [](TextEditDialog& d, core::Args args) { return showByName(d, args); }),
    KB_METHOD_FN(TextEditDialog, "BUFFER",
                 [](TextEditDialog& d, core::Args args) -> Value {
                     // Setter and getter in one: a string replaces the text, any other argument is
                     // ignored, and the stored text is returned either way. What the user types
                     // appears here only after okButton has copied it into cBuffer.
                     if (!args.empty() && args[0].isString()) d.setBuffer(args[0].asString());
                     return Value(d.buffer());
                 }),
    KB_METHOD_FN(TextEditDialog, "EDITCONTROL",
                 [](TextEditDialog& d) -> Value {
                     EnhancedMLE* e = d.editControl();
                     return e ? Value(e->shared_from_this()) : Value();
                 }),
    KB_METHOD_AS(TextEditDialog, "SELECTBLOCK", setSelectBlock),
    KB_METHOD_AS(TextEditDialog, "ENABLESEARCH", setEnableSearch),
    KB_METHOD(TextEditDialog, selectButton), KB_METHOD(TextEditDialog, searchText),
    KB_METHOD(TextEditDialog, setReadOnly), KB_METHOD(TextEditDialog, loadFile),
    KB_METHOD(TextEditDialog, saveAs, Value()), KB_METHOD(TextEditDialog, okButton),
    KB_METHOD(TextEditDialog, zoomToOwner),
    KB_METHOD_FN(TextEditDialog, "RESIZEWINDOW",
                 [](TextEditDialog& d, const Value& size) { d.resizeWindow(dimensionOf(size)); }))

namespace {
// Upper case character by character, so that positions stay where they are.
QString upperInPlace(const QString& s) {
    // QChar::toUpper maps one character to one character, so "ß" stays "ß". QString::toUpper would
    // turn it into "SS" and shift every position after it.
    QString u = s;
    for (QChar& c : u) c = c.toUpper();
    return u;
}

QString withoutCr(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.remove(QChar('\r'));
    return t;
}
}  // namespace

std::vector<TextSearchHit> searchTextLines(const std::string& text, const std::string& search) {
    std::vector<TextSearchHit> hits;
    const QString wanted = upperInPlace(QString::fromStdString(core::allTrim(search)));
    if (wanted.isEmpty()) return hits;
    const QStringList lines = withoutCr(text).split(QChar('\n'));
    int lineStart = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int at = upperInPlace(line).indexOf(wanted);
        if (at >= 0)
            hits.push_back({i + 1, core::rTrim(line.toStdString()), lineStart + at,
                            static_cast<int>(wanted.size())});
        // The 1 stands for the line feed that split() took out; without it each later hit would
        // start one character too early per line.
        lineStart += static_cast<int>(line.size()) + 1;
    }
    return hits;
}

// The three buttons stand in a row centred on the width, with gaps of 5, and the edit fills the
// rest above them. For w 400, h 300 and buttons of 80 x 24, OK starts at 200 - 120 - 5 = 75,
// select at 160 and cancel at 245; the edit starts at (5, 34) and measures 390 x 261, which leaves
// 5 free at the top.
TextEditLayout textEditLayout(int w, int h, int bw, int bh) {
    TextEditLayout l;
    l.editOrigin = {5, 10 + bh};
    l.editSize = {w - 10, h - 15 - bh};
    l.okOrigin = {w / 2 - 3 * bw / 2 - 5, 5};
    l.selectOrigin = {w / 2 - bw / 2, 5};
    l.cancelOrigin = {w / 2 + bw / 2 + 5, 5};
    return l;
}

TextEditDialogForm::TextEditDialogForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_TextEditDialog"), true) {}

EnhancedMLE* TextEditDialogForm::textEdit() const {
    return controlAs<EnhancedMLE>(100);
}

EnhancedMLE* TextEditDialogForm::textEditWrap() const {
    return controlAs<EnhancedMLE>(101);
}

// The select button gets its label before the base's postInit runs, the empty window caption is
// set after it.
void TextEditDialogForm::postInit() {
    if (gui::Control* c = selectControl()) {
        const std::string caption = core::resString(5426, "Auswählen");
        c->setHyperLabel({"SELECTBUTTON", caption, "", ""});
        c->setCaption(caption);
    }
    GeneralDialogWindow::postInit();
    setCaption("");
    escKeyClose(Value(true));
}

// Nothing is applied here: the values wait in the members until completeCreation.
TextEditDialog::TextEditDialog(gui::Window* owner, const Value& text, const Value& wordWrap,
                               const Value& lineDraw, const Value& fontSize)
    : TextEditDialogForm(owner),
      text_(text),
      wordWrapArg_(wordWrap),
      lineDraw_(lineDraw),
      fontSize_(fontSize) {}

TextEditDialog::TextEditDialog(core::Args args)
    : TextEditDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                     core::argAt(args, 3), core::argAt(args, 4)) {}

void TextEditDialog::completeCreation() {
    TextEditDialogForm::completeCreation();
    conventions().setKey(gui::VK_F12, makeBlock([this](core::Args) {
                             okButton();
                             return Value();
                         }));
    setMinSize(gui::Dimension{kMinWidth, kMinHeight});
    // This has to be settled before the first editControl() call below; otherwise focus, text and
    // font could go to the edit that is being hidden.
    lWordWrap = wordWrapArg_.isLogical() && wordWrapArg_.asLogical();
    EnhancedMLE* hidden = lWordWrap ? textEdit() : textEditWrap();
    if (hidden) hidden->hide();
    if (EnhancedMLE* e = editControl()) e->setFocus();
    // The button stays hidden until bindSelectAction gives it something to run.
    if (gui::Control* b = selectControl()) b->hide();
    if (text_.isString()) setBuffer(text_.asString());
    const bool lineDraw = lineDraw_.isLogical() && lineDraw_.asLogical();
    const double points =
        fontSize_.isNumber() && fontSize_.asNumber() != 0 ? fontSize_.asNumber() : 10;
    if (EnhancedMLE* e = editControl())
        e->setFont(gui::Font(lineDraw ? "MS LineDraw" : "Courier New", points));
}

EnhancedMLE* TextEditDialog::editControl() const {
    return lWordWrap ? textEditWrap() : textEdit();
}

// Sets the stored text and the edit together and decides the line-end rule for OK: "a\nb" sets
// lfOnly_, while "a\r\nb", a text with a single CR anywhere, or one without line ends clears it.
void TextEditDialog::setBuffer(const std::string& text) {
    cBuffer = text;
    lfOnly_ = text.find('\n') != std::string::npos && text.find('\r') == std::string::npos;
    if (EnhancedMLE* e = editControl()) e->setTextValue(text);
}

// Anything that is not accepted as a block is ignored, yet the argument is returned in each case.
Value TextEditDialog::setSelectBlock(const Value& block) {
    if (core::isCodeBlockEx(block)) bindSelectAction(block);
    return block;
}

// Shared by SELECTBLOCK and ENABLESEARCH, so the later of the two calls replaces the earlier
// action. The F5 block calls selectButton, which reads selectAction_ only when the key is pressed.
void TextEditDialog::bindSelectAction(const Value& action) {
    selectAction_ = action;
    conventions().setKey(gui::VK_F5, makeBlock([this](core::Args) {
                             selectButton();
                             return Value();
                         }));
    if (gui::Control* b = selectControl()) b->show();
}

// Hands the edit in use to the action as its single argument, or NIL if there is no edit. A block
// is evaluated directly, an object receives EVAL; with no action set, nothing happens.
void TextEditDialog::selectButton() {
    EnhancedMLE* e = editControl();
    const Value edit = e ? Value(e->shared_from_this()) : Value();
    if (selectAction_.isBlock())
        selectAction_.asBlock()->eval(core::Args(&edit, 1));
    else if (selectAction_.isObject())
        selectAction_.asObject()->send("EVAL", {edit});
}

Value TextEditDialog::setEnableSearch(const Value& on) {
    if (!on.isLogical()) return on;
    lSearch = on.asLogical();
    if (lSearch) {
        // Search is just another select action: the block ignores the edit passed to it, because
        // searchText fetches the edit itself.
        bindSelectAction(makeBlock([this](core::Args) {
            searchText();
            return Value();
        }));
        if (gui::Control* b = selectControl()) b->setCaption(core::resString(5444, "Suchen"));
    } else if (gui::Control* b = selectControl()) {
        b->hide();
    }
    return on;
}

// Asks for the text, collects the matching lines, lets the user choose if there are several, and
// selects the hit in the edit. Cancelling either dialog leaves the selection as it was.
void TextEditDialog::searchText() {
    auto input = gui::makeWindow<InputDialog>(
        this, Value(core::resString(5624, "zu suchender Text")), Value(std::string()));
    input->setCaption(core::resString(5622, "Text suchen"));
    input->show(gui::SHOW_CENTERED);
    if (input->result() != 1) return;
    const std::string search = input->input().isString() ? input->input().asString() : "";
    EnhancedMLE* edit = editControl();
    if (!edit) return;
    // The edit's present text is searched, not cBuffer, so that unsaved typing is found and the
    // positions fit what is on display.
    const std::vector<TextSearchHit> hits = searchTextLines(edit->textValue(), search);
    if (hits.empty()) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5621, "Der gesuchte Text wurde nicht gefunden!")));
        return;
    }
    size_t taken = 0;
    // A single hit is taken without asking; the list appears from two hits on.
    if (hits.size() > 1) {
        core::Array items;
        for (const TextSearchHit& h : hits) items.push_back(Value(h.text));
        const Value args[] = {Value(shared_from_this()), Value::array(std::move(items)), Value(1),
                              Value(false)};
        auto choice = std::dynamic_pointer_cast<gui::DialogWindow>(
            core::ClassRegistry::instance().create("CHOICEDIALOG", core::Args(args, 4)));
        if (!choice) return;
        choice->setCaption(core::resString(5623, "Zeile auswählen"));
        choice->show(gui::SHOW_CENTERED);
        const int result = choice->result();
        // The choice is read before CLEANUP is sent to the dialog.
        const double n = choice->send("SELECTED").asNumber();
        choice->sendIfDefined("CLEANUP");
        // SELECTED counts from 1 and is checked against the list before it becomes an index: with
        // three hits, 2 gives hits[1], while 0 or 4 ends the search without a selection.
        if (result != 1 || n < 1 || n > static_cast<double>(hits.size())) return;
        taken = static_cast<size_t>(n) - 1;
    }
    const TextSearchHit& hit = hits[taken];
    edit->setSelection(hit.start, hit.start + hit.length);
    // Scrolling is posted to run after the current processing. The block holds only a weak
    // pointer, so an edit destroyed in the meantime is skipped and not kept alive.
    post([edit = std::weak_ptr<core::Object>(edit->weak_from_this())] {
        if (auto e = std::dynamic_pointer_cast<EnhancedMLE>(edit.lock()))
            e->editor()->ensureCursorVisible();
    });
}

// Applies to the edit in use and cannot be undone through this class. The flag also makes okButton
// end without reading the edit or writing a file.
void TextEditDialog::setReadOnly() {
    lReadOnly = true;
    if (EnhancedMLE* e = editControl()) e->setReadOnly(true);
}

// Returns true only when the content reached the buffer. A name where nothing exists yet also
// gives false, but is remembered, so that OK creates the file; in the other failures cFileName
// keeps its former value.
bool TextEditDialog::loadFile(const std::string& fileName) {
    files::FFileSpec file(fileName);
    if (os::directoryExists(fileName) || !file.open()) {
        // A file that is there but cannot be read must not be replaced by OK.
        if (!os::fileExists(fileName) && !os::directoryExists(fileName)) cFileName = fileName;
        return false;
    }
    // A file too long for the editor (or unreadable after its open) is refused with a message:
    // the dialog keeps no name for it, so OK never writes the empty text over it.
    std::string content = file.getContent();
    if (file.contentRefused()) return false;
    // Going through setBuffer also sets lfOnly_ from the file's own line ends, on which the
    // unchanged write-back depends.
    setBuffer(std::move(content));
    file.close();
    cFileName = fileName;
    return true;
}

// Writes cBuffer, not the edit's text, so typed changes must be copied there first, as okButton
// does. A name passed in wins over the remembered one, and the file dialog opens only if both are
// empty; leaving it without a name returns false.
bool TextEditDialog::saveAs(const Value& fileName) {
    std::string name = fileName.isString() ? fileName.asString() : std::string();
    if (name.empty() && cFileName.empty()) {
        gui::FileDialogRequest r;
        r.owner = this;
        name = gui::saveFileDialog(r);
        if (name.empty()) return false;
    }
    if (!name.empty()) cFileName = name;
    files::FFileSpec file(cFileName);
    if (!file.create()) return false;
    // Success is measured in CP1252 bytes, because cBuffer is UTF-8: "ä" takes two bytes in memory
    // but one on disk, so comparing with cBuffer.size() would report a failure.
    const size_t expected = core::utf8ToCp1252(cBuffer).size();
    const bool written = file.write(cBuffer) == expected;
    file.close();
    return written;
}

// The order matters: the text is taken from the edit, trimmed, freed of CRs if lfOnly_ is set, and
// stored in cBuffer before saveAs writes it. False means the write failed and the dialog is still
// open.
bool TextEditDialog::okButton() {
    if (lReadOnly) {
        endDialog(1);
        return true;
    }
    if (gui::Control* ok = okControl()) ok->setFocus();
    EnhancedMLE* e = editControl();
    std::string text = core::rTrim(e ? e->textValue() : cBuffer);
    // If the edit returns "a\r\nb" for a text that came in as "a\nb", this restores the original
    // line ends.
    if (lfOnly_) text = withoutCr(text).toStdString();
    cBuffer = text;
    if (!cFileName.empty() && !saveAs(Value(cFileName))) {
        core::msgBeep();
        return false;
    }
    endDialog(1);
    return true;
}

void TextEditDialog::resized(gui::ResizeEvent& e) {
    TextEditDialogForm::resized(e);
    gui::Control* ok = okControl();
    // Until the OK button has a size there is nothing to derive the layout from, so earlier resize
    // events are left to the base.
    if (ok && ok->size().width > 0 && ok->size().height > 0) resizeWindow(e.newSize);
}

void TextEditDialog::resizeWindow(std::optional<gui::Dimension> area) {
    bool& guard = resizeModel().lInResize;
    // The flag is shared through resizeModel(): a call that arrives while a layout is under way
    // returns at once instead of nesting.
    if (guard) return;
    ResizeGuard hold(guard);
    gui::Control* ok = okControl();
    if (!ok) return;
    const gui::Dimension client = area ? *area : canvasArea().extent;
    const gui::Dimension button = ok->size();
    const TextEditLayout l =
        textEditLayout(client.width, client.height, button.width, button.height);
    // Both edits are placed, the hidden one included, so they always share the same area.
    for (EnhancedMLE* edit : {textEdit(), textEditWrap()}) {
        if (!edit) continue;
        edit->setSize(l.editSize);
        edit->setOrigin(l.editOrigin);
    }
    ok->setOrigin(l.okOrigin);
    if (gui::Control* b = selectControl()) b->setOrigin(l.selectOrigin);
    if (gui::Control* b = cancelControl()) b->setOrigin(l.cancelOrigin);
}

// Fits the dialog to the owner's client area less 2 each way, but never below the minimum: 1024 x
// 768 gives 1022 x 766, and 300 x 200 gives 320 x 220. Without an owner, or with one that has no
// surface yet, nothing changes.
void TextEditDialog::zoomToOwner() {
    gui::Window* o = owner();
    if (!o || !o->surface()) return;
    const gui::Dimension client = o->canvasArea().extent;
    setSize({std::max(client.width - 2, kMinWidth), std::max(client.height - 2, kMinHeight)});
    adjustWindowTop(*this);
}

}  // namespace kb::ui
