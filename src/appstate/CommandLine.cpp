/*
 * Turns the argument list into optional switches and builds the text that lists them. Parsing
 * keeps no state and shows nothing, so each start-up step can parse the same arguments again and
 * take just the switch it needs.
 */
#include "appstate/CommandLine.h"

#include <algorithm>

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/core/Symbol.h"

namespace kb::appstate {

CommandLineSwitches parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineSwitches s;
    for (const auto& argument : arguments) {
        const std::string head = core::asciiUpper(argument.substr(0, 2));
        // A bare "/D" also counts: it sets an empty folder text, and a later "/D" is then ignored.
        if (head == "/D" && !s.dataPath) {
            s.dataPath = argument.substr(2);
        } else if (head == "/N" && !s.caption) {
            std::string caption = argument.substr(2);
            std::replace(caption.begin(), caption.end(), '_', ' ');
            s.caption = caption;
        } else if (head == "/H" || head == "/?") {
            s.help = true;
        }
    }
    return s;
}

std::string switchListText() {
    return core::resString(1104, "Die folgenden Parameter sind verfügbar:") + "\r" +
           core::resString(1092, "/Ddirectory\t\tVerzeichnis für Archive") + "\r" +
           core::resString(1177, "/Ntest\tText für die Überschrift");
}

void showSwitchList() {
    core::msgBox(core::Value(), core::resString(1181, "Parameter"), switchListText());
}

}  // namespace kb::appstate
