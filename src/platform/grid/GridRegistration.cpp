/*
 * Makes the control factory build a GridControl, with the item's id, for each template item of
 * class BBROWSER.
 */
#include "platform/grid/GridRegistration.h"

#include "platform/grid/GridControl.h"

namespace kb::grid {

void registerGridClasses() {
    gui::ControlFactory::instance().add(
        "BBROWSER",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return std::make_shared<GridControl>(&owner, item.id);
        });
}

}  // namespace kb::grid
