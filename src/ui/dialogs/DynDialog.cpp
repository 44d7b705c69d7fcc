/*
 * Builds a dialog at run time from collected field and button descriptions. addField and addButton
 * only record and mark the layout stale; setup then creates the controls, measures the captions,
 * lets dynDialogLayout compute all rectangles and places everything, and show calls it when the
 * layout is stale. okButton copies the control values into aSaved before endDialog sets lEnded,
 * and from then on getValue reads aSaved instead of the controls. DynDruckDialog adds a third
 * button that ends the same way but leaves a mark.
 */
#include "ui/dialogs/DynDialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/framework/Placement.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;

KB_DEFINE_CLASS(
    DynDialog, GeneralDialogWindow,
    KB_METHOD_FN(DynDialog, "ADDFIELD",
                 [](DynDialog& d, core::Args args) { return Value(d.addField(args)); }),
    KB_METHOD_FN(DynDialog, "ADDBUTTON",
                 [](DynDialog& d, const Symbol& m, const std::string& c, const std::string& t) {
                     const DynDialog::Button& b = d.addButton(m, c, t);
                     return Value::array({Value(b.method), Value(b.caption), Value(b.description)});
                 }),
    KB_METHOD(DynDialog, setup),
    KB_METHOD_FN(DynDialog, "SHOW",
                 [](DynDialog& d, core::Args args) { return showByName(d, args); }),
    KB_METHOD(DynDialog, numFields),
    KB_METHOD_FN(DynDialog, "GETFIELD",
                 [](DynDialog& d, const Value& which) -> Value {
                     auto f = d.getField(which);
                     return f ? Value(f) : Value();
                 }),
    KB_METHOD_FN(DynDialog, "GETCONTROL",
                 [](DynDialog& d, const Value& which) -> Value {
                     Control* c = d.getControl(which);
                     return c ? Value(c->shared_from_this()) : Value();
                 }),
    KB_METHOD(DynDialog, getValue), KB_METHOD(DynDialog, setValue), KB_METHOD(DynDialog, saveData),
    KB_METHOD(DynDialog, okButton), KB_METHOD(DynDialog, cancelButton),
    KB_METHOD(DynDialog, endDialog))
KB_DEFINE_CLASS(DynDruckDialog, DynDialog, KB_METHOD(DynDruckDialog, viewButton),
                KB_METHOD(DynDruckDialog, view))

namespace {
constexpr int kRow = 22;
constexpr int kEditHeight = 21;
constexpr int kMemoRows = 66;

}  // namespace

// Example: one line field of length 20, label 60 wide, edit 150 wide, two buttons, a tall screen.
// H = 22 + 75 = 97, the label sits at y = 97 - 25 - 22 = 50 and the edit at (90, 43). The width is
// max(60 + 150 + 60, 320) = 320.
DynLayout dynDialogLayout(const std::vector<DynFieldGeometry>& fields, int screenHeight,
                          int buttonCount) {
    DynLayout l;
    const int n = static_cast<int>(fields.size());
    int H = std::min(kRow * n + 75, screenHeight - 100);
    for (const auto& f : fields) {
        if (f.type == "M") H += kMemoRows;
        if (f.type == "B") H += kRow;
    }
    l.height = H;
    int y = H - 25;
    // Labels take a pass of their own because the controls start to the right of the widest label,
    // which is known only after all of them were seen.
    for (const auto& f : fields) {
        y -= kRow;
        l.labels.push_back({{20, y}, f.label});
        l.labelWidth = std::max(l.labelWidth, f.label.width);
        if (f.type == "B") y -= kRow;
        if (f.type == "M") y -= kMemoRows;
    }
    const int L = l.labelWidth;
    y = H - 25;
    for (const auto& f : fields) {
        y -= kRow;
        const int w = dynamicEditWidth(f.length);
        DynRect r;
        switch (f.kind) {
            case DynControlKind::CheckBox:
                // A check box starts at the left margin and covers the label column, since it
                // draws its caption itself, to the left of the box.
                r = {{20, y - 7}, {L + 30, kEditHeight}};
                break;
            case DynControlKind::Memo:
                y -= kMemoRows;
                // The memo's top edge lines up with that of a one-line edit in the label's row: an
                // edit there would end at y + 66 - 7 + 21 = y + 80, and the memo ends at y - 7 +
                // 87 = y + 80.
                r = {{30 + L, y - 7}, {500, 87}};
                break;
            case DynControlKind::Combo:
            case DynControlKind::Other:
                y -= kMemoRows;
                r = {{30 + L, y - 7}, {w, 87}};
                break;
            case DynControlKind::Line:
                r = {{30 + L, y - 7}, {w, kEditHeight}};
                break;
        }
        // Check boxes need no share in the control width: they end at x = L + 50, and the dialog
        // is at least L + 60 wide.
        if (f.kind != DynControlKind::CheckBox)
            l.controlWidth = std::max(l.controlWidth, r.size.width);
        l.controls.push_back(r);
        if (f.type == "B") y -= kRow;
    }
    // The 60 pixels are the left margin of 20, the gap of 10 between label and control, and 30 to
    // the right of the widest control.
    l.width = std::max(L + l.controlWidth + 60, 320);
    // Buttons are 95 wide with gaps of 15, hence the step of 110. Two of them take 205 pixels; in
    // a width of 320 they start at 57 and 167.
    const int x0 = (l.width - (95 * buttonCount + 15 * (buttonCount - 1))) / 2;
    for (int i = 0; i < buttonCount; ++i) l.buttons.push_back({{x0 + 110 * i, 10}, {95, 24}});
    return l;
}

