/*
 * Carries an edit window for one record from opening through validation and saving to closing, and
 * builds such windows at run time from a list of fields. preInit may move the server to a new
 * record; okButton then checks the entries, saves through saveRecord and informs the caller and
 * the owner, while cancelButton goes back to the remembered record. lAppended, nSavedRecNo and
 * lCancelled carry the state between these steps. In the dynamic window, field descriptions are
 * collected first and become controls in setup, which show runs while lSetupDone is false.
 */
#include "ui/framework/StdEditWindow.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "data/BufferServer.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/TableName.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DrawObjects.h"
#include "ui/framework/Placement.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;
using gui::Dimension;
using gui::Point;

KB_DEFINE_CLASS(StdEditWindow, GeneralDataWindow,
                KB_METHOD_FN(StdEditWindow, "CALLBACKMETHOD",
                             [](StdEditWindow& w, const Symbol& m) { w.setCallbackMethod(m); }),
                KB_METHOD(StdEditWindow, okButton), KB_METHOD(StdEditWindow, cancelButton),
                KB_METHOD(StdEditWindow, checkStatus),
                KB_METHOD_FN(StdEditWindow, "CHECKFIELDSNOTEMPTY",
                             [](StdEditWindow& w, const Value& list) {
                                 // Entries that are no controls are dropped. An empty list, or a
                                 // value that is no array, therefore leaves nothing to check and
                                 // the answer is true.
                                 std::vector<Control*> controls;
                                 if (list.isArray() && list.asArray())
                                     for (const Value& v : *list.asArray())
                                         if (auto* c = v.isObject() ? dynamic_cast<Control*>(
                                                                          v.asObject().get())
                                                                    : nullptr)
                                             controls.push_back(c);
                                 return w.checkFieldsNotEmpty(controls);
                             }),
                KB_METHOD_AS(StdEditWindow, "__AUTOLAYOUT", autoLayout),
                KB_METHOD_AS(StdEditWindow, "__QAUTOLAYOUT", qAutoLayout))

dbserver::DbServer* StdEditWindow::tableServer() const {
    // Null when there is no server or when it is not a table server. Callers have to allow for
    // both; cancelButton serves the second case by name.
    return dynamic_cast<dbserver::DbServer*>(server());
}

