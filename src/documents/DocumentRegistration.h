#pragma once

namespace kb::documents {

// Registers for creation by name: CLSARTLINK, CLSADDDOKUMENTE, the register windows
// DOKUMENTBROWSER, DOKUMENTEDIT, DOKUMENTADD, DOKUMENTDUPLICATE, the dialogs
// DOKUMENTELISTEDIALOG and DOKUMENTEORDNENDIALOG, and the control class DOKUMENTELV.
void registerDocumentClasses();

}  // namespace kb::documents
