#pragma once
// What the work-section editor takes from the hazard catalogue: the hazards offered to a work
// section of one firm category, and the text of a page's field after a hazard's text went in.
// Nothing here shows a window; the server is the caller's.

#include <string>
#include <vector>

#include "data/PlanSectionFill.h"

namespace kb::data {

class BufferServer;

// The hazards of the category (the code as the edit window holds it, padded to the width of
// GEFAHR's FIRMKAT and matched exactly; an empty one has none) followed by the general hazards
// (empty FIRMKAT), each once, in the language columns of lang, sorted stably by the short text.
// The server's order becomes "FirmKat".
std::vector<HazardEntry> workSectionHazards(BufferServer& gefahr, const std::string& firmKat,
                                            const std::string& lang);

// A field's text with a catalogue text added: in front the added text, CR LF, the old text;
// else the old text, CR LF, the added one. Nothing is trimmed, so an empty field gains a line
// break at the side away from the added text.
std::string insertHazardText(const std::string& old, const std::string& added, bool front);

}  // namespace kb::data
