#pragma once
// The machines of a work section on its language pages. With document management on and an
// empty German machine text, page 1 shows the machine list (the numbers in MASCHINEN, read
// from MASCHGER) in the place of the text, and its "..." button chooses the machines of the
// section's category and the general ones; otherwise page 1 shows the free text at full width
// without the button. Pages 2 and 3 disable an empty machine text while document management
// is on, so that an empty machine text can only become a list.

#include <memory>
#include <string>

namespace kb::gui {
class Window;
}
namespace kb::browse {
class LvChoiceDialog;
}

namespace kb::catalogues {

class EntityPage;

// The machine steps of a page's set-up, after its controls are bound.
void setUpArbAbMachines(EntityPage& page);
// FILLMASCHINEN of page 1: the list view shows the machines of the record's MASCHINEN.
void fillArbAbMaschinen(EntityPage& page);
// The machine choice of a section of that category ("Maschinen und Geräte wählen", check boxes):
// the machines of the category and the general ones in number order, those of the list ticked;
// built and filled, not yet shown. Null when MASCHGER does not open.
std::shared_ptr<browse::LvChoiceDialog> arbAbMachineChoice(gui::Window& owner,
                                                           const std::string& category,
                                                           const std::string& list);
// SEARCHMASCHINEN of page 1: the machine choice; confirmed, the ticked numbers go into the
// record buffer's MASCHINEN and the list is filled again. True when a choice was confirmed.
bool searchArbAbMaschinen(EntityPage& page);

}  // namespace kb::catalogues
