#pragma once
// What the plan's hazard and substance pages read from the catalogues and write into a plan's
// rows: the catalogue rows a plan is offered (an empty category is everyone's, else one of
// the plan's four), the substances of the plan's categories and of its contractor, the reload
// of the standard general hazards and the insert of substances after a position. A change of
// several rows locks them all first: when one lock is refused nothing changes. Nothing here
// shows a window; the servers are the caller's.

#include <cstdint>
#include <string>
#include <vector>

namespace kb::data {

class BufferServer;
class Pos;

struct CatalogueEntry {
    std::string text;
    uint32_t recNo = 0;
};

// Whether a catalogue row of category kat is offered to the plan.
bool offeredToPlan(Pos& plan, const std::string& kat);
// The rows of the catalogue, walked from the top in its current order, that are offered to the
// plan: the text of column textColumn as stored, with the record number; unsorted.
std::vector<CatalogueEntry> catalogueOffer(BufferServer& catalogue, Pos& plan,
                                           const std::string& textColumn);
// The substances of GEFSTOFF offered to the plan: the whole catalogue by "FirmKat", then the
// contractor's by "FirmenNr", each under the category test and each substance once; the text
// "Beschr" + spr, sorted ascending (equal texts keep the order found).
std::vector<CatalogueEntry> substanceOffer(BufferServer& gefStoff, Pos& plan,
                                           const std::string& spr);
// Sorts entries ascending by text; equal texts keep their order.
void sortEntries(std::vector<CatalogueEntry>& entries);

// Replaces the plan's POSALLG rows (on rows, a second server of the table) by the standard
// hazards of category kat in language spr. False, with nothing changed, when one of the plan's
// rows cannot be locked.
bool reloadStandardHazards(BufferServer& rows, const std::string& kat, const std::string& spr,
                           double baustNr);

// Inserts the substances (GEFSTOFF record numbers) after position p of the plan: they are
// appended on rows at p+1 ... p+n with GEFSTOFFNR and the texts "Beschr"/"Verwend" + spr, and
// the plan's rows behind p (found and locked on others, a second POSGEFST server) move n places
// on. False, with nothing changed, when one of those rows cannot be locked.
bool insertSubstances(BufferServer& rows, BufferServer& others, BufferServer& gefStoff,
                      double baustNr, double p, const std::vector<uint32_t>& substances,
                      const std::string& spr);

// The work sections of ARBAB offered to the plan: the trimmed name "ArbAb" + spr and the first
// line of the trimmed "Beschr" + spr (rows with both empty are left out), sorted by the
// catalogue's POSNR (equal positions keep the order of the "ArbAb" index).
struct WorkSectionEntry {
    uint32_t recNo = 0;
    double posNr = 0;
    std::string name;
    std::string description;
};
std::vector<WorkSectionEntry> workSectionOffer(BufferServer& arbAb, Pos& plan,
                                               const std::string& spr);
// Copies the catalogue work section into the row as stored: ARBAB, ARBABNR, BESCHR,
// MASCHINEN, with machines MASCHINENM (the catalogue's machine numbers), BEMERK, GEFAHR,
// GEFDRITTE, SCHUTZM.
void fillWorkSectionRow(BufferServer& rows, BufferServer& arbAb, const std::string& spr,
                        bool machines);

}  // namespace kb::data
