#pragma once
// An administration program's tables in a folder of their own, for the import tests:
// "Verwaltung/BauStellen.DBF" (NR, BAUSTELLE, NAME1, NAME2, KUNDE, PLZORT, PLZ, LEER, NOTIZ;
// tag BAUSTELLE) with
//   1 "Schule"  NAME1 blank, NAME2 "Gemeinde Bozen", KUNDE "K1", PLZORT "I-39100 Bozen (BZ)",
//               PLZ blank, NOTIZ "erste Zeile" CR LF "zweite"
//   2 "Brücke"  NAME1 "Land Tirol", KUNDE "K9", PLZORT "39012 Meran", PLZ "39012"
//   3 "Halle"   NAME1 "Halle AG", KUNDE "K2"
// and "Verwaltung/kunden.dbf" (KUNDENNR, KNAME, KPLZORT; tag KUNDENNR) with K1 "Kunde Eins"
// "39040 Auer" and K2 "Kunde Zwei".

#include <string>

#include "support/TempDir.h"

namespace kb::plan::test {

class AdminTables {
  public:
    void make();
    std::string importPath() const;
    std::string customerPath() const;
    // "POSinterface.ini" text: [General] with TablePath and the lines given, [DisplayFields]
    // BAUSTELLE and NR, [TransferFields] with the lines given.
    std::string ini(const std::string& general, const std::string& transfer) const;

  private:
    kb::test::TempDir dir_;
};

}  // namespace kb::plan::test
