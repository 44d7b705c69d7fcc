#pragma once
// The members of the entity editor family in this library: their descriptions (what the
// bases are filled with) and the registration of their classes by name.

#include "catalogues/EntityMember.h"

namespace kb::catalogues {

class EntityEdit;

// ALLGEFBROWSER, ALLGEFEDIT, ALLGEFADD, ALLGEFDUPLICATE, ALLGEFPAGE1 to ALLGEFPAGE3,
// ALLGEFDOKUMENTE and the forms _ALLGEFEDIT, _ALLGEFPAGE1 to _ALLGEFPAGE3, _ALLGEFDOKUMENTE.
const EntityMember& allGefMember();
// ARBABBROWSER, ARBABEDIT, ARBABADD, ARBABDUPLICATE, ARBABPAGE1 to ARBABPAGE3, ARBABDOKUMENTE.
const EntityMember& arbAbMember();
// ARTTAETBROWSER, ARTTAETEDIT, ARTTAETADD, ARTTAETDUPLICATE (each with SELECTFUNKTION).
const EntityMember& artTaetMember();
// FIRMKATBROWSER, FIRMKATEDIT, FIRMKATADD, FIRMKATDUPLICATE.
const EntityMember& firmKatMember();
// GEFAHRBROWSER, GEFAHREDIT, GEFAHRADD, GEFAHRDUPLICATE, GEFAHRPAGE1 to GEFAHRPAGE3.
const EntityMember& gefahrMember();
// GEFSTOFFBROWSER, GEFSTOFFEDIT, GEFSTOFFADD, GEFSTOFFDUPLICATE, GEFSTOFFPAGE1, GEFSTOFFDOKUMENTE.
const EntityMember& gefStoffMember();
// INFORMBROWSER, INFORMEDIT, INFORMADD, INFORMDUPLICATE, INFORMPAGE1 to INFORMPAGE3.
const EntityMember& informMember();
// LAERMESSBROWSER, LAERMESSEDIT, LAERMESSADD, LAERMESSDUPLICATE (each with FIRMASELECT and
// ARTTAETSELECT), LAERMESSPAGE1 (ARTTAETBUTTON, ARTTAETSELECT), LAERMESSDOKUMENTE.
const EntityMember& laerMessMember();
// MASCHGERBROWSER, MASCHGEREDIT, MASCHGERADD, MASCHGERDUPLICATE, MASCHGERPAGE1, MASCHGERDOKUMENTE.
const EntityMember& maschGerMember();
// SCHUTZABROWSER, SCHUTZAEDIT, SCHUTZAADD, SCHUTZADUPLICATE, SCHUTZAPAGE1 to SCHUTZAPAGE3,
// SCHUTZADOKUMENTE and their forms, as for the general hazards.
const EntityMember& schutzAMember();
// VERSCHBROWSER, VERSCHEDIT, VERSCHADD, VERSCHDUPLICATE.
const EntityMember& verschMember();

void registerAllGefWindows();
void registerArbAbWindows();
void registerArtTaetWindows();
void registerFirmKatWindows();
void registerGefahrWindows();
void registerGefStoffWindows();
void registerInformWindows();
void registerMaschGerWindows();
void registerLaerMessWindows();
void registerSchutzAWindows();
void registerVerschWindows();

// The rules of a typed key in a new record: an empty key refuses with 1109, one that the
// member's table holds in that order with 1202 (compared upper case and trimmed on both
// sides, so " AB" is taken when "AB" exists and "A" is not taken by "AB").
bool typedKeyRules(EntityEdit& w, const core::Symbol& key, const char* order);
// The key rules of a new firm category (empty key 1109, a key in use 1202: compared trimmed on
// both sides, so " AB" is taken when "AB" exists and "A" is not taken by "AB").
bool firmKatKeyRules(EntityEdit& w);
// The key rules of a new information text: type and point number given (1080), point number
// at most 99 (2750), a registered type (1203), the key not in use (1202).
bool informKeyRules(EntityEdit& w);
// The type rules of a new miscellaneous text: type given (1080) and registered (1203), the
// type compared right-trimmed.
bool verschTypeRules(EntityEdit& w);

// The choice of a kind of activity's description from the persons' functions (the first one
// preselected, "Funktion wählen"): from BESCHRD the function goes to BESCHRD and its Italian
// text to BESCHRI, from BESCHRI only the Italian text to BESCHRI. False when nothing was chosen.
bool artTaetSelectFunktion(EntityEdit& w, const core::Symbol& field);
// One row per firm category: a new row (also a copy, and a new row already stored and kept open)
// whose category, right-trimmed, another row has is refused with 1202 and the focus in the
// category; a stored row only when its category was changed.
bool schutzACategoryRule(EntityEdit& w);

// The position rule of a work section: in program type "S" a ticked row only on multiples of
// 100 (1191); outside it an unticked row not on them (1193 with the example n + 1); position 0
// refused (1080).
bool arbAbPositionRules(EntityEdit& w);
// A changed (or new) position already taken in the same category asks whether the following
// rows move on (1202, 1173): Yes goes on, No refuses.
bool arbAbTakenPosition(EntityEdit& w);

}  // namespace kb::catalogues
