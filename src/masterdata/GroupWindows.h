#pragma once
// What the edit windows of the work-section groups and the person groups share: the member
// list GRID rebuilt from the buffered INHALT (FILLDATA), and the member choice (MODIFYBUTTON),
// a list-view choice with check boxes whose ticked rows, in list order, become the buffered
// INHALT. The members and the offer come from the data layer (data/GroupMembers.h).

#include <functional>
#include <string>
#include <vector>

#include "catalogues/EntityEdit.h"
#include "data/GroupMembers.h"

namespace kb::browse {
class LvChoiceDialog;
}

namespace kb::masterdata {

// One column of the member choice.
struct GroupChoiceColumn {
    const char* key;
    catalogues::ResText caption;
    int width;
    bool right = false;
};

// One kind of group: the member list's column, the members of an INHALT, the choice's caption
// and columns (the first column's key carries the member's number) and the rows it offers for
// the window's current category or firm and the buffered INHALT.
struct GroupKind {
    const char* listKey;
    catalogues::ResText listCaption;
    std::function<std::vector<data::GroupMember>(const std::string& inhalt)> members;
    catalogues::ResText choiceCaption;
    std::vector<GroupChoiceColumn> choiceColumns;
    std::function<std::vector<data::GroupOffer>(catalogues::EntityEdit&, const std::string& inhalt)>
        offer;
};

// The two kinds: work sections (ARBABGR) and persons (PERSONGR).
const GroupKind& arbAbGrKind();
const GroupKind& personGrKind();

// The names as the window's set-up wants them: the three names select their text on focus,
// GRID gets its one column and the members.
void setUpGroupControls(catalogues::EntityEdit& w, const GroupKind& kind);
// FILLDATA: GRID emptied and filled with the members of the buffered INHALT.
void fillGroupList(catalogues::EntityEdit& w, const GroupKind& kind);
// The member choice with check boxes over the offered rows (the first column's key carries the
// member's number as its value and, unless it is the only column, the position as its text),
// the rows of INHALT ticked; not yet shown.
std::shared_ptr<browse::LvChoiceDialog> memberChoice(gui::Window* owner, const GroupKind& kind,
                                                     const std::vector<data::GroupOffer>& offer);
// MODIFYBUTTON: the choice; OK puts the ticked members into the buffered INHALT and fills
// GRID again, anything else changes nothing. True when the members were chosen.
bool chooseGroupMembers(catalogues::EntityEdit& w, const GroupKind& kind);

// A group's edit and new-record window: the family's window with FILLDATA and MODIFYBUTTON of
// its kind (and further methods given as the last argument).
#define KB_GROUP_WINDOW(Cls, Base, memberFn, kindFn, ...)                                     \
    class Cls : public Base {                                                                 \
        KB_OBJECT(Cls)                                                                        \
      public:                                                                                 \
        explicit Cls(::kb::core::Args args) : Base(args, memberFn()) {}                       \
        void fillData() { ::kb::masterdata::fillGroupList(*this, kindFn()); }                 \
        bool modifyButton() { return ::kb::masterdata::chooseGroupMembers(*this, kindFn()); } \
        __VA_ARGS__                                                                           \
    };

}  // namespace kb::masterdata
