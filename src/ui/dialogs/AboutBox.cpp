/*
 * Fills and runs a modal about box. The form sets its fixed captions in postInit();
 * completeCreation() then adds the texts that depend on the user and the build, and swaps the
 * contact line for link labels. Two function-local statics hold the replaceable link opener and
 * link addresses: the addresses are read while the box is being created, the opener at each click.
 * The text given through setCredits() is what creditsButton() later shows.
 */
#include "ui/dialogs/AboutBox.h"

#include <QLabel>
#include <QPixmap>
#include <QString>

#include "appstate/RuntimeLibraries.h"
#include "files/VersionInfo.h"
#include "platform/core/Date.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/InfoWin.h"
#include "ui/dialogs/TextEditDialog.h"

#ifndef KB_ABOUT_WEB_ADDRESS
#define KB_ABOUT_WEB_ADDRESS ""
#endif
#ifndef KB_ABOUT_MAIL_ADDRESS
#define KB_ABOUT_MAIL_ADDRESS ""
#endif

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(AboutBoxForm, "_ABOUTBOX", GeneralDialogWindow)
KB_DEFINE_CLASS(AboutBox, AboutBoxForm,
                KB_METHOD_FN(AboutBox, "SHOW",
                             [](AboutBox& d, core::Args args) { return showByName(d, args); }),
                KB_METHOD_FN(AboutBox, "CREDITS",
                             [](AboutBox& d, core::Args args) -> Value {
                                 if (!args.empty()) return d.setCredits(args[0]);
                                 return Value(d.credits());
                             }),
                KB_METHOD(AboutBox, okButton), KB_METHOD(AboutBox, creditsButton),
                KB_METHOD(AboutBox, infoButton))

namespace {
// Returned by reference, so setLinkOpener() replaces the very object that openLink() tests.
LinkOpener& linkOpener() {
    static LinkOpener opener;
    return opener;
}

void openLink(const std::string& address) {
    if (linkOpener()) {
        linkOpener()(address);
        return;
    }
    // Started and left to run: the process is reaped when it ends.
    os::Process p;
    p.start("xdg-open", {address}, os::desktopToolFolder());
}

// The year of this file's build ("Dec 27 2026": the last four characters).
std::string buildYear() {
    const std::string date = __DATE__;
    return date.substr(date.size() - 4);
}

// The build date in the program's date format.
std::string buildDate() {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = __DATE__;
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (date.compare(0, 3, kMonths[i]) == 0) month = i + 1;
    // __DATE__ pads a one-digit day with a blank: for "Dec  7 2026" substr(4, 2) gives " 7", and
    // stoi skips the blank. "Dec 27 2026" becomes year 2026, month 12, day 27.
    return core::Date::fromYmd(std::stoi(buildYear()), month, std::stoi(date.substr(4, 2)))
        .toText();
}
}  // namespace

namespace {
std::optional<AboutLinkAddresses>& linkAddresses() {
    static std::optional<AboutLinkAddresses> addresses;
    return addresses;
}
}  // namespace

AboutLinkAddresses aboutLinkAddresses() {
    // An optional that holds two empty strings still counts as set and wins over the build
    // settings, which hides both links; only an empty optional falls back to them.
    return linkAddresses().value_or(
        AboutLinkAddresses{KB_ABOUT_WEB_ADDRESS, KB_ABOUT_MAIL_ADDRESS});
}

void setAboutLinkAddresses(std::optional<AboutLinkAddresses> addresses) {
    linkAddresses() = std::move(addresses);
}

LinkOpener setLinkOpener(LinkOpener opener) {
    // Moving leaves the static function in an unspecified state, so the new opener must be
    // assigned before anything can test it.
    LinkOpener previous = std::move(linkOpener());
    linkOpener() = std::move(opener);
    return previous;
}

AboutLinkPlaces aboutLinkPlaces(const gui::BoundingBox& line) {
    // Integer division: a line at x 10 with width 301 gives half 150, so the web link starts at 10
    // and the mail link at 160, and the last unit of the width stays uncovered.
    const int half = line.extent.width / 2;
    AboutLinkPlaces p;
    p.web = {line.origin, {half, line.extent.height}};
    p.mail = {{line.origin.x + half, line.origin.y}, {half, line.extent.height}};
    return p;
}

std::string aboutUserLine(const std::string& user) {
    return core::resString(5033, "Aktueller Benutzer") + ":" + user;
}

std::string aboutNoticeLine(const std::string& year) {
    return core::parmSubst(core::resString(2343, "Alle Rechte vorbehalten. Copyright © 2004-%1"),
                           year);
}

std::string aboutPlatformText() {
    const files::QVersionInfo own;
    return core::parmSubst(core::resString(2344, "Qt %1, Build %2 vom %3"), std::string(qVersion()),
                           own.cVersion, buildDate()) +
           "\n" + core::resString(2345, "Qt: Copyright © The Qt Company Ltd.") + "\n" +
           core::resString(2346, "Qt steht unter der GNU LGPL Version 3.");
}

