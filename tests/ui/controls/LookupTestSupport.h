#pragma once
// The owners of the list-view and lookup tests: a form from the LOOKUPFORM template with the
// framework's hooks that the controls call (SETFOCUSDELAYED, STATUSMESSAGE, ISHIDDEN, the header
// click), each recorded; a variant that compares the list's items itself, and one with the
// firm-category select callback.

#include <string>
#include <utility>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/LookupControl.h"

namespace kb::ui::test {

class LookupForm : public gui::DataWindow {
    KB_OBJECT(LookupForm)
  public:
    explicit LookupForm(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    std::vector<std::string> delayedFocus;  // names of the controls
    std::vector<std::pair<std::string, int>> status;
    int focusTv = 0;
    std::vector<std::pair<core::Symbol, core::Value>> editItems;
    void setFocusDelayedTo(std::shared_ptr<gui::Control> c);
    void statusMessage2(const std::string& text, int kind) { status.emplace_back(text, kind); }
    bool isHidden() const { return hiddenByHide(); }
    void columnClick(std::shared_ptr<gui::Control> list, core::Symbol column);
    EnhListView* list() const { return controlAs<EnhListView>(100); }
};

// Counts Tab and Enter in the list.
class HookForm : public LookupForm {
    KB_OBJECT(HookForm)
  public:
    using LookupForm::LookupForm;
    void focusTvHook() { ++focusTv; }
    void editListViewItem(core::Symbol name, const core::Value& item) {
        editItems.emplace_back(name, item);
    }
};

// Compares the list's items itself with a scripted answer.
class SortForm : public LookupForm {
    KB_OBJECT(SortForm)
  public:
    using LookupForm::LookupForm;
    int answer = 5;
    std::vector<core::Symbol> columns;
    int listViewSort(core::Symbol column, const core::Value&, const core::Value&) {
        columns.push_back(column);
        return answer;
    }
};

// Stand-ins of the classes the lookups find by name (the entity browser of FIRMKAT, its edit
// window, SELECTDATE, LVCHOICEDIALOG); registerStandIns() adds them to the class registry. Each
// keeps the arguments it was made with; the last one made of each class is kept in `last`.
class StandInBrowser : public core::Object {
    KB_OBJECT(StandInBrowser)
  public:
    explicit StandInBrowser(core::Args args);
    static std::weak_ptr<StandInBrowser> last;
    static bool opensTable;  // FALSE: USED answers FALSE
    std::vector<core::Value> args;
    int shows = 0;
    std::vector<std::string> orders;  // CHANGEORDER and SETORDER, in order
    core::ObjectPtr server;           // its own FIRMKAT server, when the class exists
    void show() { ++shows; }
    void changeOrder(const std::string& o) { orders.push_back("CHANGEORDER " + o); }
    void setOrder(const std::string& o, bool seek);
    bool used() const { return opensTable; }
    core::Value serverValue() const { return server ? core::Value(server) : core::Value(); }
    // Takes the record the server stands on, as the browser's select button does, then closes.
    void take();
    // Closes: the calling control's INLOOKUP off, the hidden caller window shown again.
    void close();
    gui::Control* caller() const;
};

class StandInEditWindow : public core::Object {
    KB_OBJECT(StandInEditWindow)
  public:
    explicit StandInEditWindow(core::Args a) : args(a.begin(), a.end()) {}
    static std::weak_ptr<StandInEditWindow> last;
    std::vector<core::Value> args;
    int shows = 0;
    void show() { ++shows; }
};

class StandInDateDialog : public core::Object {
    KB_OBJECT(StandInDateDialog)
  public:
    explicit StandInDateDialog(core::Args a) : args(a.begin(), a.end()) {}
    static std::weak_ptr<StandInDateDialog> last;
    std::vector<core::Value> args;
    int shows = 0;
    void show() { ++shows; }
};

class StandInChoiceDialog : public core::Object {
    KB_OBJECT(StandInChoiceDialog)
  public:
    explicit StandInChoiceDialog(core::Args a) : args(a.begin(), a.end()) {}
    static std::shared_ptr<StandInChoiceDialog> last;  // a modal dialog: nobody else keeps it
    static int pick;                                   // the 1-based item OK takes; 0 cancels
    std::vector<core::Value> args;
    std::vector<std::pair<core::Symbol, std::string>> columns;
    std::vector<int> widths;
    std::vector<std::shared_ptr<gui::ListViewItem>> items;
    std::string caption;
    int result = 0;
    void addCol(core::Symbol name, const std::string& caption, int width);
    void addItem(std::shared_ptr<gui::ListViewItem> item) { items.push_back(std::move(item)); }
    void setCaption(const std::string& c) { caption = c; }
    void show(int);
    core::Value selected() const;
};

void registerStandIns();

template <class W = LookupForm>
std::shared_ptr<W> showLookupForm() {
    return showForm<W>("LOOKUPFORM");
}

}  // namespace kb::ui::test
