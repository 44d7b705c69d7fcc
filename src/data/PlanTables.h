#pragma once
// The plan tables: the plans (POS) and their rows of work sections, general hazards,
// subcontractors, hazardous substances and persons.

#include <string>

#include "data/AppDbServer.h"

namespace kb::data {

class Pos : public AppDbServer {
    KB_OBJECT(Pos)
  public:
    // A plan stored anew for one deleted meanwhile takes the next plan number.
    explicit Pos(core::Args args = {});
    std::vector<VirtualField> virtualFields() const override;
    // Stamps today into DATERF for a new plan, else into DATAEND, then writes the buffer.
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;

    // The contractor's name and category, looked up in FIRMA by the plan's FIRMENNR.
    std::string fName();
    std::string firmKat();
    // The plan's filled categories, trimmed, in field order.
    core::Value firmKatArray();
    // True when the category (trimmed, upper case) is exactly one of the plan's.
    bool isFirmKat(const core::Value& cKat);
    std::string baustellName();
    std::string satzBeschr() { return text("BAUSTELLE"); }
    // The document numbers chosen for printing: the numbers above 0 of DRUCKDOK.
    core::Value druckDokListe();
    // Puts the documents (numbers, or list-view items with a number in column DOKNAME) joined
    // with "|" into DRUCKDOK; with lSave TRUE it is also written into the stored record at
    // once, under a record lock of a second instance (silently not when refused).
    Pos& saveDruckDokListe(const core::Value& aDocs, const core::Value& lSave);
};

// The rows whose positions stay a gap-free sequence within their plan.
class PlanRowTable : public AppDbServer {
    KB_OBJECT(PlanRowTable)
  public:
    using AppDbServer::AppDbServer;
    // lRenumber (not a logical: TRUE): the other rows of the plan move when POSNR changed.
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& lRenumber) override;
    [[nodiscard]] bool deleteRecord() override;

  protected:
    // A second instance of the same class (shared, read-write) for the renumbering.
    virtual std::shared_ptr<BufferServer> second() const = 0;
};

class PosArb : public PlanRowTable {
    KB_OBJECT(PosArb)
  public:
    explicit PosArb(core::Args args = {}) : PlanRowTable("POSARB", args) {}
    std::vector<VirtualField> virtualFields() const override;

    // The text language of the rows (set by the plan printout); "" until set.
    bool setSpr(const core::Value& cLang);
    const std::string& getSpr() const { return spr_; }
    // MASCHINEN when filled, else the descriptions of the machines in MASCHINENM, one a line.
    std::string maschinenBeschreibung();

  protected:
    std::shared_ptr<BufferServer> second() const override;

  private:
    std::string spr_;
};

class PosAllg : public PlanRowTable {
    KB_OBJECT(PosAllg)
  public:
    explicit PosAllg(core::Args args = {}) : PlanRowTable("POSALLG", args) {}

  protected:
    std::shared_ptr<BufferServer> second() const override;
};

class PosSub : public PlanRowTable {
    KB_OBJECT(PosSub)
  public:
    explicit PosSub(core::Args args = {}) : PlanRowTable("POSSUB", args) {}

  protected:
    std::shared_ptr<BufferServer> second() const override;
};

class PosGefSt : public AppDbServer {
    KB_OBJECT(PosGefSt)
  public:
    explicit PosGefSt(core::Args args = {}) : AppDbServer("POSGEFST", args) {}
};

class PosPers : public AppDbServer {
    KB_OBJECT(PosPers)
  public:
    explicit PosPers(core::Args args = {}) : AppDbServer("POSPERS", args) {}
};

}  // namespace kb::data