AboutBoxForm::AboutBoxForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_ABOUTBOX"), true) {}

void AboutBoxForm::postInit() {
    if (gui::Control* c = creditsControl()) c->setCaption(core::resString(2341, "Credits..."));
    if (gui::Control* c = infoControl()) c->setCaption(core::resString(2342, "System Info"));
    GeneralDialogWindow::postInit();
    setCaption(core::resString(5308, "Über diese Software...."));
    escKeyClose(Value(true));
}

AboutBox::AboutBox(gui::Window* owner) : AboutBoxForm(owner) {}

AboutBox::AboutBox(core::Args args) : AboutBox(windowArg(core::argAt(args, 0))) {}

// Disables the credits button whatever cCredits holds, so a text has to be set after creation for
// the button to be usable. Each control is tested for null, and a missing one is skipped.
void AboutBox::completeCreation() {
    AboutBoxForm::completeCreation();
    if (gui::Control* c = creditsControl()) c->disable();
    if (gui::Control* c = userControl()) c->setCaption(aboutUserLine(os::currentUser(false)));
    if (gui::Control* c = platformControl()) c->setCaption(aboutPlatformText());
    if (gui::Control* c = noticeControl()) c->setCaption(aboutNoticeLine(buildYear()));
    // The platform's icon: the toolkit's own logo.
    if (gui::Control* c = control(108); c && c->widget())
        if (auto* label = qobject_cast<QLabel*>(c->widget()))
            label->setPixmap(QPixmap(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    // The test is strict: version 25 keeps the contact line, 26 replaces it. The line is hidden
    // even when both addresses are empty, and it still supplies the rectangle that the links
    // divide between them.
    if (appstate::getRtVersion() > 25)
        if (gui::Control* line = internetControl()) {
            line->hide();
            const AboutLinkPlaces places = aboutLinkPlaces({line->origin(), line->size()});
            const AboutLinkAddresses a = aboutLinkAddresses();
            if (!a.web.empty()) web_ = addLink(113, "ABOUTWEB", places.web, a.web, a.web);
            if (!a.mail.empty())
                mail_ = addLink(114, "ABOUTMAIL", places.mail, a.mail, "mailto:" + a.mail);
        }
    centerDialog();
    enableBalloons();
}

// Creates one link label, hands it to the dialog with addControl() and only then places it. The
// label shows the text, while a click opens the address: for the mail link these differ by the
// "mailto:" prefix. The raw pointer returned does not keep the link alive, since the local shared
// pointer ends here.
gui::Control* AboutBox::addLink(int id, const char* name, const gui::BoundingBox& place,
                                const std::string& text, const std::string& address) {
    auto link = std::make_shared<gui::FixedText>(this, id);
    link->setStyle(gui::SS_CENTER);
    link->setHyperLabel({name, text, address, ""});
    addControl(link);
    link->setSize(place.extent);
    link->setOrigin(place.origin);
    if (QLabel* label = link->label()) {
        label->setTextFormat(Qt::RichText);
        label->setText("<a href=\"" + QString::fromStdString(address).toHtmlEscaped() + "\">" +
                       QString::fromStdString(text).toHtmlEscaped() + "</a>");
        // With external links on, Qt would open the address itself and not emit linkActivated, so
        // openLink() would be bypassed. The lambda copies the address because the parameter may
        // refer to a temporary, and it ignores the signal's own argument.
        label->setOpenExternalLinks(false);
        QObject::connect(label, &QLabel::linkActivated, label,
                         [address](const QString&) { openLink(address); });
    }
    link->show();
    return link.get();
}

// A non-string changes nothing and gets the stored text back as the answer. An empty string is
// stored like any other and also enables the button.
Value AboutBox::setCredits(const Value& text) {
    if (!text.isString()) return Value(cCredits);
    cCredits = text.asString();
    if (gui::Control* c = creditsControl()) c->enable();
    return text;
}

void AboutBox::creditsButton() {
    // Reached when the text set was empty, or when the method is called by name before a text was
    // given.
    if (cCredits.empty()) {
        core::msgBeep();
        return;
    }
    auto viewer = gui::makeWindow<TextEditDialog>(this, Value(cCredits), Value(true), Value(false));
    viewer->setReadOnly();
    viewer->show(gui::SHOW_CENTERED);
}

void AboutBox::infoButton() {
    // The owner is read before the box ends, so the step after endDialog() needs nothing from the
    // box. The result is 1, the same as for OK, so a caller cannot tell the two apart by it.
    gui::Window* keep = owner();
    endDialog(1);
    showInfoWin(keep);
}

int showAboutBox(gui::Window* owner) {
    // The local keeps the box in existence after show() returns, so that its result can still be
    // read.
    auto box = gui::makeWindow<AboutBox>(owner);
    box->show();
    return box->result();
}

}  // namespace kb::ui
