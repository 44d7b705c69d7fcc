/*
 * Moves one record between a table server and the dialog's controls, matched by name. Both
 * directions walk the server's field positions and look the control up with boundControl, so a
 * second control of the same name is neither filled nor saved. use and fillValues share fill, and
 * saveData writes through put. The entry checks are a step of their own: saveData does not run
 * entriesPass, so a caller that wants them calls it first.
 */
#include "ui/framework/GeneralDataDialogWindow.h"

#include "data/BufferServer.h"
#include "platform/core/Error.h"
#include "platform/core/Services.h"
#include "platform/gui/Controls.h"
#include "ui/framework/FieldLabels.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;

KB_DEFINE_CLASS(GeneralDataDialogWindow, GeneralDialogWindow,
                KB_METHOD(GeneralDataDialogWindow, saveData),
                KB_METHOD(GeneralDataDialogWindow, use),
                KB_METHOD(GeneralDataDialogWindow, fillValues),
                KB_METHOD_FN(GeneralDataDialogWindow, "FIELDLABEL",
                             [](GeneralDataDialogWindow& w, const core::Symbol& field) {
                                 return fieldLabelIn(w, field);
                             }))

namespace {
// Blanks alone are cut, so tabs and line breaks stay; a text of nothing but blanks becomes empty.
std::string trimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
bool isText(const dbserver::FieldInfo& f) {
    return f.type == 'C' || f.type == 'M';
}
// A text field's padding would otherwise stand in the edit; values of other types pass unchanged.
Value shown(dbserver::BindableServer& s, int pos) {
    Value v = s.fieldGet(Value(s.fieldSym(pos)));
    return v.isString() ? Value(trimBlanks(v.asString())) : v;
}
}  // namespace

GeneralDataDialogWindow::GeneralDataDialogWindow(gui::Window* owner, const Symbol& templateName,
                                                 std::shared_ptr<dbserver::BindableServer> server,
                                                 bool modal)
    : GeneralDialogWindow(owner, templateName, modal), initial_(std::move(server)) {}

GeneralDataDialogWindow::GeneralDataDialogWindow(gui::Window* owner, const gui::DialogTemplate& t,
                                                 std::shared_ptr<dbserver::BindableServer> server,
                                                 bool modal)
    : GeneralDialogWindow(owner, t, modal), initial_(std::move(server)) {}

void GeneralDataDialogWindow::postInit() {
    // keep runs before use because use is virtual: an override that never calls this class's
    // version still finds the server kept. A server of another class is dropped unbound.
    if (initial_ && initial_->isInstanceOf("DBSERVER")) {
        keep(initial_);
        use(initial_);
    }
    initial_.reset();
    GeneralDialogWindow::postInit();
}

void GeneralDataDialogWindow::keep(const std::shared_ptr<dbserver::BindableServer>& server) {
    // Later servers end here, so the dialog becomes a label source only for the first one. Another
    // server's questions do not get their labels through this call.
    if (server_) return;
    server_ = server;
    // The questions of the record buffer name the fields by this dialog's labels.
    if (auto* buffer = dynamic_cast<data::BufferServer*>(server.get()))
        if (const core::ObjectPtr self = weak_from_this().lock()) buffer->addLabelSource(self);
}

Control* GeneralDataDialogWindow::boundControl(dbserver::BindableServer& server, int pos) const {
    Symbol field = server.fieldSym(pos);
    for (Control* c : getControls())
        if (c->nameSym() == field) return c;
    return nullptr;
}

bool GeneralDataDialogWindow::use(const std::shared_ptr<dbserver::BindableServer>& server) {
    // No server counts as success; the controls and a server kept earlier stay as they are.
    if (!server) return true;
    keep(server);
    return fill(*server, true);
}

bool GeneralDataDialogWindow::fillValues(const std::shared_ptr<dbserver::BindableServer>& server) {
    if (!server) return true;
    keep(server);
    return fill(*server, false);
}

bool GeneralDataDialogWindow::fill(dbserver::BindableServer& server, bool formats) {
    for (int pos = 1; pos <= server.fCount(); ++pos) {
        Control* c = boundControl(server, pos);
        if (!c) continue;
        if (formats) {
            dbserver::FieldInfo f = server.fieldInfo(Value(server.fieldSym(pos)));
            // Comes down to character fields with a known length: isText lets 'M' through as well,
            // and the last test takes it out again, so memos stay unlimited.
            const bool limited = f.length > 0 && isText(f) && f.type != 'M';
            if (auto* sle = dynamic_cast<gui::SingleLineEdit*>(c)) {
                // The edit's value takes the field's type, as a picture gives it; a picture
                // comes before the type, so that only an edit without one gets the length.
                if (!f.picture.empty()) sle->setPicture(f.picture);
                sle->setFieldType(f.type, f.length, f.decimals);
                if (f.picture.empty() && limited) sle->setTextLimit(f.length);
                if (f.type == 'D') sle->setOverwrite(gui::SingleLineEdit::kOverwriteAlways);
            } else if (auto* mle = dynamic_cast<gui::MultiLineEdit*>(c); mle && limited) {
                mle->setTextLimit(f.length);
            }
        }
        // The value goes in last, when the picture, type and limit that shape it are already set.
        c->setValue(shown(server, pos));
    }
    return true;
}

bool GeneralDataDialogWindow::saveData(const std::shared_ptr<dbserver::BindableServer>& server) {
    if (!server) return true;
    keep(server);
    return put(*server, true, [](const Symbol& field) {
        core::services().debugOutput("Error at fieldput for field " + field.name());
    });
}

bool GeneralDataDialogWindow::entriesPass(dbserver::BindableServer& server) {
    for (Control* c : getControls()) {
        // Position 0 means the server has no such field. The second test skips a further control
        // of the same name, whose entry put would not write either.
        const int pos = server.fieldPos(Value(c->nameSym()));
        if (pos == 0 || boundControl(server, pos) != c) continue;
        const dbserver::FieldSpecPtr spec = fieldSpecIn(server, c->nameSym());
        if (spec && !entryPasses(*this, *c, *spec)) return false;
    }
    return true;
}

bool GeneralDataDialogWindow::put(dbserver::BindableServer& server, bool trimTexts,
                                  const std::function<void(const Symbol&)>& refused) {
    bool allPut = true;
    for (int pos = 1; pos <= server.fCount(); ++pos) {
        Control* c = boundControl(server, pos);
        if (!c) continue;
        const Symbol field = server.fieldSym(pos);
        // A run-time error while reading the control or putting the field ends that field
        // only.
        bool put = false;
        // The flag is still false when the handler breaks out of this block, so an error counts
        // just as a refused value does, and the loop goes on to the next field.
        core::protect([&] {
            core::ErrorHandlerScope scope([](core::Error&) -> Value {
                core::breakTo(Value());
                return Value(false);
            });
            Value v = c->value();
            // With trimming on, a text control's nil is put as an empty text; with it off, nil
            // reaches the field. Numbers, dates and logicals are put as the control gives them.
            if (trimTexts && isText(server.fieldInfo(Value(field))))
                v = Value(trimBlanks(v.isNil() ? std::string() : v.toText()));
            // A nil answer from fieldPut is how the server refuses a value.
            put = !server.fieldPut(Value(field), v).isNil();
        });
        if (!put) {
            refused(field);
            allPut = false;
        }
    }
    return allPut;
}

}  // namespace kb::ui
