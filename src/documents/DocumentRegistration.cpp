/*
 * Makes the document classes available by name, in the class registry for objects and windows and
 * in the control factory for the list view. It has to run before anything asks for one of these
 * names.
 */
#include "documents/DocumentRegistration.h"

#include "documents/ClsAddDokumente.h"
#include "documents/ClsArtLink.h"
#include "documents/DokumentEdit.h"
#include "documents/DokumenteLV.h"
#include "documents/PlanDocumentDialogs.h"
#include "platform/gui/Control.h"
#include "ui/controls/SpecialControl.h"

namespace kb::documents {

namespace {

// A window made by name is created at once, as every window the registry hands out.
template <class W>
void registerWindow() {
    // The shared pointer exists before create runs, because code run during creation may call
    // shared_from_this, which needs an owner.
    core::ClassRegistry::instance().add(W::staticClassInfo().name,
                                        [](core::Args args) -> core::ObjectPtr {
                                            auto w = std::make_shared<W>(args);
                                            w->create();
                                            return w;
                                        });
}

}  // namespace

void registerDocumentClasses() {
    core::registerClass<ClsArtLink>();
    // Added by hand because its constructor takes the argument list; it is no window, so there is
    // no create call as in registerWindow.
    core::ClassRegistry::instance().add(
        ClsAddDokumente::staticClassInfo().name,
        [](core::Args args) -> core::ObjectPtr { return std::make_shared<ClsAddDokumente>(args); });
    registerWindow<DokumentEdit>();
    registerWindow<DokumentAdd>();
    registerWindow<DokumentDuplicate>();
    registerWindow<DokumentBrowser>();
    registerWindow<DokumenteListeDialog>();
    registerWindow<DokumenteOrdnenDialog>();
    // Controls have their own factory, since they are built from an owner window and a template
    // item instead of an argument list.
    gui::ControlFactory::instance().add(
        DokumenteLV::staticClassInfo().name,
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<DokumenteLV>(&owner, item.id);
        });
}

}  // namespace kb::documents
