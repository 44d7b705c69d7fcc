/*
 * Makes the shell layer's classes creatable by name by running the registration of each group in
 * turn.
 */
#include "shell/ShellRegistration.h"

#include "shell/Dialog.h"
#include "shell/HelpAbout.h"
#include "shell/IEDialog.h"
#include "shell/ImpExp.h"
#include "shell/Menu.h"

namespace kb::shell {

void registerShellClasses() {
    registerMenuClasses();
    core::registerClass<ImpExp>();
    registerDialogClasses();
    registerIEDialogClasses();
    registerHelpAboutClasses();
}

}  // namespace kb::shell
