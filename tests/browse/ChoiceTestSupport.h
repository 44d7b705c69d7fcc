#pragma once
// What the choice dialogs' tests share: the classes registered once, a modal dialog run
// through the modal hook with a step inside it, the filter's input dialog answered, and the
// mouse on a list.

#include <functional>
#include <optional>
#include <string>

#include <QPoint>

#include "GuiTestSupport.h"
#include "platform/gui/DialogWindow.h"

class QAbstractItemView;

namespace kb::browse::test {

// The layer's, the controls', the dialogs' and browse's classes, and the program's templates.
void registerChoiceTestClasses();

// The answers of the input dialogs that open inside the dialog under test: each takes the next
// text and ends with OK, or with Abbrechen for nothing; the initial texts shown are recorded.
struct FilterAnswers {
    std::vector<std::optional<std::string>> texts;
    std::vector<std::string> shown;
    size_t next = 0;
};

// Shows the dialog by name (SHOW 3) as a caller does; the step runs inside the modal hook with
// the dialog on screen. Input dialogs opened meanwhile take the filter answers. Answers the
// value SHOW returned.
int runChoice(gui::DialogWindow& d, const std::function<void()>& step,
              FilterAnswers* filters = nullptr);

// The point of a row of a list (0-based) in its viewport.
QPoint rowPoint(QAbstractItemView* view, int row);
// A double click with the left button at a point of the viewport.
void doubleClick(QAbstractItemView* view, QPoint at);

}  // namespace kb::browse::test
