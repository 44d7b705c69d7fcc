#include "data/PlanRowPositions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "platform/core/Services.h"
#include "platform/rdd/DbfTable.h"

namespace kb::data {

using core::Value;

namespace {

const Value kPosNr("POSNR");
const Value kBaustNr("BAUSTNR");
const Value kFirmKat("FIRMKAT");

bool hasOrder(BufferServer& s) {
    const Value n = s.orderInfo(6);
    return n.isNumber() && n.asNumber() != 0;
}

int64_t numberOf(const Value& v) {
    return v.isNumber() ? static_cast<int64_t>(std::llround(v.asNumber())) : 0;
}
int64_t field(BufferServer& s, const Value& name) {
    return numberOf(s.fieldGet(name));
}

// The key of a plan position in the plan-row order: plan and position as right-aligned text.
std::string planKey(int64_t plan, int64_t pos) {
    return keyText(static_cast<double>(plan), 10) + keyText(static_cast<double>(pos), 4);
}

struct Move {
    uint32_t record;
    int64_t position;  // the new one
};

// Writes the new position of each row through the second instance, each row locked on its
// own; a row whose lock is refused keeps its position. The rows are written with renumbering
// off, so that moving a row never starts another renumbering.
void writePositions(BufferServer& rows, std::vector<Move>& moves) {
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move& a, const Move& b) { return a.position < b.position; });
    // One flush to the disk for the whole run instead of one per row.
    rdd::SyncBatch batch;
    for (const Move& m : moves) {
        if (!rows.goTo(m.record) || rows.recNo() != m.record) continue;
        if (numberOf(rows.fieldGetOriginal(kPosNr)) == m.position) continue;
        if (!rows.lockCurrentRecord()) {
            core::services().debugOutput("renumbering: record " + std::to_string(m.record) +
                                         " of " + rows.fileName() +
                                         " is locked and keeps its position");
            continue;
        }
        rows.fieldPut(kPosNr, Value(m.position));
        if (!rows.commit(Value(false)))
            core::services().debugOutput("renumbering: record " + std::to_string(m.record) +
                                         " of " + rows.fileName() +
                                         " was not written and keeps its position");
        rows.unlock(m.record);
    }
}

std::shared_ptr<BufferServer> openSecond(const ServerFactory& factory, const char* order) {
    std::shared_ptr<BufferServer> other = factory ? factory() : nullptr;
    if (!other) return nullptr;
    if (!other->used() || !other->setOrder(Value(order))) {
        other->close();
        return nullptr;
    }
    return other;
}

// A row stored anew (its record was deleted at another workstation meanwhile, and renumbering
// there closed the gap) goes back to the position it was shown at: the rows from there on move
// one on, and a position past the plan's last row becomes the one after it.
void placeStoredAnew(BufferServer& server, const ServerFactory& second) {
    const uint32_t record = server.recNo();
    const int64_t plan = field(server, kBaustNr);
    const int64_t pos = field(server, kPosNr);
    auto rows = openSecond(second, "BaustNr");
    if (!rows) return;
    std::vector<Move> moves;
    int64_t last = 0;
    rows->seek(Value(planKey(plan, 0)), true);
    for (; !rows->eof() && field(*rows, kBaustNr) == plan; rows->skip(1)) {
        const uint32_t r = rows->recNo();
        if (r == record) continue;
        const int64_t at = field(*rows, kPosNr);
        if (at >= pos) moves.push_back({r, at + 1});
        last = std::max(last, at);
    }
    if (moves.empty() && pos > last + 1) moves.push_back({record, last + 1});
    writePositions(*rows, moves);
    rows->close();
    // The committed server shows the row as it now stands.
    if (server.goTo(record)) server.refresh();
}

}  // namespace

