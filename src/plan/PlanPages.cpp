/*
 * Registers PosPage2 to PosPage4 as window classes, one call for each page.
 */
#include "plan/PlanRegistration.h"
#include "plan/PosPage2.h"
#include "plan/PosPage3.h"
#include "plan/PosPage4.h"

namespace kb::plan {

void registerPlanPages() {
    gui::registerWindowClass<PosPage2>();
    gui::registerWindowClass<PosPage3>();
    gui::registerWindowClass<PosPage4>();
}

}  // namespace kb::plan
