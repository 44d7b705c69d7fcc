/*
 * Runs a choice dialog without a user. SHOW reaches the modal hook, which puts the dialog on
 * screen, runs the test's step and hands back the dialog's result. An input dialog the step opens
 * arrives at the same hook and is answered from the filter script. The mouse helpers send events
 * straight to a list's viewport, so a step can pick rows while the dialog is up.
 */
#include "ChoiceTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "browse/StdBrowser.h"
#include "platform/gui/GuiRegistration.h"
#include "resources/Resources.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/InputDialog.h"

namespace kb::browse::test {

void registerChoiceTestClasses() {
    resources::registerDialogTemplates();
    gui::registerGuiClasses();
    ui::registerControlClasses();
    ui::registerDialogClasses();
    registerBrowseClasses();
}

int runChoice(gui::DialogWindow& d, const std::function<void()>& step, FilterAnswers* filters) {
    int outer = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (auto* input = dynamic_cast<ui::InputDialog*>(r.window)) {
            EXPECT_NE(filters, nullptr) << "an input dialog nobody expected";
            // An input dialog left unanswered gives 0. A missing script has failed the test above,
            // a used-up one passes silently.
            if (!filters || filters->next >= filters->texts.size()) return 0;
            filters->shown.push_back(input->inputControl()->textValue());
            const std::optional<std::string>& text = filters->texts[filters->next++];
            if (!text) {
                input->endDialog(2);
                return 2;
            }
            input->inputControl()->setTextValue(*text);
            input->okButton();
            return input->result();
        }
        EXPECT_EQ(r.window, &d) << "an unexpected modal window: " << r.kind;
        if (r.window != &d) return 0;
        ++outer;
        r.dialog->show();
        QApplication::processEvents();
        step();
        QApplication::processEvents();
        return d.result();
    });
    const core::Value result = d.send("SHOW", {core::Value(3)});
    EXPECT_EQ(outer, 1);
    // Anything but a number becomes -1.
    return result.isNumber() ? static_cast<int>(result.asNumber()) : -1;
}

QPoint rowPoint(QAbstractItemView* view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
}

void doubleClick(QAbstractItemView* view, QPoint at) {
    QWidget* w = view->viewport();
    auto send = [&](QEvent::Type type) {
        // Qt's buttons argument is the state after the event, so a release names none as held.
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // Qt sends the double click in place of the second press.
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    QApplication::processEvents();
}

}  // namespace kb::browse::test
