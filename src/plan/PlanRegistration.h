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
// Registers the work-sections page of the two-page layout and the general-hazards,
// protective-equipment and substances pages (POSPAGE5, POSPAGE6, POSPAGE7, POSPAGE8,
// POSPAGE9);
// registerPlanClasses calls it.
void registerPlanHazardPages();

}  // namespace kb::plan