void StdEditWindow::preInit() {
    GeneralDataWindow::preInit();
    // Zero means that there is no record to return to; cancelButton tests for it.
    nSavedRecNo = 0;
    // The end of the class name decides whether the window adds a record: a class "XADD" or
    // "XDUPLICATE" appends one, a class "XEDIT" stays on the current one. Renaming a window class
    // can therefore change what it does.
    const std::string& name = className().name();
    auto endsWith = [&](std::string_view s) {
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    dbserver::DbServer* s = tableServer();
    if (s && s->used() && (endsWith("ADD") || endsWith("DUPLICATE"))) {
        lAppended = true;
        // Must be read before the append, which moves the server away from this record.
        nSavedRecNo = s->recNo();
        // The list that opens an add window hides itself while the window is open, so no other
        // window on the server refuses the move to the new record.
        (void)s->append();
    }
}

bool StdEditWindow::okButton(const Value& closeArg) {
    // Only an explicit false keeps the window open; a missing argument or one of another type
    // closes it.
    const bool close = !(closeArg.isLogical() && !closeArg.asLogical());
    Control* ok = nullptr;
    for (Control* c : getControls("PUSHBUTTON"))
        if (c->nameSym() == Symbol("OKBUTTON")) {
            ok = c;
            break;
        }
    // A window without a control named OKBUTTON saves nothing and reports false.
    if (!ok) return false;
    dbserver::DbServer* s = tableServer();
    // Taken before the save and the closing, because the broadcast that needs it is sent after
    // endWindow.
    const Symbol table = s ? dbserver::tableSym(*s) : Symbol();
    // Takes the focus away from the field being edited, so that its entry is finished before the
    // next line asks whether all entries were handed over.
    ok->setFocus();
    // The checks run in this order and stop at the first failure. The window is then still visible
    // and nothing has been written.
    if (!entriesHandedOver() || !performValidations() || !validateRecord()) return false;
    if (close) hide();
    uint32_t recNo = 0;
    // A window without a table server saves nothing here, but still runs the callback and closes;
    // the record number then stays 0.
    if (s && !saveRecord(*s, recNo)) return false;
    // The window stays open on a record that now exists and whose lock saveRecord has released.
    // The next save must therefore take the lock itself instead of relying on the append.
    if (!close) lAppended = false;
    gui::Window* caller = callerWindow();
    // The callback runs after the save but before the window is closed.
    if (!symCallback.empty() && caller && caller->respondsTo(symCallback))
        caller->send(symCallback, {Value(s ? s->shared_from_this() : core::ObjectPtr())});
    if (close) endWindow();
    // Fetched after the window was ended, hence the tests for null and for an owner already
    // destroyed. The broadcast carries this window, the table and the record number.
    gui::Window* o = owner();
    if (!table.empty() && o && !o->destroyed())
        o->sendIfDefined("BROADCASTMESSAGE", {Value(shared_from_this()), Value(table),
                                              Value(static_cast<int64_t>(recNo))});
    return true;
}

// Returns false in three cases: the record has vanished, the user declined, or the write failed.
// Only the first ends the window; the other two show it again with the entries. recNo is set in
// each case, but okButton uses it only after a success.
bool StdEditWindow::saveRecord(dbserver::DbServer& s, uint32_t& recNo) {
    bool saved = false;
    if (lAppended) {
        // The append takes its own lock on the new record.
        saved = s.commit();
        s.unlock();
    } else if (s.lockCurrentRecord()) {
        // Without the lock no commit is attempted, and saved stays false.
        saved = s.commit();
        s.unlock();
    }
    recNo = s.recNo();
    if (saved) return true;
    if (data::droppedAfterDeletion(&s)) {
        // The record is gone at another workstation and the edits with it: nothing is left
        // to edit.
        lCancelled = true;
        // lCancelled is set first because checkStatus then answers true whatever status() still
        // holds.
        endWindow();
        return false;
    }
    // Undoes the hide that okButton did before the save.
    show();
    // The user has made this decision, so no error message follows.
    if (data::declinedByUser(&s)) return false;
    // Not written: the edits stay in the window (and in the server's buffer) for another try.
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(1920,
                                       "Der Datensatz konnte nicht gespeichert werden: er "
                                       "wird gerade an einem anderen Arbeitsplatz "
                                       "bearbeitet, oder das Schreiben ist fehlgeschlagen. "
                                       "Ihre Änderungen sind noch im Fenster; bitte "
                                       "versuchen Sie es später noch einmal.")));
    return false;
}

void StdEditWindow::cancelButton() {
    // Set before anything else, so that checkStatus lets the window pass for the rest of the way.
    lCancelled = true;
    hide();
    if (dbserver::DbServer* s = tableServer()) {
        // Only an add window has remembered a record and goes back to it. Otherwise the current
        // record is refreshed.
        if (nSavedRecNo != 0)
            s->goTo(nSavedRecNo);
        else
            s->refresh();
    } else if (server()) {
        // Another kind of server gets the same request by name.
        server()->send("REFRESH");
    }
    endWindow();
}

void StdEditWindow::endWindow() {
    // These two placements try close() first, and the inherited endWindow runs only if close()
    // returns false. For the other placements close() is not called here at all.
    const bool modeless =
        placement() == Placement::ModelessDialog || placement() == Placement::Automatic;
    if (!modeless || !close()) GeneralDataWindow::endWindow();
}

bool StdEditWindow::checkStatus() const {
    // A cancelled window passes without a look at its status; otherwise a status that is set makes
    // the answer false.
    return lCancelled || !status();
}

