#pragma once
// The master-data tables: contractor firms, persons, subcontractors, clients, sites, groups of
// persons, and the counter record.

#include <string>
#include <string_view>

#include "data/AppDbServer.h"

namespace kb::data {

// The field (untrimmed text) of the contractor firm with that number, looked up in a FIRMA
// instance of its own (tag "FirmenNr", key STR(n,4)); "" for an empty number or no such firm.
std::string lookUpFirm(const core::Value& firmenNr, std::string_view field);

class Firma : public AppDbServer {
    KB_OBJECT(Firma)
  public:
    explicit Firma(core::Args args = {}) : AppDbServer("FIRMA", args) {}
    std::vector<VirtualField> virtualFields() const override;

    std::string satzBeschr() { return text("FNAME"); }
    // The records from the current one to the end of the view. The server stays where it is
    // (a property is read by grids, which must not move it or lose its edits).
    int64_t anzRec();
    // "KollVert" + cLang + 1 ... 5, the filled ones trimmed and joined with " / ".
    std::string getKollVert(const core::Value& cLang);
    std::string getInailNr();
};

class Personen : public AppDbServer {
    KB_OBJECT(Personen)
  public:
    // Opened writable it numbers the persons without a number, then selects order "NAMEN".
    explicit Personen(core::Args args = {});
    std::vector<VirtualField> virtualFields() const override;
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;

    std::string fName() { return lookUpFirm(fieldGet(core::Value("FIRMENNR")), "FNAME"); }
    std::string satzBeschr() { return text("PNAME"); }
    bool setPersonenNr();
};

class SubUnter : public AppDbServer {
    KB_OBJECT(SubUnter)
  public:
    explicit SubUnter(core::Args args = {}) : AppDbServer("SUBUNTER", args) {}
    std::vector<VirtualField> virtualFields() const override;

    std::string satzBeschr() { return text("FNAME"); }
    // The Italian name in the Italian program when it is filled, else the German one.
    std::string getFName();
};

class Kunden : public AppDbServer {
    KB_OBJECT(Kunden)
  public:
    explicit Kunden(core::Args args = {}) : AppDbServer("KUNDEN", args) {}
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;
};

class Baustell : public AppDbServer {
    KB_OBJECT(Baustell)
  public:
    explicit Baustell(core::Args args = {}) : AppDbServer("BAUSTELL", args) {}
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;
};

class PersonGr : public AppDbServer {
    KB_OBJECT(PersonGr)
  public:
    explicit PersonGr(core::Args args = {}) : AppDbServer("PERSONGR", args) {}
    std::vector<VirtualField> virtualFields() const override;
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;

    std::string fName() { return lookUpFirm(fieldGet(core::Value("FIRMENNR")), "FNAME"); }
};

class Nummern : public AppDbServer {
    KB_OBJECT(Nummern)
  public:
    explicit Nummern(core::Args args = {}) : AppDbServer("NUMMERN", args) {}
};

}  // namespace kb::data
