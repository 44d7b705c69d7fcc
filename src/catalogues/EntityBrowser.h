#pragma once
// The list window base of the entity editor family, on STDBROWSER.
//
// Created by name with (owner, source, server, caller, select, start): without a server it
// opens its own server of the member's table (default file, shared, read-write) and keeps it.
// The list base gets the first five arguments, or four when the member never runs in select
// mode. The start argument is read as the member says (a key, a record number, or not at all).
// The columns come from the member, language columns in the program language (CLANGUAGE "I",
// "E", else German); then the search orders, the saved settings, the start record, the focus
// in the search field, the caption and the tool tips.
//
// Delete: in members with SYSTEM, a shipped row outside program type "S" is refused with 1230
// before any question; otherwise the list base's delete, with the member's pre-delete method.

#include <memory>

#include "browse/StdBrowser.h"
#include "catalogues/EntityMember.h"

namespace kb::catalogues {

class EntityBrowser : public browse::StdBrowser {
    KB_OBJECT(EntityBrowser)
  public:
    EntityBrowser(core::Args args, const EntityMember& member);

    // A member with a guard of its own overrides it and calls this one.
    bool deleteRecord(const core::Value& ask = {}) override;
    const EntityMember& member() const { return member_; }
    // The record the start argument chose (0: none, the list starts on its first record).
    uint32_t startRecord() const { return startRecord_; }

  protected:
    void completeCreation() override;

  private:
    const EntityMember& member_;
    core::Value start_;
    uint32_t startRecord_ = 0;
};

// The field of a language column: the stem and the program language's letter.
std::string languageField(const std::string& stem);

// The member's server: the one passed, else a new one of the table (shared, read-write).
std::shared_ptr<dbserver::DbServer> memberServer(const core::Value& passed,
                                                 const core::Symbol& table);

}  // namespace kb::catalogues