// Stops at the first empty control, so the user sees one message at a time, in the order of the
// list.
bool StdEditWindow::checkFieldsNotEmpty(const std::vector<Control*>& controls) {
    for (Control* c : controls) {
        if (!c->value().empty()) continue;
        // The hyper label's caption is preferred, and the control's own caption serves when that
        // one is empty.
        std::string caption =
            c->hyperLabel().caption.empty() ? c->caption() : c->hyperLabel().caption;
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5085, "Dieses Feld darf nicht leer sein!") + " (" +
                           caption + ")"));
        // Requested now and once more with a delay, so that a focus change still pending after the
        // message box does not win.
        c->setFocus();
        setFocusDelayed(c);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(DynamicField, core::Object)

DynamicField::DynamicField(core::Args args) {
    const Value name = core::argAt(args, 0), caption = core::argAt(args, 1),
                description = core::argAt(args, 2), length = core::argAt(args, 3),
                value = core::argAt(args, 4), type = core::argAt(args, 5),
                picture = core::argAt(args, 6), cls = core::argAt(args, 7);
    // Each argument is taken only when its type fits; otherwise the member keeps its initial
    // value. The name has to come first because it also serves as the description when none is
    // given.
    if (name.isString()) cName = name.asString();
    if (caption.isString()) cCaption = caption.asString();
    cDescription = description.isString() ? description.asString() : cName;
    // A negative length is ignored, as converting it to the unsigned member would turn it into a
    // huge number.
    if (length.isNumber() && length.asNumber() >= 0)
        nLen = static_cast<uint32_t>(length.asNumber());
    if (!value.isNil()) uValue = value;
    if (type.isString()) cType = type.asString();
    if (picture.isString()) cPicture = picture.asString();
    if (cls.isSymbol()) symClass = cls.asSymbol();
    // A memo field whose name contains one of these words gets type "B". In setup it then counts
    // as an ordinary single-line row and no longer as a memo with its extra height.
    if (cType == "M" &&
        (cName.find("GRAFIK") != std::string::npos || cName.find("BITMAP") != std::string::npos))
        cType = "B";
}

int dynamicEditWidth(uint32_t length) {
    // The cap keeps the conversion to int and the multiplication below within range. Length 10
    // gives 115 pixels, 11 gives 99, 30 gives 270 and 31 gives 217, so the width drops a little at
    // each step between the bands.
    const int n = static_cast<int>(std::min<uint32_t>(length, 100000));
    if (n <= 10) return n * 11 + 5;
    if (n <= 30) return n * 9;
    return n * 7;
}

KB_DEFINE_CLASS(
    DynEditWindow, StdEditWindow,
    KB_METHOD_FN(DynEditWindow, "ADDFIELD",
                 [](DynEditWindow& w, const Value& n, const Value& c, const Value& d,
                    const Value& l, const Value& v) { return Value(w.addField(n, c, d, l, v)); }),
    KB_METHOD(DynEditWindow, addSpecialField),
    KB_METHOD_FN(DynEditWindow, "GETFIELD",
                 [](DynEditWindow& w, const Value& which) -> Value {
                     // An unknown field gives an empty value and not a null object.
                     auto f = w.getField(which);
                     return f ? Value(f) : Value();
                 }),
    KB_METHOD(DynEditWindow, getValue), KB_METHOD(DynEditWindow, setValue),
    KB_METHOD_FN(DynEditWindow, "NUMFIELDS", [](DynEditWindow& w) { return w.numFields(); }),
    KB_METHOD_FN(DynEditWindow, "SHOW", [](DynEditWindow& w, int state) { w.show(state); }))

namespace {
gui::DialogTemplate runTimeForm() {
    // The form has a name and a font but no controls, since setup creates those from the field
    // list.
    gui::DialogTemplate t;
    t.name = "_DYNEDITWINDOW";
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    return t;
}
}  // namespace

