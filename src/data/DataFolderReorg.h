#pragma once
// The reorganisation of the data folder: plan rows whose plan is gone are deleted, every table
// of the descriptor list is rebuilt from its live records with every tag of the dictionary
// (ServerInfo::reorg), and the key counters are moved past the numbers in use (KeyNumbering).
// Headless: the progress is shown in a wait box of the services interface, failures in the
// boxes of the table layer; the window that asked shows the end.

#include <functional>
#include <string>
#include <vector>

#include "data/ServerInfo.h"
#include "platform/core/Object.h"

namespace kb::data {

// The start's check of the data folder, under the folder lock (DataFolderLock; a workstation
// that finds it held waits with the wait box and then looks at the tables afresh): the swaps that
// an interrupted run left are completed or undone (recoverSwaps), every table of the list is
// checked against the dictionary (ServerInfo::check, in a wait box "Dateien werden geprüft ..."
// owned by owner), and when one asks for it `reorganise` runs, still under the lock. False when
// the lock could not be had (the message was shown) and nothing was checked.
bool checkDataFolder(const std::vector<ServerInfoPtr>& tables, const core::ObjectPtr& owner,
                     const std::function<void()>& reorganise);

// The three phases in one wait box with the title 1197 "Reorganisation", owned by owner; each
// phase names itself in it ("verwaiste Sätze löschen", "Indexe werden aufgebaut",
// "fortlaufende Nummern werden kontrolliert"), the tables their steps. The run's cache of
// machine descriptions is dropped first, and the copy files that an earlier failed run left
// (ServerInfo::removeCopyLeftovers). True when every phase succeeded (each phase runs in any
// case); failed (when given) receives the tables that failed: "POS" when the orphaned rows
// could not be looked for, the name of each descriptor whose table was not rebuilt, "NUMMERN"
// when the counters could not be repaired. The whole run holds the lock of the tables' data
// folder and first completes or undoes the swaps that an interrupted run left; without the lock
// nothing is done (false with
// no table named, after the message).
bool reorgDataFolder(const std::vector<ServerInfoPtr>& tables, const core::ObjectPtr& owner,
                     std::vector<std::string>* failed = nullptr);

// Deletes the rows of POSALLG, POSARB, POSPERS and POSSUB whose plan number BAUSTNR no plan of
// POS has; POSGEFST keeps its rows, and a row locked elsewhere stays. Nothing is deleted when
// POS does not open (false).
bool deleteOrphanPlanRows();

// Moves the counters of ALLGEF, ARBAB, GEFSTOFF, LAERMESS, MASCHGER, PERSONEN, SCHUTZA and
// SUBUNTER past the numbers in use, numbering their rows that have none
// (moveCountersPastNumbersInUse).
bool repairKeyCounters();

}  // namespace kb::data
