/*
 * Fills the control factory with one creator for each control class of the library, stored under
 * the name in the class's own class information. When a dialog template names such a class, the
 * factory runs the creator with the owner window and the template item. Two helper classes that
 * are not made from template items go to the core class registry instead.
 */
#include "ui/controls/ControlsRegistration.h"

#include "ui/controls/BitmapControl.h"
#include "ui/controls/CalendarControl.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhDateTimePicker.h"
#include "ui/controls/EnhancedCB.h"
#include "ui/controls/EnhancedCombo.h"
#include "ui/controls/EnhancedLB.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/controls/EnhancedPB.h"
#include "ui/controls/EnhancedRB.h"
#include "ui/controls/EnhancedSLE.h"
#include "ui/controls/EnhancedTreeView.h"
#include "ui/controls/LookupControl.h"

namespace kb::ui {

namespace {
// The creator captures nothing: C is fixed when the template is instantiated, so each class gets
// its own function.
template <class C>
void add() {
    gui::ControlFactory::instance().add(
        C::staticClassInfo().name,
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            auto c = makeControl<C>(&owner, item.id);
            // A button's label comes from its template line: name and caption together, so
            // that the standard buttons see the caption the form gives them.
            if constexpr (std::is_base_of_v<gui::PushButton, C>)
                c->setHyperLabel(gui::HyperLabel{item.name, item.text, "", ""});
            return c;
        });
}
}  // namespace

void registerControlClasses() {
    add<EnhancedSLE>();
    add<EnhancedPB>();
    add<OkButton>();
    add<CancelButton>();
    add<EnhancedCB>();
    add<EnhancedRB>();
    add<EnhancedCombo>();
    add<EnhancedLB>();
    add<EnhancedMLE>();
    add<OemMle>();
    add<EnhancedRtf>();
    add<DynamicTabControl>();
    add<CalendarControl>();
    add<EnhDateTimePicker>();
    add<EnhTimePicker>();
    add<EnhancedTreeView>();
    add<BitmapControl>();
    add<EnhListView>();
    add<LookupSLE>();
    add<DateSLE>();
    add<SelectFileSLE>();
    add<SelectPathSLE>();
    add<DbLookupSLE>();
    // These two are registered with the core by type alone, without a creator that takes an owner
    // and an id.
    core::registerClass<EnhListViewItem>();
    core::registerClass<LookupSLEBlock>();
}

}  // namespace kb::ui
