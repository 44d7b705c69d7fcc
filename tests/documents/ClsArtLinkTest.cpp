// The table of document-link kinds.
#include <gtest/gtest.h>

#include "documents/ClsArtLink.h"
#include "documents/DocumentRegistration.h"

namespace kb::documents {
namespace {

using core::Symbol;
using core::Value;

// Asks each reader for each of the ten codes. One ClsArtLink serves the whole loop, so a row
// remembered for the previous code must not answer for the next one: after AG gave 1, AA has to
// give 2.
TEST(ArtLink, EveryKindWithItsOwnerKeyAndFlag) {
    struct Case {
        const char* code;
        int row;
        const char* server;
        const char* key;
        const char* allowed;
        const char* order;
        int length;
        const char* caption;
    };
    // Server and flag have the same name except for two kinds: FA opens FIRMA but is allowed by
    // AUFNEHMER, and PO opens POS but is allowed by KERBATO. The key field and the order agree in
    // every row, and FA alone has a key length of 4 instead of 10.
    const Case cases[] = {
        {"AG", 1, "ALLGEF", "ALLGEFNR", "ALLGEF", "ALLGEFNR", 10, "Allgemeine Gefahren"},
        {"AA", 2, "ARBAB", "ARBABNR", "ARBAB", "ARBABNR", 10, "Arbeitsabschnitte"},
        {"FA", 3, "FIRMA", "FIRMENNR", "AUFNEHMER", "FIRMENNR", 4, "Auftragnehmer"},
        {"GS", 4, "GEFSTOFF", "GEFSTOFFNR", "GEFSTOFF", "GEFSTOFFNR", 10, "Gefahrenstoffe"},
        {"MG", 5, "MASCHGER", "MASCHGERNR", "MASCHGER", "MASCHGERNR", 10, "Maschinen und Geräte"},
        {"PS", 6, "PERSONEN", "PERSONENNR", "PERSONEN", "PERSONENNR", 10, "Mitarbeiter"},
        {"SA", 7, "SCHUTZA", "SCHUTZANR", "SCHUTZA", "SCHUTZANR", 10, "Schutzausrüstung"},
        {"SU", 8, "SUBUNTER", "SUBUNTERNR", "SUBUNTER", "SUBUNTERNR", 10, "Subunternehmen"},
        {"PO", 9, "POS", "BAUSTNR", "KERBATO", "BAUSTNR", 10, "Sicherheitsplan"},
        {"LM", 10, "LAERMESS", "LAERMESSNR", "LAERMESS", "LAERMESSNR", 10, "Lärmmessung"},
    };
    ClsArtLink links;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Value code(c.code);
        EXPECT_EQ(links.findLink(code), c.row);
        EXPECT_EQ(links.getServerClass(code), Symbol(c.server));
        EXPECT_EQ(links.getFeldName(code), Symbol(c.key));
        EXPECT_EQ(links.getZulaessigFeld(code), Symbol(c.allowed));
        EXPECT_EQ(links.getOrder(code), c.order);
        EXPECT_EQ(links.getKeyLen(code), c.length);
        EXPECT_EQ(links.getBeschreibung(code), c.caption);
    }
}

TEST(ArtLink, UnknownCodesGiveEmptyValuesAndKeepTheCache) {
    ClsArtLink links;
    EXPECT_EQ(links.findLink(Value("")), 0);  // before any lookup: the empty cache does not answer
    EXPECT_EQ(links.findLink(Value("PO")), 9);
    // The match is exact: lower case and a trailing blank miss just as an unknown code does, and a
    // miss gives 0, an empty text or an empty symbol.
    for (const char* code : {"XX", "ag", "AG ", ""}) {
        SCOPED_TRACE(code);
        const Value c(code);
        EXPECT_EQ(links.findLink(c), 0);
        EXPECT_EQ(links.getBeschreibung(c), "");
        EXPECT_EQ(links.getServerClass(c), Symbol());
        EXPECT_EQ(links.getFeldName(c), Symbol());
        EXPECT_EQ(links.getZulaessigFeld(c), Symbol());
        EXPECT_EQ(links.getOrder(c), "");
        EXPECT_EQ(links.getKeyLen(c), 0);
    }
    EXPECT_EQ(links.findLink(Value()), 0);
    // The misses above must not spoil a remembered PO; going to FA and back shows that a later hit
    // replaces it.
    EXPECT_EQ(links.findLink(Value("PO")), 9);
    EXPECT_EQ(links.findLink(Value("FA")), 3);
    EXPECT_EQ(links.findLink(Value("PO")), 9);
}

TEST(ArtLink, CreatedByNameAndAskedByName) {
    // Registration comes first, since create finds the class by its name; the methods are then
    // reached by upper-case symbols.
    registerDocumentClasses();
    auto links = core::ClassRegistry::instance().create(Symbol("CLSARTLINK"));
    ASSERT_TRUE(links);
    EXPECT_EQ(links->send(Symbol("GETZULAESSIGFELD"), {Value("PO")}).asSymbol(), Symbol("KERBATO"));
    EXPECT_EQ(links->send(Symbol("GETKEYLEN"), {Value("FA")}).asNumber(), 4);
    EXPECT_EQ(links->send(Symbol("FINDLINK"), {Value("LM")}).asNumber(), 10);
}

}  // namespace
}  // namespace kb::documents
