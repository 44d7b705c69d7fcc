/*
 * Gives the lookup code simple classes to create by name and records what is done with them. Once
 * registerStandIns has run, each object made under one of its names is put in the `last` of its
 * type, where a test picks it up. The browser finds its calling control among its arguments:
 * take() hands it or its window the server, and close() ends the lookup and shows the window
 * again. The form logs delayed focus requests and passes column clicks on to the list.
 */
#include "LookupTestSupport.h"

namespace kb::ui::test {

KB_DEFINE_CLASS(LookupForm, gui::DataWindow,
                KB_METHOD_AS(LookupForm, "SETFOCUSDELAYED", setFocusDelayedTo),
                KB_METHOD_AS(LookupForm, "STATUSMESSAGE", statusMessage2),
                KB_METHOD_AS(LookupForm, "ISHIDDEN", isHidden),
                KB_METHOD_AS(LookupForm, "LISTVIEWCOLUMNCLICK", columnClick))
KB_DEFINE_CLASS(HookForm, LookupForm, KB_METHOD_AS(HookForm, "__FOCUSTV", focusTvHook),
                KB_METHOD(HookForm, editListViewItem))
KB_DEFINE_CLASS(SortForm, LookupForm, KB_METHOD(SortForm, listViewSort))

KB_DEFINE_CLASS(StandInBrowser, core::Object, KB_METHOD(StandInBrowser, show),
                KB_METHOD(StandInBrowser, changeOrder), KB_METHOD(StandInBrowser, setOrder),
                KB_METHOD(StandInBrowser, used),
                KB_METHOD_AS(StandInBrowser, "SERVER", serverValue),
                KB_METHOD(StandInBrowser, close))
KB_DEFINE_CLASS(StandInEditWindow, core::Object, KB_METHOD(StandInEditWindow, show))
KB_DEFINE_CLASS(StandInDateDialog, core::Object, KB_METHOD(StandInDateDialog, show))
KB_DEFINE_CLASS(StandInChoiceDialog, core::Object, KB_METHOD(StandInChoiceDialog, addCol),
                KB_METHOD(StandInChoiceDialog, addItem),
                KB_METHOD_AS(StandInChoiceDialog, "CAPTION", setCaption),
                KB_METHOD(StandInChoiceDialog, show),
                KB_METHOD_FN(StandInChoiceDialog, "RESULT",
                             [](StandInChoiceDialog& d) { return d.result; }),
                KB_METHOD(StandInChoiceDialog, selected))

std::weak_ptr<StandInBrowser> StandInBrowser::last;
bool StandInBrowser::opensTable = true;
std::weak_ptr<StandInEditWindow> StandInEditWindow::last;
std::weak_ptr<StandInDateDialog> StandInDateDialog::last;
// Held by a shared pointer, unlike the weak ones above, so a test can still read the dialog after
// its creator has dropped it.
std::shared_ptr<StandInChoiceDialog> StandInChoiceDialog::last;
// Counts from 1; a value outside the items, such as 0, makes show() act as a cancel.
int StandInChoiceDialog::pick = 1;

namespace {
template <class T>
void standIn(const char* name) {
    core::ClassRegistry::instance().replace(core::Symbol(name),
                                            [](core::Args args) -> core::ObjectPtr {
                                                auto o = std::make_shared<T>(args);
                                                T::last = o;
                                                return o;
                                            });
}
}  // namespace

void registerStandIns() {
    standIn<StandInBrowser>("FIRMKATBROWSER");
    standIn<StandInEditWindow>("FIRMKATEDIT");
    standIn<StandInDateDialog>("SELECTDATE");
    standIn<StandInChoiceDialog>("LVCHOICEDIALOG");
}

// Without a registered FIRMKAT class there is no server, and the other methods skip the server
// calls. An empty start value leaves the server where it opened.
StandInBrowser::StandInBrowser(core::Args a) : args(a.begin(), a.end()) {
    if (core::ClassRegistry::instance().has("FIRMKAT")) {
        server = core::ClassRegistry::instance().create("FIRMKAT");
        const core::Value& start = core::argAt(a, 5);
        if (server && !start.empty()) server->send("SEEK", {start, core::Value(true)});
    }
}

void StandInBrowser::setOrder(const std::string& o, bool seek) {
    orders.push_back("SETORDER " + o + (seek ? " seek" : ""));
    if (server) server->send("SETORDER", {core::Value(o)});
}

gui::Control* StandInBrowser::caller() const {
    const core::Value& c = core::argAt(args, 3);
    return c.isObject() ? dynamic_cast<gui::Control*>(c.asObject().get()) : nullptr;
}

// The callback name is the server's name plus SELECT, so a server named FIRMKAT gives
// FIRMKATSELECT. The window is asked first and the control's SELECTRECORD only if the window lacks
// that method. Only a logical false keeps the browser open; a nil answer closes it.
void StandInBrowser::take() {
    gui::Control* c = caller();
    if (!c || !server) return;
    gui::Window* w = lookupWindowToHide(*c);
    core::Symbol callback(server->send("NAMESYM").toText() + "SELECT");
    core::Value answer;
    if (w && w->respondsTo(callback))
        answer = w->send(callback, {core::Value(server), core::Value(c->nameSym())});
    else if (c->respondsTo("SELECTRECORD"))
        answer = c->send("SELECTRECORD", {core::Value(server), core::Value(c->nameSym())});
    if (c->respondsTo("INLOOKUP")) c->send("INLOOKUP", {core::Value(false)});
    if (!(answer.isLogical() && !answer.asLogical())) close();
}

// INLOOKUP is cleared before the window is shown, so the control no longer counts as in a lookup
// when the form reappears.
void StandInBrowser::close() {
    gui::Control* c = caller();
    if (!c) return;
    if (c->respondsTo("INLOOKUP")) c->send("INLOOKUP", {core::Value(false)});
    if (server) server->send("CLOSE");
    if (gui::Window* w = lookupWindowToHide(*c)) w->show();
}

void StandInChoiceDialog::addCol(core::Symbol name, const std::string& c, int width) {
    columns.emplace_back(name, c);
    widths.push_back(width);
}

void StandInChoiceDialog::show(int) {
    result = pick >= 1 && pick <= static_cast<int>(items.size()) ? 1 : 2;
}

// The result check also guards the index: 1 means that show() found pick within the items, so
// neither may change between the two calls.
core::Value StandInChoiceDialog::selected() const {
    if (result != 1) return {};
    return core::Value(core::ObjectPtr(items[static_cast<size_t>(pick - 1)]));
}

void LookupForm::setFocusDelayedTo(std::shared_ptr<gui::Control> c) {
    if (!c) return;
    delayedFocus.push_back(c->nameSym().name());
    setFocusDelayed(c.get());
}

void LookupForm::columnClick(std::shared_ptr<gui::Control> list, core::Symbol column) {
    if (list && list->respondsTo("ORDERCOLUMN")) list->send("ORDERCOLUMN", {core::Value(column)});
}

}  // namespace kb::ui::test