bool planRowCommit(BufferServer& server, const Value& lRenumber, const ServerFactory& second) {
    const bool renumber = !lRenumber.isLogical() || lRenumber.asLogical();
    const bool changed = server.isFieldChanged(kPosNr);
    const bool pending = server.appendPending();
    uint32_t record = 0;
    int64_t newPos = 0, plan = 0, oldPos = 0;
    if (changed) {
        record = server.recNo();
        newPos = field(server, kPosNr);
        plan = field(server, kBaustNr);
        oldPos = numberOf(server.fieldGetOriginal(kPosNr));
    }
    const bool down = oldPos < newPos;
    const int64_t start = down ? oldPos : newPos;

    const uint32_t read = server.recNo();
    const bool ok = server.BufferServer::commit(Value()) && hasOrder(server);
    if (ok && server.used() && !pending && server.recNo() != read) {
        placeStoredAnew(server, second);
        return ok;
    }
    if (!ok || !server.used() || pending || !changed || !renumber) return ok;

    auto rows = openSecond(second, "BaustNr");
    if (!rows) return ok;
    std::vector<Move> moves;
    int64_t next = start;
    rows->seek(Value(planKey(plan, start)), true);
    for (; !rows->eof() && field(*rows, kBaustNr) == plan; rows->skip(1)) {
        const uint32_t r = rows->recNo();
        if (r == record) continue;
        if (down) {
            const int64_t pos = field(*rows, kPosNr);
            moves.push_back({r, next++});
            if (pos >= newPos) break;
        } else {
            moves.push_back({r, ++next});
        }
    }
    writePositions(*rows, moves);
    rows->close();
    return ok;
}

bool planRowDelete(BufferServer& server, const ServerFactory& second) {
    // A new row that was never written leaves no gap: dropping it moves nobody.
    const bool pending = server.appendPending();
    // The gap is where the stored row stands, whatever the buffer holds.
    const int64_t pos = numberOf(server.fieldGetOriginal(kPosNr));
    const int64_t plan = numberOf(server.fieldGetOriginal(kBaustNr));

    const bool ok = server.BufferServer::deleteRecord() && hasOrder(server);
    if (!ok || pending) return ok;

    auto rows = openSecond(second, "BaustNr");
    if (!rows) return ok;
    std::vector<Move> moves;
    int64_t next = pos;
    rows->seek(Value(planKey(plan, pos + 1)), true);
    for (; !rows->eof() && field(*rows, kBaustNr) == plan; rows->skip(1))
        moves.push_back({rows->recNo(), next++});
    writePositions(*rows, moves);
    rows->close();
    return ok;
}

bool arbAbCommit(BufferServer& server, const ServerFactory& second) {
    if (server.used() && server.isFieldChanged(kPosNr)) {
        const uint32_t record = server.recNo();
        const int64_t pos = field(server, kPosNr);
        const std::string category =
            paddedToField(server, "FIRMKAT", server.fieldGet(kFirmKat).asString());
        const bool main = pos % 100 == 0;
        const int64_t step = main ? 100 : 1;

        if (auto rows = openSecond(second, "ArbAb")) {
            struct Row {
                uint32_t record;
                int64_t position;
            };
            std::vector<Row> occupants;
            const std::string trimmed = allTrim(category);
            rows->seek(Value(category + keyText(static_cast<double>(pos), 6)), true);
            for (; !rows->eof(); rows->skip(1)) {
                const int64_t p = field(*rows, kPosNr);
                if (allTrim(rows->fieldGet(kFirmKat).asString()) != trimmed ||
                    (p % 100 == 0) != main)
                    break;
                if (rows->recNo() != record) occupants.push_back({rows->recNo(), p});
            }
            std::stable_sort(occupants.begin(), occupants.end(),
                             [](const Row& a, const Row& b) { return a.position < b.position; });
            int64_t next = pos + step;
            // Each pushed row pushes the next through its own commit: one flush for the chain.
            rdd::SyncBatch batch;
            for (const Row& o : occupants) {
                if (o.position != pos) break;
                if (rows->goTo(o.record) && rows->recNo() == o.record &&
                    numberOf(rows->fieldGetOriginal(kPosNr)) != next) {
                    if (rows->lockCurrentRecord()) {
                        // The occupant's own commit pushes the row at its new position on.
                        rows->fieldPut(kPosNr, Value(next));
                        if (!rows->commit(Value()))
                            core::services().debugOutput("work-section push: record " +
                                                         std::to_string(o.record) +
                                                         " was not written and keeps its position");
                        rows->unlock(o.record);
                    } else {
                        core::services().debugOutput("work-section push: record " +
                                                     std::to_string(o.record) +
                                                     " is locked and keeps its position");
                    }
                }
                next += step;
            }
            rows->close();
        }
    }
    return server.BufferServer::commit(Value());
}

}  // namespace kb::data
