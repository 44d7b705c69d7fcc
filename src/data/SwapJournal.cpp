#include "data/SwapJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "data/TableCheck.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"

namespace kb::data {

using core::Value;

namespace {

constexpr int kAttempts = 20;
constexpr int kPauseMs = 100;
constexpr const char* kHeader = "KERBATO2 SWAP 1";
constexpr const char* kExtension = ".JNL";

SwapStepHook stepHook = nullptr;

std::string journalPath(const std::string& folder, const std::string& table) {
    return folder + table + kExtension;
}

// --- flushing to disk

// The file's data on disk before a name points at it.
bool syncFile(const std::string& path) {
    const int fd = os::openForReading(path);
    if (fd < 0) return false;
    const bool ok = os::io::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// --- the journal file

std::string journalText(const SwapPlan& plan) {
    std::string t = std::string(kHeader) + "\nTABLE\t" + plan.table + "\n";
    for (const SwapMove& m : plan.moves)
        t += std::string(m.replacement ? "NEW" : "OLD") + "\t" + m.from + "\t" + m.to + "\n";
    for (const std::string& f : plan.dropWhenPlaced) t += "DROP\t" + f + "\n";
    for (const std::string& f : plan.eraseAfter) t += "AFTER\t" + f + "\n";
    return t + "END\n";
}

// A name of a file in the data folder: nothing that leads out of it.
bool plainName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\0') == std::string::npos;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// The plan of a journal, or nothing when the text is not a complete journal.
std::optional<SwapPlan> parseJournal(const std::string& text, const std::string& folder) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    SwapPlan plan;
    plan.folder = folder;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return std::nullopt;
        const std::vector<std::string> p = splitTabs(line);
        const std::string& kind = p[0];
        if (kind == "END" && p.size() == 1) {
            ended = true;
        } else if (kind == "TABLE" && p.size() == 2 && plan.table.empty() && plainName(p[1])) {
            plan.table = p[1];
        } else if ((kind == "OLD" || kind == "NEW") && p.size() == 3 && plainName(p[1]) &&
                   plainName(p[2])) {
            plan.moves.push_back({p[1], p[2], kind == "NEW"});
        } else if ((kind == "DROP" || kind == "AFTER") && p.size() == 2 && plainName(p[1])) {
            (kind == "DROP" ? plan.dropWhenPlaced : plan.eraseAfter).push_back(p[1]);
        } else {
            return std::nullopt;
        }
    }
    if (!ended || plan.table.empty()) return std::nullopt;
    return plan;
}

// Which files exist after 0, 1, ... n renames of the plan (the sources exist at the start, the
// targets that no earlier rename frees do not); every name of the renames is in each.
using Presence = std::map<std::string, bool>;
std::vector<Presence> statesOf(const SwapPlan& plan) {
    Presence p;
    for (const SwapMove& m : plan.moves) p[m.from] = true;
    for (const SwapMove& m : plan.moves) p.emplace(m.to, false);
    std::vector<Presence> states{p};
    for (const SwapMove& m : plan.moves) {
        p[m.from] = false;
        p[m.to] = true;
        states.push_back(p);
    }
    return states;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// --- messages

// Each journal that cannot be recovered is reported once per run, though every table operation
// tries again (a journal of the same name with other contents is another one).
bool firstReport(const std::string& journal) {
    static std::set<std::string> reported;
    std::string text;
    os::readWholeFile(journal, text, os::kTextFileMax);
    return reported.insert(journal + '\n' + text).second;
}

std::string caption() {
    return core::resString(1679, "Wiederherstellung");
}

// The message that a journal cannot be recovered, once for each journal.
void reportStuck(const Value& owner, const std::string& journal, const std::string& text) {
    if (firstReport(journal)) core::errBox(owner, Value(text));
}

void reportUnfit(const Value& owner, const std::string& table, const std::string& journal) {
    reportStuck(owner, journal,
                core::parmSubst(core::resString(1676,
                                                "Die Dateien der Tabelle %1 passen nicht zum "
                                                "Protokoll %2 einer unterbrochenen "
                                                "Umstellung. Es wurde nichts verändert; die "
                                                "Tabelle wird weder geprüft noch umgestellt, "
                                                "bis ihre Dateien in Ordnung gebracht sind "
                                                "und das Protokoll gelöscht ist."),
                                table, journal));
}

void reportUnreadable(const Value& owner, const std::string& journal) {
    reportStuck(owner, journal,
                core::parmSubst(core::resString(1677,
                                                "Das Protokoll %1 einer unterbrochenen "
                                                "Umstellung kann nicht gelesen werden. Es "
                                                "wurde nichts verändert; die Tabelle wird "
                                                "weder geprüft noch umgestellt, bis das "
                                                "Protokoll gelöscht ist."),
                                journal));
}

void reportCannotStart(const Value& owner, const std::string& table, const std::string& file) {
    core::errBox(
        owner, Value(core::parmSubst(core::resString(1678,
                                                     "Die Umstellung der Tabelle %1 kann nicht "
                                                     "beginnen: %2 kann nicht auf den Datenträger "
                                                     "geschrieben werden. Die Tabelle bleibt, wie "
                                                     "sie war."),
                                     table, file)));
}

// --- the steps shared by the swap and the recovery

// The new files of the plan erased (they were only a copy: the table stands as it was).
void eraseNewFiles(const SwapPlan& plan, const SwapOperations& ops) {
    for (const SwapMove& m : plan.moves) {
        if (m.replacement && !ops.erase(plan.folder + m.from) && ops.eraseFailed)
            ops.eraseFailed(plan.folder + m.from);
    }
}

// Every rename of the plan up to `done` undone, newest first, stopping at the first failure so
// that the files stay at a point of the journal. Then the journal goes and the new files after
// it. True when every file is back and the journal is gone.
bool rollBack(const SwapPlan& plan, size_t done, const SwapOperations& ops,
              const std::string& journal) {
    while (done > 0) {
        const SwapMove& m = plan.moves[done - 1];
        if (!ops.rename(plan.folder + m.to, plan.folder + m.from)) {
            if (ops.renameFailed) ops.renameFailed(plan.folder + m.to, plan.folder + m.from);
            return false;
        }
        --done;
    }
    if (!ops.erase(journal)) {
        if (ops.eraseFailed) ops.eraseFailed(journal);
        return false;  // the files are back; the next run erases the new ones with the journal
    }
    os::syncFolder(plan.folder);
    eraseNewFiles(plan, ops);
    return true;
}

// The journal removed and the originals that are not kept erased, each step counted.
template <class Reached>
void finish(const SwapPlan& plan, const SwapOperations& ops, const std::string& journal,
            Reached reached) {
    if (!ops.erase(journal)) {
        if (ops.eraseFailed) ops.eraseFailed(journal);
        return;  // the originals stay until the journal can go
    }
    os::syncFolder(plan.folder);
    reached();
    for (const std::string& f : plan.eraseAfter) {
        if (!ops.erase(plan.folder + f) && ops.eraseFailed) ops.eraseFailed(plan.folder + f);
        reached();
    }
}

SwapOperations recoveryOperations(const Value& owner) {
    SwapOperations ops;
    ops.rename = [](const std::string& a, const std::string& b) {
        return fRenameSafe(a, b, kAttempts, kPauseMs);
    };
    ops.erase = [](const std::string& f) { return fEraseSafe(f, kAttempts, kPauseMs); };
    ops.renameFailed = [owner](const std::string& a, const std::string& b) {
        reportRenameFailure(owner, a, b);
    };
    ops.eraseFailed = [owner](const std::string& f) { reportEraseFailure(owner, f); };
    return ops;
}

bool recoverJournal(const std::string& journal, const std::string& folder, const Value& owner) {
    std::string text;
    if (!os::readWholeFile(journal, text, os::kTextFileMax)) {
        reportUnreadable(owner, journal);
        return false;
    }
    const std::optional<SwapPlan> parsed = parseJournal(text, folder);
    if (!parsed) {
        reportUnreadable(owner, journal);
        return false;
    }
    const SwapPlan& plan = *parsed;
    const SwapOperations ops = recoveryOperations(owner);

    // A rename that a file system without an atomic no-replace rename did as a link and an
    // unlink, interrupted between the two: both names are the same file; the unlink completes it.
    for (const SwapMove& m : plan.moves) {
        const std::string a = resolvePath(folder + m.from), b = resolvePath(folder + m.to);
        if (os::fileExists(a) && os::fileExists(b) && sameFile(a, b)) ::unlink(a.c_str());
    }
    const std::vector<Presence> states = statesOf(plan);
    Presence seen;
    for (const auto& [name, present] : states.front()) seen[name] = fileThere(folder + name);
    size_t done = states.size();
    for (size_t k = 0; k < states.size(); ++k) {
        if (states[k] == seen) {
            done = k;
            break;
        }
    }
    if (done == states.size()) {
        reportUnfit(owner, plan.table, journal);
        return false;
    }
    if (done < plan.moves.size()) {
        if (!rollBack(plan, done, ops, journal)) return false;
        core::msgBox(owner, Value(caption()),
                     Value(core::parmSubst(
                         core::resString(1675,
                                         "Die unterbrochene Umstellung der Tabelle %1 wurde "
                                         "rückgängig gemacht; die Tabelle ist wie vorher."),
                         plan.table)));
        return true;
    }
    for (const std::string& f : plan.dropWhenPlaced) {
        if (!ops.erase(folder + f)) {
            ops.eraseFailed(folder + f);
            return false;
        }
    }
    finish(plan, ops, journal, [] {});
    if (fileThere(journal)) return false;
    core::msgBox(owner, Value(caption()),
                 Value(core::parmSubst(core::resString(1674,
                                                       "Die unterbrochene Umstellung der "
                                                       "Tabelle %1 wurde abgeschlossen."),
                                       plan.table)));
    return true;
}

}  // namespace

void setSwapStepHook(SwapStepHook hook) {
    stepHook = hook;
}

bool runSwap(const SwapPlan& plan, const SwapOperations& ops, const Value& owner) {
    int step = 0;
    auto reached = [&step] {
        if (stepHook) stepHook(step);
        ++step;
    };
    reached();
    if (!recoverTableSwap(plan.folder, plan.table, owner)) return false;
    const std::string journal = journalPath(plan.folder, plan.table);

    // The new files stand complete on disk before the journal points at them. A swap that does
    // not start leaves the table as it was, and its new files go: they were only a copy, and
    // nothing half on disk is left beside the table.
    for (const SwapMove& m : plan.moves) {
        if (m.replacement && !syncFile(plan.folder + m.from)) {
            reportCannotStart(owner, plan.table, plan.folder + m.from);
            eraseNewFiles(plan, ops);
            return false;
        }
    }
    if (!os::writeFileAtomically(journal, journalText(plan)) || !os::syncFolder(plan.folder)) {
        reportCannotStart(owner, plan.table, journal);
        ::unlink(journal.c_str());
        eraseNewFiles(plan, ops);
        return false;
    }
    reached();

    size_t done = 0;
    bool ok = true;
    for (; done < plan.moves.size(); ++done) {
        const SwapMove& m = plan.moves[done];
        if (!ops.rename(plan.folder + m.from, plan.folder + m.to)) {
            if (ops.renameFailed) ops.renameFailed(plan.folder + m.from, plan.folder + m.to);
            ok = false;
            break;
        }
        reached();
    }
    // The renames on disk before anything old is erased.
    if (ok && !os::syncFolder(plan.folder)) {
        reportCannotStart(owner, plan.table, plan.folder);
        ok = false;
    }
    for (size_t i = 0; ok && i < plan.dropWhenPlaced.size(); ++i) {
        const std::string f = plan.folder + plan.dropWhenPlaced[i];
        if (!ops.erase(f)) {
            if (ops.eraseFailed) ops.eraseFailed(f);
            ok = false;
        } else {
            reached();
        }
    }
    if (!ok) {
        rollBack(plan, done, ops, journal);
        return false;
    }
    finish(plan, ops, journal, reached);
    return true;
}

bool recoverTableSwap(const std::string& folder, const std::string& table, const Value& owner) {
    const std::string journal = resolvePath(journalPath(folder, table));
    if (!os::fileExists(journal)) return true;
    return recoverJournal(journal, folder, owner);
}

bool recoverSwaps(const std::string& folder, const Value& owner) {
    bool all = true;
    for (const std::string& name : os::listFolder(folder, std::string("*") + kExtension)) {
        if (!recoverJournal(folder + name, folder, owner)) all = false;
    }
    return all;
}

}  // namespace kb::data
