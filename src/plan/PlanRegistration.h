#pragma once

namespace kb::plan {

// Registers the plan editor's windows (POSBROWSER, POSEDIT, POSADD, POSDUPLICATE) for creation
// by name.
void registerPlanClasses();

}  // namespace kb::plan