DynEditWindow::DynEditWindow(gui::Window* owner, Value extra,
                             std::shared_ptr<dbserver::BindableServer> server, Placement placement)
    : StdEditWindow(owner, runTimeForm(), std::move(server), placement, std::move(extra)) {
    // Inside a data window the dialog has no buttons of its own, and setup makes it 50 pixels
    // lower.
    lEmbedded = owner && owner->isInstanceOf("DATAWINDOW");
    setHyperLabel({"_DYNEDITWINDOW", "Dynamischer Dialog", "", ""});
    escKeyClose(Value(true));
}

DynamicFieldPtr DynEditWindow::addField(const Value& name, const Value& caption,
                                        const Value& description, const Value& length,
                                        const Value& value) {
    // The type is fixed to character; setup replaces it for rows that come from a server's field
    // specification. Picture and class are not passed and keep their initial values.
    const Value args[] = {name, caption, description, length, value, Value("C")};
    auto f = std::make_shared<DynamicField>(core::Args(args, 6));
    aFields.push_back(f);
    // Makes the next show() build the layout again. A window already on screen does not change
    // until then.
    lSetupDone = false;
    return f;
}

bool DynEditWindow::addSpecialField(const Symbol& field, const Symbol& controlClass) {
    // Only noted here. setup uses the first matching pair, and a lookup field ignores it.
    // lSetupDone is not cleared, so the call has to come before the layout is built.
    aSpecialFields.emplace_back(field, controlClass);
    return true;
}

namespace {
std::string trimmedUpper(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Only blanks are trimmed, at both ends, and a string of blanks becomes empty. The detour
    // through Symbol gives the spelling used by symbol names, so the result can be compared with
    // them.
    size_t b = s.find_first_not_of(' ');
    s = b == std::string::npos ? std::string() : s.substr(b);
    return Symbol(s).name();
}
}  // namespace

DynamicFieldPtr findDynamicField(const std::vector<DynamicFieldPtr>& aFields, const Value& which,
                                 const Value& owner) {
    if (which.isNumber()) {
        // Numbers count from one, and a fraction is cut off after the range check. With three
        // fields 2.7 finds the second one, while 3.5 is already refused.
        const double n = which.asNumber();
        if (n >= 1 && n <= static_cast<double>(aFields.size()))
            return aFields[static_cast<size_t>(n) - 1];
        core::errBox(owner, Value(core::resString(5276, "Ungültige Feld-Nummer:") +
                                  core::parmSubst("%1", which)));
        return nullptr;
    }
    if (which.isSymbol()) {
        // Symbols are compared as they are; only the string search below trims blanks around the
        // names.
        for (const auto& f : aFields)
            if (Symbol(f->cName) == which.asSymbol()) return f;
        core::errBox(owner, Value(core::resString(5278, "Ungültiges Feld angegeben:") +
                                  which.asSymbol().name()));
        return nullptr;
    }
    if (which.isString()) {
        const std::string wanted = trimmedUpper(which.asString());
        for (const auto& f : aFields)
            if (trimmedUpper(f->cName) == wanted) return f;
        core::errBox(owner, Value(core::resString(5278, "Ungültiges Feld angegeben:") + wanted));
        return nullptr;
    }
    // Reached for a value that is neither number, symbol nor string. As with an unknown field, the
    // user gets a message and the caller gets null.
    core::errBox(owner, Value(core::resString(
                            5144, "Feld muß als Nummer, Symbol oder Zeichen angegeben werden!")));
    return nullptr;
}

DynamicFieldPtr DynEditWindow::getField(const Value& which) {
    return findDynamicField(aFields, which, Value(shared_from_this()));
}

Control* DynEditWindow::getControl(const Value& which) {
    auto f = getField(which);
    // Null has two meanings: the field is unknown, which getField has already reported, or its
    // control has not been created yet.
    return f ? f->oControl.get() : nullptr;
}