DynDialog::DynDialog(gui::Window* owner, const Value& extra)
    : GeneralDialogWindow(owner, dialogForm("DynamicDialogWindow"), true) {
    setHyperLabel({"_DYNDIALOG", "Dynamischer Dialog", "", ""});
    setCaption(core::resString(2070, "Dynamischer Dialog"));
    escKeyClose(Value(true));
}

DynDialog::DynDialog(core::Args args)
    : DynDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1)) {}

DynamicFieldPtr DynDialog::addField(core::Args args) {
    auto f = std::make_shared<DynamicField>(args);
    // The caller gets the same field object that is kept here. Changes made to it later reach the
    // dialog only when setup runs, and they do not mark the layout stale themselves.
    aFields.push_back(f);
    lLaidOut = false;
    return f;
}

const DynDialog::Button& DynDialog::addButton(const Symbol& method, const std::string& caption,
                                              const std::string& description) {
    // The returned reference points into the vector, so it holds only until the next addButton,
    // which may reallocate.
    aButtons.push_back({method, caption, description});
    lLaidOut = false;
    return aButtons.back();
}

void DynDialog::show(int showState) {
    // A caller may run setup itself to reach the controls before the dialog opens; they are kept
    // here unless a field or button was added since, in which case they are built anew.
    if (!lLaidOut) setup();
    GeneralDialogWindow::show(showState);
}

void DynDialog::clearLayout() {
    removeFieldControls(*this, aFields);
    for (auto* list : {&labels_, &buttonControls_}) {
        // The controls leave the window first, while the list still holds them; clearing the list
        // may drop the last reference.
        for (const auto& c : *list) removeControl(c.get());
        list->clear();
    }
}

std::shared_ptr<Control> DynDialog::make(const Symbol& cls, const Symbol& standIn, int id,
                                         uint32_t style) {
    return makeDynamicControl(*this, cls, standIn, id, style);
}

