#pragma once
// ABOUTBOX, the modal about box: the program's name, version and icon (set by the subclass the
// main window opens), a notice line ending with the build year, the user line ("Aktueller
// Benutzer:" and the login name), the platform's version text (Qt and the build), OK,
// "Credits..." (enabled once CREDITS is given a text; shows it read-only in the text viewer)
// and "System Info" (ends the box, then INFOWIN opens on the box's owner).
//
// The platform version is 28 or more here, so the contact line gives way to two links of half
// its width each, one to the web address and one to a new mail; both addresses are build
// settings (KB_ABOUT_WEB_ADDRESS, KB_ABOUT_MAIL_ADDRESS), an empty one hides its link. A link
// opens through xdg-open, with the address as one argument.

#include <functional>
#include <optional>
#include <string>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

// The link controls' places for the contact line's rectangle (origin its lower-left corner):
// each the line's height and half its width (the fraction dropped), the second half the width
// further right.
struct AboutLinkPlaces {
    gui::BoundingBox web, mail;
};
AboutLinkPlaces aboutLinkPlaces(const gui::BoundingBox& line);

// The two addresses: the build settings, unless a test put others in place (an empty
// optional puts the build settings back).
struct AboutLinkAddresses {
    std::string web, mail;
};
AboutLinkAddresses aboutLinkAddresses();
void setAboutLinkAddresses(std::optional<AboutLinkAddresses> addresses);

// What opens a link (the address, "mailto:..." for the mail); by default xdg-open. Tests
// replace it; an empty function puts the default back. Answers the previous one.
using LinkOpener = std::function<void(const std::string& address)>;
LinkOpener setLinkOpener(LinkOpener opener);

// _ABOUTBOX: the form (template _ABOUTBOX, modal).
class AboutBoxForm : public GeneralDialogWindow {
    KB_OBJECT(AboutBoxForm)
  public:
    explicit AboutBoxForm(gui::Window* owner);
    gui::Control* appNameControl() const { return control(100); }
    gui::Control* releaseControl() const { return control(101); }
    gui::Control* noticeControl() const { return control(103); }
    gui::Control* iconControl() const { return control(104); }
    gui::Control* internetControl() const { return control(105); }
    gui::Control* userControl() const { return control(106); }
    gui::Control* platformControl() const { return control(109); }
    gui::Control* okControl() const { return control(110); }
    gui::Control* creditsControl() const { return control(111); }
    gui::Control* infoControl() const { return control(112); }

  protected:
    void postInit() override;
};

class AboutBox : public AboutBoxForm {
    KB_OBJECT(AboutBox)
  public:
    explicit AboutBox(gui::Window* owner);
    explicit AboutBox(core::Args args);

    const std::string& credits() const { return cCredits; }
    // A string is stored and enables "Credits..."; anything else is ignored.
    core::Value setCredits(const core::Value& text);
    void okButton() { endDialog(1); }
    void creditsButton();
    void infoButton();
    // The link controls (null when hidden), and the addresses they open.
    gui::Control* webLink() const { return web_; }
    gui::Control* mailLink() const { return mail_; }

  protected:
    void completeCreation() override;

  private:
    gui::Control* addLink(int id, const char* name, const gui::BoundingBox& place,
                          const std::string& text, const std::string& address);
    std::string cCredits;
    gui::Control* web_ = nullptr;
    gui::Control* mail_ = nullptr;
};

// The user line: "Aktueller Benutzer:" and the name, without a blank after the colon.
std::string aboutUserLine(const std::string& user);
// The notice line, ending with the year.
std::string aboutNoticeLine(const std::string& year);
// The platform's version text: the toolkit's version and the build.
std::string aboutPlatformText();

// The main window's entry point: the box over the owner, shown; answers its result.
int showAboutBox(gui::Window* owner);

}  // namespace kb::ui