Value DynEditWindow::getValue(const Value& which) {
    // Reads the control and not the stored value, so the result is empty before the layout exists,
    // even after setValue.
    Control* c = getControl(which);
    return c ? c->value() : Value();
}

Value DynEditWindow::setValue(const Value& which, const Value& value) {
    // Only the stored value changes; it reaches the control when setup runs the next time. The
    // given value is returned even if the field was not found.
    if (auto f = getField(which)) f->uValue = value;
    return value;
}

void DynEditWindow::show(int showState) {
    // addField clears the flag and setup sets it at its end, so showing the window again does not
    // rebuild an unchanged layout.
    if (!lSetupDone) setup();
    StdEditWindow::show(showState);
}

void removeFieldControls(gui::Window& window, const std::vector<DynamicFieldPtr>& fields) {
    for (const auto& f : fields)
        if (f->oControl) {
            // The window lets go of the control while the field still holds it; only then is the
            // field's own reference dropped.
            window.removeControl(f->oControl.get());
            f->oControl.reset();
        }
}

void DynEditWindow::clearLayout() {
    // Removes everything that setup creates, so that setup can run again without leaving old
    // controls in the window. The field descriptions themselves stay.
    removeFieldControls(*this, aFields);
    for (auto* b : {&oOkButton, &oCancelButton})
        if (*b) {
            removeControl(b->get());
            b->reset();
        }
    for (const auto& l : labels_) removeControl(l.get());
    labels_.clear();
}

std::shared_ptr<Control> makeDynamicControl(gui::Window& window, const Symbol& cls,
                                            const Symbol& standIn, int id, uint32_t style) {
    gui::ControlFactory& factory = gui::ControlFactory::instance();
    gui::TemplateItem item;
    item.id = id;
    item.className = factory.has(cls) ? cls : standIn;
    item.style = style;
    std::shared_ptr<Control> c = factory.create(window, item);
    // A control without a widget is not added to the window. Callers have to expect null.
    if (!c || !c->widget()) return nullptr;
    c->setStyleWord(style | gui::WS_CHILD | gui::WS_VISIBLE);
    window.addControl(c);
    return c;
}

std::shared_ptr<Control> DynEditWindow::place(const Symbol& cls, const Symbol& standIn, int id,
                                              uint32_t style, Point at, Dimension size) {
    std::shared_ptr<Control> c = makeDynamicControl(*this, cls, standIn, id, style);
    if (!c) return nullptr;
    c->setSize(size);
    c->setOrigin(at);
    return c;
}

namespace {
void setTextLimit(Control& c, int n) {
    // The two known edit classes are called directly; another control gets the limit by name, if
    // it understands the message.
    if (auto* e = dynamic_cast<gui::SingleLineEdit*>(&c))
        e->setTextLimit(n);
    else if (auto* m = dynamic_cast<gui::MultiLineEdit*>(&c))
        m->setTextLimit(n);
    else
        c.sendIfDefined("TEXTLIMIT", {Value(n)});
}
}  // namespace

