#pragma once
// HELPABOUT, the program's about box: the general about box with the program's name, its
// version line ("Version 2.01j vom 22.02.2012") and the program icon, centred, tool tips on.
// Made with the owner (also by name); the caller shows it.

#include <string>

#include "ui/dialogs/AboutBox.h"

namespace kb::shell {

// The version and build date the about box names (year, month, day).
inline constexpr const char* kAboutVersion = "2.01j";
inline constexpr const char* kAboutBuildDate = "20120222";

class HelpAbout : public ui::AboutBox {
    KB_OBJECT(HelpAbout)
  public:
    explicit HelpAbout(gui::Window* owner);
    explicit HelpAbout(core::Args args);

    // "Version", the version, "vom" and the build date as DD.MM.YYYY.
    static std::string releaseLine();

  protected:
    void completeCreation() override;
};

void registerHelpAboutClasses();

}  // namespace kb::shell
