#include "platform/gui/ModalHook.h"

#include <QDialog>
#include <QMessageBox>

namespace kb::gui {

namespace {
ModalHook& hook() {
    static ModalHook h;
    return h;
}
int& depth() {
    static int d = 0;
    return d;
}
}  // namespace

ModalHook setModalHook(ModalHook h) {
    ModalHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

int runModal(QDialog& dialog, core::Object* window, std::string_view kind) {
    ModalRequest request{
        &dialog, window, std::string(kind), dialog.windowTitle().toStdString(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) request.text = box->text().toStdString();
    struct Depth {
        Depth() { ++depth(); }
        ~Depth() { --depth(); }
    } guard;
    if (hook()) {
        ModalHook h = hook();  // a hook may replace itself while it runs
        return h(request);
    }
    return dialog.exec();
}

int modalDepth() {
    return depth();
}

}  // namespace kb::gui
