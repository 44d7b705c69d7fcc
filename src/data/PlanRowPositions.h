#pragma once
// Positions of plan rows (POSARB, POSALLG, POSSUB: POSNR within the plan BAUSTNR, kept a
// gap-free sequence) and of the work-section catalogue (ARBAB: POSNR within FIRMKAT, main
// sections at multiples of 100, a row placed on an occupied position pushes the occupant on).
//
// The renumbering works on a second instance of the same table class, opened for the
// operation through the factory the class passes (shared, read-write); the server that is
// committed keeps its position and its buffer. The inherited commit and delete are those of
// the record buffer (BufferServer). A row whose lock another server holds keeps its position
// (a debug line names it); the positions may then hold a duplicate until the next renumbering.

#include <functional>
#include <memory>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;

using ServerFactory = std::function<std::shared_ptr<BufferServer>()>;

// The commit of a plan row. lRenumber: not a logical counts as TRUE. True when the inherited
// commit succeeded and the server has a controlling order; the rows of the plan are renumbered
// when the row's POSNR was changed, no new row was pending and lRenumber is TRUE.
bool planRowCommit(BufferServer& server, const core::Value& lRenumber, const ServerFactory& second);
// The delete of a plan row: true when the inherited delete succeeded and the server has a
// controlling order; the rows behind its stored position close the gap. Dropping a new row
// that was never written moves nobody.
bool planRowDelete(BufferServer& server, const ServerFactory& second);
// The commit of a work section of the catalogue: pushes the rows of the same kind that occupy
// the new position, then answers the inherited commit.
bool arbAbCommit(BufferServer& server, const ServerFactory& second);

}  // namespace kb::data
