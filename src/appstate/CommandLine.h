#pragma once
// The program's command-line switches. Each argument (argv[1..]) is taken whole, so a folder
// may contain blanks; a switch is recognised by its first two characters in upper case:
//   "/D<folder>"  the data folder for this run (the first one counts; not stored)
//   "/N<text>"    the text for the main window's caption, every "_" shown as a blank
//   "/H", "/?"    shows the list of switches; the start then goes on

#include <optional>
#include <string>
#include <vector>

namespace kb::appstate {

struct CommandLineSwitches {
    std::optional<std::string> dataPath;  // the text after "/D", as given
    std::optional<std::string> caption;   // the text after "/N" with "_" turned into blanks
    bool help = false;
};

CommandLineSwitches parseCommandLine(const std::vector<std::string>& arguments);

// The text of the switch list's box: strings 1104, 1092 and 1177, each pair joined by CR.
std::string switchListText();
// Shows the switch list in an information box captioned with string 1181 "Parameter".
void showSwitchList();

}  // namespace kb::appstate
