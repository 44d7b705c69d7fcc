#include "shell/ShellRegistration.h"

#include "shell/Dialog.h"
#include "shell/IEDialog.h"
#include "shell/ImpExp.h"
#include "shell/Menu.h"

namespace kb::shell {

void registerShellClasses() {
    registerMenuClasses();
    core::registerClass<ImpExp>();
    registerDialogClasses();
    registerIEDialogClasses();
}

}  // namespace kb::shell