void DynDialog::setup() {
    clearLayout();
    // Measures with the window's own font, or with Qt's default font while there is no surface
    // yet.
    const QFontMetrics metrics(surface() ? surface()->font() : QFont());
    std::vector<DynFieldGeometry> geometry;
    std::vector<std::shared_ptr<Control>> controls;
    int i = 0;
    // Creation comes before layout because a field's kind depends on the class of the control
    // actually obtained, not on its type letter alone.
    for (const auto& f : aFields) {
        ++i;
        DynFieldGeometry g;
        g.type = f->cType;
        g.length = f->nLen;
        // The width the label draws its text in, which may pass the text's advance by a
        // pixel: a label only as wide as the advance cuts its last letter.
        const QString caption = QString::fromStdString(f->cCaption);
        const int drawn =
            metrics
                .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, caption)
                .width();
        g.label = {std::max(metrics.horizontalAdvance(caption), drawn), metrics.height()};
        std::shared_ptr<Control> c;
        const bool hasClass = !f->symClass.name().empty();
        if (hasClass) c = make(f->symClass, "SINGLELINEEDIT", 200 + i, 0);
        // A class given by the field outranks its type: type "M" with a combo-box class fails the
        // memo test and becomes a Combo. If the class yields no control, the field falls through
        // to the last branch, which creates a standard edit.
        if (f->cType == "L" && (!hasClass || (c && c->isInstanceOf("CHECKBOX")))) {
            g.kind = DynControlKind::CheckBox;
            if (!c) c = make("ENHANCEDCB", "CHECKBOX", 100 + i, 0);
            c->setStyleWord(gui::BS_LEFTTEXT | gui::BS_AUTOCHECKBOX | gui::WS_CHILD |
                            gui::WS_TABSTOP | gui::WS_VISIBLE);
            c->setCaption(f->cCaption);
        } else if (f->cType == "M" && (!hasClass || (c && c->isInstanceOf("MULTILINEEDIT")))) {
            g.kind = DynControlKind::Memo;
            if (!c) c = make("ENHANCEDMLE", "MULTILINEEDIT", 200 + i, 0);
            c->setStyleWord(gui::WS_CHILD | gui::WS_BORDER | gui::WS_TABSTOP | gui::ES_MULTILINE |
                            gui::ES_AUTOVSCROLL | gui::ES_AUTOHSCROLL | gui::WS_VISIBLE);
            if (auto* m = dynamic_cast<gui::MultiLineEdit*>(c.get())) m->setTextLimit(0);
        } else if (c && c->isInstanceOf("COMBOBOX")) {
            g.kind = DynControlKind::Combo;
            c->setStyleWord(gui::WS_CHILD | gui::WS_VSCROLL | gui::WS_TABSTOP |
                            gui::CBS_DROPDOWNLIST | gui::WS_VISIBLE);
        } else if (c && !c->isInstanceOf("SINGLELINEEDIT")) {
            g.kind = DynControlKind::Other;
            c->setStyleWord(gui::WS_CHILD | gui::WS_BORDER | gui::WS_TABSTOP | gui::ES_AUTOVSCROLL |
                            gui::ES_AUTOHSCROLL | gui::WS_VISIBLE);
        } else {
            g.kind = DynControlKind::Line;
            if (!c) {
                // A lookup field asks for the lookup edit. The lookup block is attached only if a
                // server is named and the control obtained answers LOOKUP; otherwise the field
                // remains a simple edit.
                const Symbol cls = f->lLookup ? Symbol("LOOKUPSLE") : Symbol("ENHANCEDSLE");
                c = make(cls, "SINGLELINEEDIT", 200 + i, gui::WS_TABSTOP | gui::ES_AUTOHSCROLL);
                if (c && f->lLookup && !f->cLookupServer.empty() && c->respondsTo("LOOKUP")) {
                    const Value table(f->cLookupServer);
                    if (auto block = core::ClassRegistry::instance().create("LOOKUPSLEBLOCK",
                                                                            core::Args(&table, 1)))
                        c->send("LOOKUP", {Value(block)});
                }
            }
            if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get())) {
                // A picture takes the place of the length limit; nLen limits the input only when
                // there is none.
                if (f->cPicture.empty())
                    e->setTextLimit(static_cast<int>(f->nLen));
                else
                    e->setPicture(f->cPicture);
            }
        }
        // Both lists get an entry for every field, even when no control was made, so that index k
        // means the same field in aFields, geometry and controls.
        geometry.push_back(g);
        controls.push_back(c);
    }
    // The standard pair must exist before the layout, which needs the button count. It stays in
    // aButtons, so a later setup does not add it again; the stale mark addButton sets is cleared
    // at the end.
    if (aButtons.empty()) {
        addButton("OKBUTTON", core::resString(5401, "&OK"),
                  core::resString(5402, "Speichert die Änderungen und schließt das Fenster (F12)"));
        addButton("CANCELBUTTON", core::resString(5372, "A&bbrechen"),
                  core::resString(5373, "Verwirft die Änderungen und schließt das Fenster (ESC)"));
    }
    layout_ = dynDialogLayout(geometry, getScreenY(), static_cast<int>(aButtons.size()));
    setSize({layout_.width, layout_.height});
    for (size_t k = 0; k < aFields.size(); ++k) {
        DynamicField& f = *aFields[k];
        const int id = 100 + static_cast<int>(k) + 1;
        if (auto label = make("FIXEDTEXT", "FIXEDTEXT", id, gui::SS_LEFT)) {
            label->setCaption(f.cCaption);
            label->setSize(layout_.labels[k].size);
            label->setOrigin(layout_.labels[k].origin);
            // The check box shows the caption, so the label stays hidden, though its width has
            // counted for the label column.
            if (f.cType == "L") label->hide();
            labels_.push_back(label);
        }
        const std::shared_ptr<Control>& c = controls[k];
        if (!c) continue;
        c->setSize(layout_.controls[k].size);
        c->setOrigin(layout_.controls[k].origin);
        c->setHyperLabel({Symbol(f.cName), f.cCaption, f.cDescription, ""});
        // A nil value leaves the control with its own initial content.
        if (!f.uValue.isNil()) c->setValue(f.uValue);
        c->show();
        // This link is what getControl and saveData go by; without it the field reads as nil.
        f.oControl = c;
    }
    for (size_t k = 0; k < aButtons.size(); ++k) {
        const Button& b = aButtons[k];
        auto pb = make("ENHANCEDPB", "PUSHBUTTON", 300 + static_cast<int>(k) + 1,
                       gui::WS_CHILD | gui::WS_TABSTOP);
        if (!pb) continue;
        pb->setHyperLabel({b.method, b.caption, b.description, ""});
        pb->setCaption(b.caption);
        pb->setSize(layout_.buttons[k].size);
        pb->setOrigin(layout_.buttons[k].origin);
        pb->show();
        buttonControls_.push_back(pb);
    }
    if (!aFields.empty() && aFields[0]->oControl) aFields[0]->oControl->setFocus();
    lLaidOut = true;
}

