#pragma once

namespace kb::plan {

// Registers the plan editor's windows (POSBROWSER, POSEDIT, POSADD, POSDUPLICATE) for creation
// by name.
void registerPlanClasses();
// Registers the plan window's pages that this library has (POSPAGE2, POSPAGE3, POSPAGE4);
// registerPlanClasses calls it.
void registerPlanPages();
// Registers the plan-row dialogs, their hazard choice and the combined work-sections page
// (ARBABLVCHOICEDIALOG, POSARBDIALOG, POSALLGDIALOG, POSGEFSTDIALOG, POSPAGE5N);
// registerPlanClasses calls it.
void registerPlanRowClasses();

}  // namespace kb::plan
