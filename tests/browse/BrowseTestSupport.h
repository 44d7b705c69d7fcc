#pragma once
// What the list window tests share: the classes registered once, and the pending events run.
#include <QApplication>

#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "platform/grid/GridRegistration.h"
#include "resources/Resources.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::browse::test {

// The templates, controls, grid, list and table classes, for creation by name.
inline void registerListClasses() {
    resources::registerDialogTemplates();
    ui::registerControlClasses();
    grid::registerGridClasses();
    registerBrowseClasses();
    data::registerDataClasses();
}

// Lets the posted events (delayed focus, queued grid reads) run.
inline void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace kb::browse::test