Control* DynDialog::label(int i) const {
    return i >= 1 && i <= static_cast<int>(labels_.size()) ? labels_[i - 1].get() : nullptr;
}

Control* DynDialog::button(int i) const {
    return i >= 1 && i <= static_cast<int>(buttonControls_.size()) ? buttonControls_[i - 1].get()
                                                                   : nullptr;
}

DynamicFieldPtr DynDialog::getField(const Value& which) {
    return findDynamicField(aFields, which, Value(shared_from_this()));
}

Control* DynDialog::getControl(const Value& which) {
    auto f = getField(which);
    return f ? f->oControl.get() : nullptr;
}

Value DynDialog::getValue(const Value& which) {
    // While the dialog is open the value comes straight from the control, including input not yet
    // saved. After the end only aSaved counts, so a cancelled dialog answers nil unless saveData
    // was called before.
    if (!lEnded) {
        Control* c = getControl(which);
        return c ? c->value() : Value();
    }
    // Unlike the search among the live fields, a name, symbol or number that is unknown here gives
    // nil without an error box.
    if (which.isString()) {
        const Symbol sym(which.asString());
        for (const auto& [s, v] : aSaved)
            if (s == sym) return v;
        return {};
    }
    if (which.isSymbol()) {
        for (const auto& [s, v] : aSaved)
            if (s == which.asSymbol()) return v;
        return {};
    }
    const double n = which.asNumber();
    // Numbers count from 1: with two saved fields, 2 reads aSaved[1], while 0 and 3 give nil.
    if (n >= 1 && n <= static_cast<double>(aSaved.size()))
        return aSaved[static_cast<size_t>(n) - 1].second;
    return {};
}

Value DynDialog::setValue(const Value& which, const Value& value) {
    // Changes the field's stored value only; setup hands it to the control. Set values before the
    // layout is made, or run setup again. The value is answered even when no field matched.
    if (auto f = getField(which)) f->uValue = value;
    return value;
}

bool DynDialog::saveData() {
    aSaved.clear();
    // A field without a control is saved as nil rather than left out, which keeps the positions in
    // aSaved equal to the field numbers getValue accepts.
    for (const auto& f : aFields)
        aSaved.emplace_back(Symbol(f->cName), f->oControl ? f->oControl->value() : Value());
    return true;
}

void DynDialog::okButton() {
    // Saving has to come before the end, because endDialog switches getValue over to aSaved.
    saveData();
    endDialog(1);
}

void DynDialog::cancelButton() {
    endDialog(2);
}

void DynDialog::endDialog(int result) {
    // Set before the base class acts, so anything that asks for values during the closing already
    // gets the saved ones.
    lEnded = true;
    GeneralDialogWindow::endDialog(result);
}

DynDruckDialog::DynDruckDialog(gui::Window* owner, const Value& extra) : DynDialog(owner, extra) {
    // With buttons present from the start, setup does not add its standard pair; their order here
    // is their order from left to right. Three take 315 pixels, so at the minimum width of 320
    // they start at 2, 112 and 222.
    addButton("OKBUTTON", core::resString(5401, "&OK"),
              core::resString(5402, "Speichert die Änderungen und schließt das Fenster (F12)"));
    addButton("VIEWBUTTON", core::resString(5674, "Anzeigen"), core::resString(5674, "Anzeigen"));
    addButton("CANCELBUTTON", core::resString(5372, "A&bbrechen"),
              core::resString(5373, "Verwirft die Änderungen und schließt das Fenster (ESC)"));
}

DynDruckDialog::DynDruckDialog(core::Args args)
    : DynDruckDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1)) {}

void DynDruckDialog::viewButton() {
    // "Anzeigen" saves and ends with result 1 just as OK does; this flag alone tells the two
    // apart, so it is set before the dialog ends.
    lView = true;
    okButton();
}

}  // namespace kb::ui
