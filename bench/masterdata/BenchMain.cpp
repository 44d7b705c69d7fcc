// The one entry point of the master-data benchmarks: the member choice builds its dialog, so
// the program runs a (offscreen) application with the window classes registered.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "platform/gui/GuiRegistration.h"
#include "resources/Resources.h"
#include "ui/controls/ControlsRegistration.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kb::resources::registerDialogTemplates();
    kb::gui::registerGuiClasses();
    kb::ui::registerControlClasses();
    kb::browse::registerBrowseClasses();
    kb::data::registerDataClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
