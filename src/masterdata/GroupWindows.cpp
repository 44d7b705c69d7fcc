/*
 * Carries a group's members between the buffered INHALT text, the list GRID and a dialog with
 * check boxes. INHALT is the state they share: fillGroupList turns it into rows, the dialog is
 * ticked from it, and chooseGroupMembers writes the ticked numbers back. setUpGroupControls has to
 * run first, because it adds the column under whose key the rows are filed.
 */
#include "masterdata/GroupWindows.h"

#include <QWidget>

#include "browse/LvChoiceDialog.h"
#include "data/PlanSectionFill.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::masterdata {

using core::Symbol;
using core::Value;

namespace {

const Symbol kGrid("GRID"), kInhalt("INHALT");

// Reads the window's buffer, so changes not yet saved count. A missing buffer or a value that is
// no text gives an empty string, which is then passed on as INHALT.
std::string bufferedInhalt(catalogues::EntityEdit& w) {
    data::BufferServer* s = w.buffer();
    const Value v = s ? s->fieldGet(Value(kInhalt)) : Value();
    return v.isString() ? v.asString() : std::string();
}

ui::EnhListView* gridOf(catalogues::EntityEdit& w) {
    return dynamic_cast<ui::EnhListView*>(w.control(kGrid));
}

}  // namespace

void setUpGroupControls(catalogues::EntityEdit& w, const GroupKind& kind) {
    for (const char* name : {"BESCHRD", "BESCHRI", "BESCHRE"})
        if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(w.control(Symbol(name))))
            edit->setFocusSelect(2);
    if (gui::Control* b = w.control(Symbol("MODIFYBUTTON"))) {
        // The form's tool tips are in place already; this one joins them.
        gui::HyperLabel h = b->hyperLabel();
        h.description = core::resString(1544, "Zuordnungen ändern");
        b->setHyperLabel(h);
        if (b->widget()) b->widget()->setToolTip(QString::fromStdString(h.description));
    }
    if (ui::EnhListView* grid = gridOf(w)) {
        grid->setXlvStyle(ui::kLvsGridLines, true);
        grid->addCol(Symbol(kind.listKey), kind.listCaption.get(), Value(50));
    }
    fillGroupList(w, kind);
}

void fillGroupList(catalogues::EntityEdit& w, const GroupKind& kind) {
    ui::EnhListView* grid = gridOf(w);
    if (!grid) return;
    grid->deleteAll();
    const Symbol key(kind.listKey);
    for (const data::GroupMember& m : kind.members(bufferedInhalt(w))) {
        gui::ListViewItem item;
        // One key holds both parts: the record number as the value, the member's text as what is
        // shown.
        item.setValue(key, Value(static_cast<double>(m.recNo)));
        item.setText(key, m.text);
        grid->addItem(item);
    }
}

std::shared_ptr<browse::LvChoiceDialog> memberChoice(gui::Window* owner, const GroupKind& kind,
                                                     const std::vector<data::GroupOffer>& offer) {
    auto dialog = gui::makeWindow<browse::LvChoiceDialog>(owner, Value(true), Value(false));
    dialog->setCaption(kind.choiceCaption.get());
    for (const GroupChoiceColumn& c : kind.choiceColumns)
        dialog->addCol(Symbol(c.key), c.caption.get(), Value(c.width),
                       c.right ? Value(Symbol("RIGHT")) : Value());
    const Symbol numberKey(kind.choiceColumns.front().key);
    const Symbol nameKey(kind.choiceColumns.back().key);
    for (const data::GroupOffer& o : offer) {
        auto item = std::make_shared<gui::ListViewItem>();
        item->setValue(numberKey, Value(o.number));
        // With a single column, as for persons with PNAME, both keys are equal: the number becomes
        // the value and the name the text. Only a separate first column has room for the position.
        if (numberKey != nameKey) item->setText(numberKey, o.position);
        item->setText(nameKey, o.name);
        item->setChecked(o.ticked);
        dialog->addItem(item);
    }
    return dialog;
}

bool chooseGroupMembers(catalogues::EntityEdit& w, const GroupKind& kind) {
    auto dialog = memberChoice(&w, kind, kind.offer(w, bufferedInhalt(w)));
    const Symbol numberKey(kind.choiceColumns.front().key);
    dialog->show(gui::SHOW_CENTERED);
    // The edit window may have gone while the dialog was open, so w is checked before it is used
    // again.
    if (dialog->result() != 1 || w.destroyed()) return false;
    std::vector<double> chosen;
    for (const browse::LvItemPtr& item : dialog->tickedItems()) {
        const Value n = item ? item->getValue(numberKey) : Value();
        if (n.isNumber()) chosen.push_back(n.asNumber());
    }
    // Unticking every row is a valid choice: chosen is then empty and is still written. The write
    // must come before fillGroupList, which reads INHALT back from the buffer.
    if (data::BufferServer* s = w.buffer())
        s->fieldPut(Value(kInhalt), Value(data::machineList(chosen)));
    fillGroupList(w, kind);
    return true;
}

}  // namespace kb::masterdata
