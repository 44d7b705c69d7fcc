#pragma once
// The catalogue tables: firm categories, work sections and their groups, hazards, general
// hazards, protective equipment, hazardous substances, machines, kinds of activity, noise
// measurements, information and miscellaneous texts.

#include <string>

#include "data/AppDbServer.h"

namespace kb::data {

class FirmKat : public AppDbServer {
    KB_OBJECT(FirmKat)
  public:
    explicit FirmKat(core::Args args = {}) : AppDbServer("FIRMKAT", args) {}
};

class ArbAb : public AppDbServer {
    KB_OBJECT(ArbAb)
  public:
    explicit ArbAb(core::Args args = {}) : AppDbServer("ARBAB", args) {}
    std::vector<VirtualField> virtualFields() const override;
    // A section placed on an occupied position pushes the rows of its category on.
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;

    std::string satzBeschr() { return text("ARBAB" + language()); }
};

class ArbAbGr : public AppDbServer {
    KB_OBJECT(ArbAbGr)
  public:
    explicit ArbAbGr(core::Args args = {}) : AppDbServer("ARBABGR", args) {}
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;
};

class Gefahr : public AppDbServer {
    KB_OBJECT(Gefahr)
  public:
    explicit Gefahr(core::Args args = {}) : AppDbServer("GEFAHR", args) {}
    // The assignment text of the language as a bullet paragraph ("* " + text + two line
    // breaks) unless it already begins with "*".
    std::string arbAbBeschr(const core::Value& cLang) { return bullet("ZUORDNUNG", cLang); }
    // The same for the protective measures.
    std::string arbAbSchutzM(const core::Value& cLang) { return bullet("SCHUTZM", cLang); }

  private:
    std::string bullet(const std::string& base, const core::Value& cLang);
};

// The tables whose record text is the application's description field.
class DescribedTable : public AppDbServer {
    KB_OBJECT(DescribedTable)
  public:
    using AppDbServer::AppDbServer;
    std::vector<VirtualField> virtualFields() const override;
    std::string satzBeschr();
};

class AllGef : public DescribedTable {
    KB_OBJECT(AllGef)
  public:
    explicit AllGef(core::Args args = {}) : DescribedTable("ALLGEF", args) {}
};

class GefStoff : public DescribedTable {
    KB_OBJECT(GefStoff)
  public:
    explicit GefStoff(core::Args args = {}) : DescribedTable("GEFSTOFF", args) {}
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;
};

class MaschGer : public DescribedTable {
    KB_OBJECT(MaschGer)
  public:
    explicit MaschGer(core::Args args = {}) : DescribedTable("MASCHGER", args) {}
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;
};

class SchutzA : public AppDbServer {
    KB_OBJECT(SchutzA)
  public:
    explicit SchutzA(core::Args args = {}) : AppDbServer("SCHUTZA", args) {}
    std::vector<VirtualField> virtualFields() const override;
    std::string satzBeschr();
};

class ArtTaet : public AppDbServer {
    KB_OBJECT(ArtTaet)
  public:
    explicit ArtTaet(core::Args args = {}) : AppDbServer("ARTTAET", args) {}
};

class LaerMess : public AppDbServer {
    KB_OBJECT(LaerMess)
  public:
    explicit LaerMess(core::Args args = {}) : AppDbServer("LAERMESS", args) {}
    std::vector<VirtualField> virtualFields() const override;
    // The contractor's name from the application's firm list.
    std::string fName();
    // The date as shown, directly followed by the trimmed activity code.
    std::string satzBeschr();
};

// INFORM and VERSCH: the display text of the record's type code.
class Inform : public AppDbServer {
    KB_OBJECT(Inform)
  public:
    explicit Inform(core::Args args = {}) : AppDbServer("INFORM", args) {}
    std::vector<VirtualField> virtualFields() const override;
    std::string typText();
};

class Versch : public AppDbServer {
    KB_OBJECT(Versch)
  public:
    explicit Versch(core::Args args = {}) : AppDbServer("VERSCH", args) {}
    std::vector<VirtualField> virtualFields() const override;
    std::string typText();
};

}  // namespace kb::data
