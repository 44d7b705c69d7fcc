// The deletion of a range of plans: the range dialog, the deletion under a wait box and the
// closing message.
#include "data/PlanRangeDeletion.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DialogWindow.h"
#include "shell/AppShellSupport.h"
#include "shell/AppShellWindow.h"
#include "shell/Dialog.h"

namespace kb::shell {

using core::Value;

// Answers NIL after a run and FALSE when it stops before deleting anything.
Value AppShellWindow::deletePos() {
    core::ObjectPtr dialog = makeOwned(*this, "VONBISPOSDIALOG");
    // A null dialog also makes the cast null, so an unregistered class and one of another type
    // both end here.
    auto* range = dynamic_cast<VonBisPosDialog*>(dialog.get());
    if (!range) return Value(false);
    // The result and both bounds are read from the dialog object after it has closed, so the
    // pointer must be kept until then.
    range->show(gui::SHOW_CENTERED);
    if (range->result() != 1) return Value(false);
    const uint64_t lower = range->lowerPlan(), upper = range->upperPlan();

    const std::string caption = core::resString(1346, "Sicherheitspläne löschen");
    std::unique_ptr<core::WaitBox> box =
        core::services().openWaitBox(shared_from_this(), caption, caption);
    // The wait box may be null; the deletion then runs without progress texts.
    auto say = [&box](const std::string& text) {
        if (box) box->setText(text);
    };
    say(core::resString(2570, "Öffnen der Tabellen..."));
    // Tables listed here get a readable second line: plan 12 in POSARB shows "12" and below it
    // "Arbeitsabschnitte". For other tables the plan stands alone.
    const std::map<std::string, std::pair<int, const char*>> titles = {
        {"POSALLG", {1036, "Allgemeine Gefahren"}},
        {"POSARB", {1048, "Arbeitsabschnitte"}},
        {"POSPERS", {1169, "Mitarbeiter"}},
        {"POSSUB", {1226, "Subunternehmen"}}};
    const int64_t deleted =
        data::deletePlanRange(lower, upper, [&](const std::string& plan, const std::string& table) {
            const auto title = titles.find(table);
            say(title == titles.end()
                    ? plan
                    : plan + "\r\n" + core::resString(title->second.first, title->second.second));
        });
    say(core::resString(2571, "Schließen der Tabellen..."));
    // The wait box goes before the closing message opens.
    if (box) box->close();
    // A negative result is shown as 0, so -1 reads "0 Sicherheitspläne" and 3 reads as 3.
    const std::string text =
        core::parmSubst(core::resString(2572, "%1 Sicherheitspläne wurden gelöscht!"),
                        Value(static_cast<double>(deleted < 0 ? 0 : deleted))) +
        "\r\n\r\n" + core::resString(2573, "Bitte umgehend eine Reorganisation durchführen!");
    core::msgBox(Value(shared_from_this()), Value(caption), Value(text));
    return {};
}

}  // namespace kb::shell
