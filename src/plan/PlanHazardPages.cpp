/*
 * Registers the window classes PosPage5 to PosPage9, one call for each; registerPlanClasses runs
 * this as its last step.
 */
#include "plan/PlanRegistration.h"
#include "plan/PosPage5.h"
#include "plan/PosPage6.h"
#include "plan/PosPage7.h"
#include "plan/PosPage8.h"
#include "plan/PosPage9.h"

namespace kb::plan {

void registerPlanHazardPages() {
    gui::registerWindowClass<PosPage5>();
    gui::registerWindowClass<PosPage6>();
    gui::registerWindowClass<PosPage7>();
    gui::registerWindowClass<PosPage8>();
    gui::registerWindowClass<PosPage9>();
}

}  // namespace kb::plan
