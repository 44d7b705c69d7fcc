/*
 * Fills the general about box with this program's name, version line and icon as soon as the base
 * class has created its controls.
 */
#include "shell/HelpAbout.h"

#include <QIcon>
#include <QLabel>

#include "platform/core/StringTable.h"
#include "shell/AppShellWindow.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::shell {

KB_DEFINE_CLASS(HelpAbout, ui::AboutBox)

HelpAbout::HelpAbout(gui::Window* owner) : ui::AboutBox(owner) {}

HelpAbout::HelpAbout(core::Args args) : HelpAbout(ui::windowArg(core::argAt(args, 0))) {}

std::string HelpAbout::releaseLine() {
    const std::string date = kAboutBuildDate;
    // The date is cut at fixed positions: "20120222" gives "22" from position 6, "02" from 4 and
    // "2012" from 0, so the line ends in "22.02.2012". A date shorter than six characters would
    // make substr throw.
    return core::resString(2420, "Version") + " " + kAboutVersion + " " +
           core::resString(2421, "vom") + " " + date.substr(6, 2) + "." + date.substr(4, 2) + "." +
           date.substr(0, 4);
}

void HelpAbout::completeCreation() {
    ui::AboutBox::completeCreation();
    if (gui::Control* c = releaseControl()) c->setCaption(releaseLine());
    center();
    if (gui::Control* c = appNameControl()) c->setCaption(kAppName);
    if (gui::Control* c = iconControl(); c && c->widget())
        if (auto* label = qobject_cast<QLabel*>(c->widget()))
            label->setPixmap(appIcon().pixmap(48, 48));
    enableBalloons();
}

void registerHelpAboutClasses() {
    gui::registerWindowClass<HelpAbout>();
}

}  // namespace kb::shell
