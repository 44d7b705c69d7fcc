/*
 * Asks for a list's filter text and keeps the answer for the caller to read once the dialog has
 * ended. The constructor only stores the text, the flag and the offered texts; completeCreation
 * moves them into the controls. Confirming or deleting writes them back to the members before
 * ending with 1, while cancelling empties the text and ends with 2. An empty text can therefore
 * mean cleared or cancelled, and the caller must look at the result first.
 */
#include "browse/StdBrowserFilterDialog.h"

#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {
constexpr int kFilter = 101, kAllFields = 103;
}  // namespace

KB_DEFINE_CLASS_NAMED(FilterCombo, "FILTERCOMBO", ui::EnhancedCombo)

bool FilterCombo::keyUp(gui::KeyEvent& e) {
    const bool done = ui::EnhancedCombo::keyUp(e);
    if (e.vk == gui::VK_RETURN && owner()) {
        const Symbol m(textValue().empty() ? "DELETEFILTER" : "OKBUTTON");
        owner()->sendIfDefined(m);
    }
    return done;
}

KB_DEFINE_CLASS_NAMED(
    StdBrowserFilterDialog, "STDBROWSERFILTERDIALOG", ui::GeneralDialogWindow,
    KB_METHOD(StdBrowserFilterDialog, okButton), KB_METHOD(StdBrowserFilterDialog, deleteFilter),
    KB_METHOD(StdBrowserFilterDialog, cancelButton),
    KB_METHOD_FN(StdBrowserFilterDialog, "FILTER",
                 [](StdBrowserFilterDialog& d, core::Args a) {
                     // Reads without an argument and assigns with one; ALLFIELDS below works the
                     // same way.
                     return a.empty() ? Value(d.filter()) : d.setFilter(a[0]);
                 }),
    KB_METHOD_FN(StdBrowserFilterDialog, "ALLFIELDS",
                 [](StdBrowserFilterDialog& d, core::Args a) {
                     return a.empty() ? Value(d.allFields()) : d.setAllFields(a[0]);
                 }),
    KB_METHOD_FN(StdBrowserFilterDialog, "SHOW", [](StdBrowserFilterDialog& d, const Value& state) {
        // A state that is not a number, NIL included, shows the dialog centred.
        d.show(state.isNumber() ? static_cast<int>(state.asNumber()) : gui::SHOW_CENTERED);
        return d.result();
    }))

namespace {
// Anything but an array gives an empty list, so the combo simply offers nothing.
std::vector<std::string> textsOf(const Value& v) {
    std::vector<std::string> out;
    if (v.isArray())
        for (const Value& e : *v.asArray()) out.push_back(e.toText());
    return out;
}
gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}
}  // namespace

// An argument that is missing or of the wrong type falls back to a default: no owner, empty text,
// all fields searched, no offered texts.
StdBrowserFilterDialog::StdBrowserFilterDialog(core::Args args)
    : StdBrowserFilterDialog(
          windowOf(core::argAt(args, 0)),
          core::argAt(args, 1).isString() ? core::argAt(args, 1).asString() : std::string{},
          core::argAt(args, 2).isLogical() ? core::argAt(args, 2).asLogical() : true,
          textsOf(core::argAt(args, 3))) {}

StdBrowserFilterDialog::StdBrowserFilterDialog(gui::Window* owner, const std::string& filter,
                                               bool allFields, std::vector<std::string> texts)
    : ui::GeneralDialogWindow(owner, Symbol("_STDBROWSERFILTERDIALOG")),
      filter_(filter),
      allFields_(allFields),
      texts_(std::move(texts)) {}

void StdBrowserFilterDialog::completeCreation() {
    ui::GeneralDialogWindow::completeCreation();
    if (auto* c = controlAs<gui::ComboBox>(kFilter)) {
        std::vector<std::pair<std::string, Value>> items;
        for (const std::string& t : texts_) items.emplace_back(t, Value(t));
        c->fillUsing(items);
        c->setCurrentItemNo(0);
        // The text is set after the list is filled and the selection reset, so that neither step
        // can replace the current filter text.
        c->setTextValue(filter_);
        c->setHyperLabel({c->nameSym(), "",
                          core::resString(5439,
                                          "bitte Begriff eingeben, der für den Filter "
                                          "gelten soll"),
                          ""});
    }
    if (auto* b = controlAs<gui::CheckBox>(kAllFields)) b->setChecked(allFields_);
    auto ok = ui::makeBlock([this](core::Args) {
        okButton();
        return Value();
    });
    // F12 is bound twice to the same block, in the combo's own key table and for the window, so it
    // confirms whether or not the combo has the focus.
    if (gui::Control* c = control(kFilter)) c->keyTable().append(gui::VK_F12, {ok, {}});
    conventions().setKey(gui::VK_F12, ok);
    enableBalloons();
}

// Without the check box the stored flag stands in, so a template lacking that control keeps the
// caller's choice.
bool StdBrowserFilterDialog::checked() const {
    auto* b = controlAs<gui::CheckBox>(kAllFields);
    return b ? b->checked() : allFields_;
}

// An empty text is never applied silently: on Yes deleteFilter ends the dialog, on No it stays
// open for more typing.
void StdBrowserFilterDialog::okButton() {
    auto* c = controlAs<gui::ComboBox>(kFilter);
    const std::string text = c ? c->textValue() : std::string{};
    if (text.empty()) {
        core::services().beep(-1);
        if (core::yesNoBox(shared_from_this(), core::resString(2176, "Filter setzen"),
                           core::resString(2177, "Soll der Filter gelöscht werden?")))
            deleteFilter();
        return;
    }
    // The members are filled before endDialog because the caller reads them, not the controls,
    // afterwards.
    filter_ = core::allTrim(text);
    allFields_ = checked();
    endDialog(1);
}

// Ends with 1 like a set filter; the empty text beside that result is what tells the caller to
// clear. The state of the check box is passed on as well.
void StdBrowserFilterDialog::deleteFilter() {
    filter_.clear();
    allFields_ = checked();
    endDialog(1);
}

// The check box is not read, so allFields_ keeps the value it had before the user changed
// anything.
void StdBrowserFilterDialog::cancelButton() {
    filter_.clear();
    endDialog(2);
}

// Before the controls exist only the member is set, and completeCreation shows it later. A value
// that is not a string changes nothing, and the argument is returned in either case.
Value StdBrowserFilterDialog::setFilter(const Value& v) {
    if (v.isString()) {
        filter_ = v.asString();
        if (auto* c = controlAs<gui::ComboBox>(kFilter)) c->setTextValue(filter_);
    }
    return v;
}

Value StdBrowserFilterDialog::setAllFields(const Value& v) {
    if (v.isLogical()) {
        allFields_ = v.asLogical();
        if (auto* b = controlAs<gui::CheckBox>(kAllFields)) b->setChecked(allFields_);
    }
    // The flag now in force is returned, so a caller that passed something other than a logic sees
    // the unchanged setting.
    return Value(allFields_);
}

}  // namespace kb::browse
