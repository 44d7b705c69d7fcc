/*
 * Edits two text fields of the plan through controls bound to the server of the owning plan
 * window. PosPage8Form supplies the captions, PosPage8 adds the OK key and the reload of the
 * standard texts. Nothing is committed here; changes stay in the plan's record buffer.
 */
#include "plan/PosPage8.h"

#include "data/BufferServer.h"
#include "data/PlanRows.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage8Form, "_POSPAGE8", ui::GeneralDataWindow)

PosPage8Form::PosPage8Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server)
    : ui::GeneralDataWindow(owner, Symbol("_POSPAGE8"), std::move(server), Placement::Page) {}

// The captions are set after the base step, and a control that is not found is passed over.
void PosPage8Form::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    if (gui::Control* c = control(101)) c->setCaption(core::resString(1204, "Schutzausrüstung"));
    if (gui::Control* c = control(103)) c->setCaption(core::resString(1069, "Bemerkung"));
    if (gui::Control* c = control(104))
        c->setCaption(core::resString(1611, "Standard neu einlesen"));
    setCaption(core::resString(1204, "Schutzausrüstung"));
}

// PERFORMVALIDATIONS is registered as well, so that a call by name gets the same answer as the C++
// override.
KB_DEFINE_CLASS_NAMED(PosPage8, "POSPAGE8", PosPage8Form, KB_METHOD(PosPage8, cancelButton),
                      KB_METHOD(PosPage8, neuLesenButton),
                      KB_METHOD_FN(PosPage8, "PERFORMVALIDATIONS", [](PosPage8&) { return true; }))

PosPage8::PosPage8(core::Args args) : PosPage8(pageOwner(args)) {}

// The server is null when the owner is not a data window, and neuLesenButton then does nothing
// after its question.
PosPage8::PosPage8(gui::Window* owner) : PosPage8Form(owner, ownerServer(owner)) {}

void PosPage8::completeCreation() {
    PosPage8Form::completeCreation();
    bindOkKey(*this);
}

void PosPage8::neuLesenButton() {
    const std::string text = core::resString(1611, "Standard neu einlesen");
    if (!core::yesNoBox(shared_from_this(), text, text + "?")) return;
    auto* pos = dynamic_cast<data::BufferServer*>(server());
    if (!pos) return;
    Value schutzA, bemerk;
    // Without a standard entry the method ends here and both existing texts stay.
    if (!data::standardProtection(textField(*pos, "FIRMKAT"), textField(*pos, "SPR"), schutzA,
                                  bemerk))
        return;
    auto trimmed = [](const Value& v) {
        return Value(core::allTrim(v.isString() ? v.asString() : std::string()));
    };
    // The controls are bound to the plan's fields: the texts go into its record buffer.
    if (gui::Control* c = control(Symbol("SCHUTZA"))) c->setValue(trimmed(schutzA));
    if (gui::Control* c = control(Symbol("BEMERK"))) c->setValue(trimmed(bemerk));
    // The fields are put in addition to the controls, so the buffer gets the texts even when a
    // control is not found.
    pos->fieldPut(Value("SCHUTZA"), trimmed(schutzA));
    pos->fieldPut(Value("BEMERK"), trimmed(bemerk));
}

}  // namespace kb::plan