// Works in passes whose order matters: rows, height, labels, controls, width, buttons. The
// controls start to the right of the widest label, so all labels must be measured before the first
// control is placed. Vertical positions count upwards from the lower edge, which is why y falls
// from row to row.
void DynEditWindow::setup(std::shared_ptr<dbserver::DbServer> server,
                          const std::vector<Symbol>& exclude) {
    // The rows from the server's fields.
    if (aFields.empty() && server && server->used()) {
        // Server fields are read only when no row was added before. Field positions count from
        // one.
        for (int pos = 1; pos <= server->fCount(); ++pos) {
            const Symbol sym = server->fieldSym(pos);
            if (std::find(exclude.begin(), exclude.end(), sym) != exclude.end()) continue;
            const std::string name = sym.name();
            // A later field of the same name replaces the earlier row, so each name appears once.
            std::erase_if(aFields,
                          [&](const DynamicFieldPtr& f) { return trimmedUpper(f->cName) == name; });
            dbserver::DataFieldPtr df = server->dataField(Value(pos));
            dbserver::FieldSpecPtr spec = server->fieldSpec(Value(pos));
            dbserver::HyperLabelPtr hl = df ? df->hyperLabel() : nullptr;
            // Without a field specification a length of 20 is assumed.
            const Value length(static_cast<int64_t>(spec ? spec->length() : 20));
            DynamicFieldPtr f =
                hl ? addField(Value(name), Value(hl->caption()), Value(hl->description()), length)
                   : addField(Value(name), Value(name), Value(""), length);
            // Type 'F' is kept as 'N', so both numeric types are handled alike from here on.
            if (spec) f->cType = std::string(1, spec->type() == 'F' ? 'N' : spec->type());
            // The data dictionary's lookup table (CLOOKUP of its field specifications).
            Value lookup = spec ? spec->sendIfDefined("CLOOKUP") : Value();
            if (lookup.isString() && !trimmedUpper(lookup.asString()).empty()) {
                f->lLookup = true;
                f->cLookupServer = lookup.asString();
            }
        }
        // Sent after the rows exist and before any position is computed, so a window that defines
        // it can still rearrange them.
        sendIfDefined("CHANGEFIELDORDER");
    }
    clearLayout();
    // The window's height: a row each, three more for a memo.
    const int n = numFields();
    const int m = static_cast<int>(std::count_if(aFields.begin(), aFields.end(),
                                                 [](const auto& f) { return f->cType == "M"; }));
    // Five rows with one memo give 5 * 22 + 75 = 185, and 251 with the memo's 66. The screen limit
    // is applied before the memo heights are added.
    int H = std::min(n * 22 + 75, getScreenY() - 100);
    if (lEmbedded) H -= 50;
    H += 66 * m;
    setSize({size().width, H});
    const int top = lEmbedded ? H - 5 : H - 25;
    const QFontMetrics metrics(surface() ? surface()->font() : QFont());
    // The labels.
    int WL = 0;
    int y = top;
    for (int i = 1; i <= n; ++i) {
        const DynamicField& f = *aFields[static_cast<size_t>(i - 1)];
        y -= 22;
        const QSize extent(metrics.horizontalAdvance(QString::fromStdString(f.cCaption)),
                           metrics.height());
        auto label = place("FIXEDTEXT", "FIXEDTEXT", 100 + i, gui::SS_LEFT, {20, y},
                           {extent.width(), extent.height()});
        if (label) {
            label->setCaption(f.cCaption);
            labels_.push_back(label);
            // The label of a logical row is created and measured but hidden, because the check box
            // shows the caption itself. Its width still counts for the column.
            if (f.cType == "L") label->hide();
        }
        WL = std::max(WL, extent.width());
        // Three further rows of 22 pixels. The second pass steps down by the same amounts; if the
        // two differed, the controls would no longer stand beside their labels.
        if (f.cType == "M") y -= 66;
    }
    // The controls, each 7 pixels below its label's line.
    int WC = 0;
    y = top;
    for (int i = 1; i <= n; ++i) {
        DynamicField& f = *aFields[static_cast<size_t>(i - 1)];
        y -= 22;
        std::shared_ptr<Control> c;
        if (f.cType == "L") {
            c = place("ENHANCEDCB", "CHECKBOX", 100 + i,
                      gui::BS_LEFTTEXT | gui::BS_AUTOCHECKBOX | gui::WS_CHILD | gui::WS_TABSTOP,
                      {20, y - 7}, {WL + 30, 21});
            if (c) c->setCaption(f.cCaption);
        } else if (f.cType == "M") {
            // Lowered before placing, because the position is the control's lower edge. The height
            // of 87 is one row's 21 plus these 66, so the memo's top lines up with where a
            // single-line edit would have it.
            y -= 66;
            c = place("ENHANCEDMLE", "MULTILINEEDIT", 200 + i,
                      gui::WS_CHILD | gui::WS_BORDER | gui::WS_TABSTOP | gui::ES_MULTILINE |
                          gui::ES_AUTOVSCROLL | gui::ES_AUTOHSCROLL,
                      {WL + 30, y - 7}, {500, 87});
            if (c) setTextLimit(*c, 0);
            WC = std::max(WC, 500);
        } else {
            const int w = dynamicEditWidth(f.nLen);
            Symbol cls = "ENHANCEDSLE";
            // A lookup table takes precedence over a class set with addSpecialField.
            if (f.lLookup) {
                cls = "LOOKUPSLE";
            } else {
                for (const auto& [field, special] : aSpecialFields)
                    if (field == Symbol(f.cName)) {
                        cls = special;
                        break;
                    }
            }
            c = place(cls, "SINGLELINEEDIT", 200 + i, gui::WS_TABSTOP | gui::ES_AUTOHSCROLL,
                      {WL + 30, y - 7}, {w, 21});
            if (c && cls == Symbol("LOOKUPSLE") && !f.cLookupServer.empty() &&
                c->respondsTo("LOOKUP") && core::ClassRegistry::instance().has("LOOKUPSLEBLOCK")) {
                const Value table(f.cLookupServer);
                c->send("LOOKUP", {Value(core::ClassRegistry::instance().create(
                                      "LOOKUPSLEBLOCK", core::Args(&table, 1)))});
            }
            if (c) setTextLimit(*c, static_cast<int>(f.nLen));
            WC = std::max(WC, w);
        }
        // A row whose control could not be created keeps its space, and its field has no control.
        if (!c) continue;
        c->setHyperLabel({Symbol(f.cName), f.cCaption, f.cDescription, ""});
        // An empty stored value is not passed on, so the control keeps its own initial contents.
        if (!f.uValue.isNil()) c->setValue(f.uValue);
        c->show();
        f.oControl = c;
    }
    // The width.
    const int width = std::max(WL + WC + 60, 320);
    setSize({width, H});
    // The buttons.
    if (!lEmbedded) {
        // Takes the rows off the height again. With five rows, one memo and a height of 251 this
        // is 251 - 63 - 8 * 22 = 12, and it is 12 for any number of rows as long as the screen
        // limit did not cut the height.
        const int by = H - 63 - (n + 3 * m) * 22;
        // 205 is two buttons of 95 with a gap of 15. A width of 320 puts them at 57 and 167.
        const int bx = (width - 205) / 2;
        const uint32_t style = gui::WS_CHILD | gui::WS_TABSTOP;
        auto button = [&](const char* cls, int id, int x, const char* text, int captionId,
                          const char* caption, int descriptionId, const char* description) {
            auto b = place(cls, "PUSHBUTTON", id, style, {x, by}, {95, 24});
            if (b) {
                b->setCaption(text);
                b->setHyperLabel({Symbol(cls), core::resString(captionId, caption),
                                  core::resString(descriptionId, description), ""});
            }
            return b;
        };
        // The button classes show their standard hyper labels.
        oOkButton = button("OKBUTTON", 301, bx, "Ok", 5401, "&OK", 5402,
                           "Speichert die Änderungen und schließt das Fenster (F12)");
        oCancelButton = button("CANCELBUTTON", 302, bx + 95 + 15, "Abbrechen", 5372, "A&bbrechen",
                               5373, "Verwirft die Änderungen und schließt das Fenster (ESC)");
    }
    // The first row gets the focus; the frame is fixed.
    if (n > 0 && aFields[0]->oControl) aFields[0]->oControl->setFocus();
    // Has to come after the rows are read from the server, because each addField call clears the
    // flag.
    lSetupDone = true;
    setAutoHyperLabel();
    setNonResize(Value(true));
}

}  // namespace kb::ui
