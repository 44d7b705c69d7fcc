// The selection criterion: the decision table of checkValues (every row, the edge cases, mixed
// case), the word search, the text functions, the typed and string forms, the start bounds and
// the lookup list.
#include "SelectionTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/ItemViews.h"
#include "platform/macro/MacroCompiler.h"
#include "selection/SelectKriterium.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

Value list(std::initializer_list<const char*> items) {
    core::Array a;
    for (const char* i : items) a.emplace_back(i);
    return Value::array(std::move(a));
}

TEST_F(SelectionTest, CheckValuesDecisionTable) {
    struct Case {
        int row;  // the step of the decision (SelectKriterium.h) the case reaches
        Value von, bis;
        const char* modes;  // M several values, W contains, L list field, G word search
        Value value;
        bool pass;
    };
    const Date d1 = Date::fromYmd(2012, 3, 1), d31 = Date::fromYmd(2012, 3, 31);
    // Some rows show a rule by a near miss. Row 2 ignores the bound: a logical value decides by
    // itself. In row 8 "ab" matches the whole part "AB" of "xx;AB" but not "abc". In row 12
    // -wasser also excludes "wasserfest", so words are found inside longer ones; "-wasser" alone
    // selects nothing, and a lone "+" has no effect. In row 14 "dieter" passes the upper bound "D"
    // because the bound takes in what starts with it.
    const Case cases[] = {
        {1, Value(true), Value(), "", Value(true), true},
        {1, Value(true), Value(), "", Value(false), false},
        {1, Value(false), Value(false), "", Value(false), true},
        {2, Value("x"), Value(), "", Value(true), true},
        {2, Value("x"), Value(), "", Value(false), false},
        {3, Value(""), Value(""), "", Value("   "), true},
        {3, Value(""), Value(""), "", Value("x"), false},
        {3, Value(0), Value(0), "", Value(0), true},
        {3, Value(0), Value(0), "", Value(5), false},
        {4, Value("B"), Value(""), "", Value("Berger"), true},
        {4, Value("B"), Value(""), "", Value("Zander"), true},
        {4, Value("B"), Value(""), "", Value("Anton"), false},
        {4, Value("B"), Value(""), "", Value("berger"), true},
        {4, Value("B"), Value(""), "", Value("anton"), false},
        {4, Value(5), Value(0), "", Value(100), true},
        {4, Value(5), Value(0), "", Value(4), false},
        {5, Value(""), Value("B"), "", Value("Anton"), true},
        {5, Value(""), Value("B"), "", Value("Berger"), true},
        {5, Value(""), Value("B"), "", Value("Zander"), false},
        {5, Value(0), Value(10), "", Value(-5), true},
        {5, Value(0), Value(10), "", Value(10), true},
        {5, Value(0), Value(10), "", Value(11), false},
        {6, Value(d1), Value(d31), "", Value(d1), true},
        {6, Value(d1), Value(d31), "", Value(d31), true},
        {6, Value(d1), Value(d31), "", Value(Date::fromYmd(2012, 4, 1)), false},
        {6, Value(d1), Value(d31), "", Value(Date::fromYmd(2012, 2, 29)), false},
        {6, Value(5), Value(10), "", Value(7.5), true},
        {7, Value("a,c"), list({"A", "C"}), "ML", Value("b,c"), true},
        {7, Value("a,c"), list({"A", "C"}), "ML", Value("b;d"), false},
        {8, Value("ab"), Value("x"), "L", Value("xx;AB"), true},
        {8, Value("ab"), Value("x"), "L", Value("xx;abc"), false},
        {9, Value("x"), list({"LACK", "farbe"}), "MW", Value("Rote Farbe"), true},
        {9, Value("x"), list({"LACK", "farbe"}), "MW", Value("Holz"), false},
        {10, Value("x"), list({"Berger", "ANTON"}), "M", Value("berger"), true},
        {10, Value("x"), list({"Berger", "ANTON"}), "M", Value("Bergmann"), false},
        {11, Value(" erg "), Value("x"), "W", Value("BERGER"), true},
        {11, Value(" erg "), Value("x"), "W", Value("Anton"), false},
        {12, Value("+lack -wasser farbe"), Value("x"), "G", Value("Lack und Farbe"), true},
        {12, Value("+lack -wasser farbe"), Value("x"), "G", Value("Lack, wasserfest"), false},
        {12, Value("+lack -wasser farbe"), Value("x"), "G", Value("Farbe"), false},
        {12, Value("-wasser"), Value("x"), "G", Value("Lack"), false},
        {12, Value("\"rote farbe\" +"), Value("x"), "G", Value("Rote Farbe"), true},
        {13, Value("Ber"), Value("Ber"), "", Value("Ber"), true},
        {13, Value("Ber"), Value("Ber"), "", Value("Berger"), false},
        {13, Value("BERGER"), Value("BERGER"), "", Value("  Berger"), true},
        {13, Value("MÜLLER"), Value("MÜLLER"), "", Value("müller"), true},
        {13, Value("MÜLLER"), Value("MÜLLER"), "", Value("Muller"), false},
        {14, Value("B"), Value("D"), "", Value("Berger"), true},
        {14, Value("B"), Value("D"), "", Value("dieter"), true},
        {14, Value("B"), Value("D"), "", Value("Emil"), false},
        {14, Value("B"), Value("D"), "", Value("Anton"), false},
        {14, Value("STRASSE"), Value("STRASSEZ"), "", Value("Straße"), true},
    };
    for (const Case& c : cases) {
        // A new criterion for each case keeps the modes and words of one from reaching the next.
        // NAME serves for numbers and dates too, since checkValues gets the value as an argument.
        SelectKriterium k(*server, Symbol("NAME"));
        k.lAktiv = true;
        // Direct assignment lets NIL and arrays reach checkValues as they stand in the table. With
        // several values the array in uBis is the list to compare with, and uVon is not compared:
        // rows 9 and 10 have a mere "x" there.
        k.uVon = c.von;
        k.uBis = c.bis;
        const std::string modes = c.modes;
        k.lMultiple = modes.find('M') != std::string::npos;
        k.lWildcard = modes.find('W') != std::string::npos;
        k.lList = modes.find('L') != std::string::npos;
        k.lGoogle = modes.find('G') != std::string::npos;
        // The word search works on the words in aGoogle, which checkMultiple fills in a run of the
        // model. Here they are made by hand: split at blanks outside quotes and turned to upper
        // case.
        if (k.lGoogle)
            for (const std::string& w : text2Array(c.von.asString(), " ", "\""))
                k.aGoogle.emplace_back(core::upperAnsi(w));
        EXPECT_EQ(k.checkValues(c.value), c.pass)
            << "row " << c.row << ": " << c.value.toText() << " against " << c.von.toText();
    }
}

TEST_F(SelectionTest, AnInactiveCriterionPassesAndANewOneSelectsBlankValues) {
    add({"", "", 0, Date(), false});
    server->goTo(1);
    SelectKriterium name(*server, Symbol("NAME")), betrag(*server, Symbol("BETRAG")),
        aktiv(*server, Symbol("AKTIV"));
    EXPECT_TRUE(name.checkValues(Value("Anton")));
    // Only the switch is set; the bounds are those the constructor gave. Blank lower and upper
    // bounds select blank values: spaces, 0 and false pass, while "Anton", 3 and true fail.
    for (SelectKriterium* k : {&name, &betrag, &aktiv}) k->lAktiv = true;
    EXPECT_TRUE(name.checkValues(Value("    ")));
    EXPECT_FALSE(name.checkValues(Value("Anton")));
    EXPECT_TRUE(betrag.checkValues(Value(0)));
    EXPECT_FALSE(betrag.checkValues(Value(3)));
    EXPECT_TRUE(aktiv.checkValues(Value(false)));
    EXPECT_FALSE(aktiv.checkValues(Value(true)));
}

TEST_F(SelectionTest, StartBoundsComeFromTheEndRecordAndThePositionStays) {
    add({"Anton", "Bozen", 1.5, Date::fromYmd(2020, 1, 1), true});
    add({"Berta", "Meran", 2, Date::fromYmd(2021, 1, 1), true});
    // The server stands on Anton, yet the bounds come out blank: the constructor reads them at the
    // end of the table and then goes back. Record number and suspended notifications must be as
    // before.
    server->goTo(1);
    SelectKriterium name(*server, Symbol("NAME")), datum(*server, Symbol("DATUM")),
        fname(*server, Symbol("FNAME")), caption(*server, Symbol("ORT"), Value(""));
    EXPECT_EQ(server->recNo(), 1u);
    EXPECT_EQ(server->notificationsSuspended(), 0);
    EXPECT_EQ(name.uVon.asString(), "");
    // These two bytes are ÿ in UTF-8. It is put behind the upper bound so that longer texts with
    // that beginning still sort below it; for an empty bound it stands alone.
    EXPECT_EQ(name.cBis, "\xC3\xBF");
    EXPECT_TRUE(datum.uVon.isDate() && datum.uBis.asDate().empty());
    EXPECT_TRUE(fname.lAccess);
    EXPECT_EQ(fname.uVon.asString(), "F-");
    EXPECT_FALSE(name.lAccess);
    EXPECT_EQ(name.cBeschr, "NAME");  // the label's caption
    EXPECT_EQ(caption.cBeschr, "");   // an empty text counts
    SelectKriterium unknown(*server, Symbol("GIBT_ES_NICHT"));
    EXPECT_EQ(unknown.cBeschr, "Gibt_es_nicht");

    // At the end already, the values are read in place.
    server->goBottom();
    server->skip(1);
    SelectKriterium atEnd(*server, Symbol("BETRAG"));
    EXPECT_TRUE(server->eof());
    EXPECT_EQ(atEnd.uVon.asNumber(), 0);
}

TEST_F(SelectionTest, TheUBlockConvertsTheValueFirst) {
    SelectKriterium k(*server, Symbol("NAME"));
    k.lAktiv = true;
    // The bounds are equal, so only an equal value passes. The block turns "Antonia" into "ANT",
    // which matches, and "Berta" into "BER", which does not; unconverted, "Antonia" is not equal
    // to "ANT".
    k.uVon = k.uBis = Value("ANT");
    k.uBlock = macro::compile("{|o, v, von, bis| Upper(Left(v, 3))}");
    ASSERT_TRUE(k.uBlock);
    EXPECT_TRUE(k.checkValues(Value("Antonia"), server));
    EXPECT_FALSE(k.checkValues(Value("Berta"), server));
    // Without a server object the block is not called.
    EXPECT_FALSE(k.checkValues(Value("Antonia")));
}

TEST(SelectionText, SplitString2ArrayAndText2Array) {
    const std::vector<std::string> dividers{",", " ", "-", "/", "+", ";"};
    using V = std::vector<std::string>;
    // Blank and semicolon are both dividers here, so "a; b" has an empty piece between them; empty
    // pieces are dropped. With no dividers the text stays whole.
    EXPECT_EQ(splitString2Array("a; b", dividers), (V{"a", "b"}));
    EXPECT_EQ(splitString2Array("a;;b", dividers), (V{"a", "b"}));
    EXPECT_EQ(splitString2Array("   ", dividers), V{});
    EXPECT_EQ(splitString2Array("A;B", {}), V{"A;B"});
    EXPECT_EQ(splitString2Array("x1y", {"1st"}), (V{"x", "y"}));  // the first character counts

    struct Case {
        const char* text;
        V tokens;
    };
    // Unlike splitString2Array, text2Array keeps empty tokens: two blanks in a row give "" between
    // "a" and "b", and a leading blank gives one in front. A text of blanks alone gives no token.
    // An unclosed quote runs to the end, and what follows a closing quote is dropped up to the
    // next divider: "zu"x y gives zu and y.
    const Case cases[] = {
        {"\"rote Farbe\" +lack -wasser", {"rote Farbe", "+lack", "-wasser"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a\\ b c", {"a b", "c"}},
        {"\"sag \\\"ja\\\" bitte\" x", {"sag \"ja\" bitte", "x"}},
        {"\"ein \"\"Wort\"\"\"", {"ein \"Wort\""}},
        {"\"offen", {"offen"}},
        {"\"zu\"x y", {"zu", "y"}},
        {"\"zu\"x", {"zu"}},
        {"a\\\\b", {"a\\b"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text2Array(c.text, " ", "\""), c.tokens) << c.text;
    }
    // With the apostrophe as quote, an escaped double quote is unescaped.
    EXPECT_EQ(text2Array("'a b' c\\\"d", " ", "'"), (V{"a b", "c\"d"}));
}

TEST(SelectionText, SearchWords) {
    const DsSearchWord plus("+lack"), minus("-\"Wasser\""), plain("\"rote farbe\""), empty("+");
    EXPECT_TRUE(plus.lRequired && !plus.lMissing);
    EXPECT_EQ(plus.cWord, "LACK");
    EXPECT_TRUE(minus.lMissing && !minus.lRequired);
    EXPECT_EQ(minus.cWord, "WASSER");
    EXPECT_FALSE(plain.lRequired || plain.lMissing);
    EXPECT_EQ(plain.cWord, "ROTE FARBE");
    EXPECT_EQ(empty.cWord, "");
}

TEST(SelectionText, TypedFormsBothWays) {
    struct Case {
        Value value;
        const char* text;
        Value back;
    };
    // The first letter names the type, so a text can be turned back without knowing the field. The
    // expected value is kept apart from the given one because the way is not lossless: "  02 "
    // returns trimmed, and an array has no text form and returns as NIL.
    const Case cases[] = {
        {Value("  02 "), "C02", Value("02")},
        {Value(Date::fromYmd(2012, 3, 1)), "D20120301", Value(Date::fromYmd(2012, 3, 1))},
        {Value(Date()), "D        ", Value(Date())},
        {Value::number(12.5, 10, 2), "N12,50", Value(12.5)},
        {Value(-3), "N-3", Value(-3)},
        {Value(true), "LYES", Value(true)},
        {Value(false), "LNO", Value(false)},
        {Value(), "", Value()},
        {Value::array({Value(1)}), "", Value()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertValueToString(c.value), c.text);
        const Value back = convertStringToValue(c.text);
        EXPECT_EQ(back.type(), c.back.type()) << c.text;
        // valuesExactlyEqual may give no answer; that counts as equal only where NIL is expected,
        // and the types have already been compared on the line before.
        EXPECT_TRUE(core::valuesExactlyEqual(back, c.back).value_or(c.back.isNil())) << c.text;
    }
    // Texts that do not fit end in the blank value of their type instead of an error: month 13
    // gives an empty date, "abc" gives 0. An unknown first letter gives NIL.
    EXPECT_TRUE(convertStringToValue("Lt").asLogical());
    EXPECT_FALSE(convertStringToValue("Lx").asLogical());
    EXPECT_TRUE(convertStringToValue("D20121340").asDate().empty());
    EXPECT_EQ(convertStringToValue("Nabc").asNumber(), 0);
    EXPECT_TRUE(convertStringToValue("X12").isNil());
}

TEST_F(SelectionTest, StringFormSavedAndRestored) {
    SelectKriterium k(*server, Symbol("NAME"));
    k.lAktiv = true;
    k.setVon(Value("02"));
    // Four parts are joined by ^: field, active, lower and upper bound. A bare "C" is an empty
    // text, while NIL leaves the part empty, so the two can be told apart.
    EXPECT_EQ(k.saveToString(), "NAME^LYES^C02^C");
    k.uBis = Value();
    EXPECT_EQ(k.saveToString(), "NAME^LYES^C02^");

    // Restoring also renews the texts cVon and cBis from the bounds; cBis gets the ÿ again, so
    // "05" becomes "05ÿ".
    EXPECT_TRUE(k.restoreFromString("NAME^LNO^C02 ^C05"));
    EXPECT_FALSE(k.lAktiv);
    EXPECT_EQ(k.uVon.asString(), "02");
    EXPECT_EQ(k.cVon, "02");
    EXPECT_EQ(k.uBis.asString(), "05");
    EXPECT_EQ(k.cBis, "05\xC3\xBF");

    SelectKriterium other(*server, Symbol("STICHW"));
    // Text saved for another field is refused and changes nothing. "NAME" alone, further down, has
    // too few parts.
    EXPECT_FALSE(other.restoreFromString("NAME^LNO^C02^C05"));
    EXPECT_FALSE(other.lAktiv);
    EXPECT_EQ(other.uVon.asString(), "");
    EXPECT_FALSE(k.restoreFromString("NAME"));

    SelectKriterium datum(*server, Symbol("DATUM"));
    EXPECT_TRUE(datum.restoreFromString("DATUM^LYES^D20120301^D20120331"));
    EXPECT_EQ(datum.uBis.asDate(), Date::fromYmd(2012, 3, 31));
    EXPECT_EQ(datum.saveToString(), "DATUM^LYES^D20120301^D20120331");
}

TEST_F(SelectionTest, TheLookupListIsReadOnceSortedAndHandedOutAsCopies) {
    const std::string orte = dataDir.file("ORTE.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        orte,
        Value::array({Value::array({"CODE", "C", 4, 0}), Value::array({"TEXT", "C", 20, 0})})));
    // The criterion opens SelLookup by its class name, so the path and the count go through
    // statics. The count is set to 0 here because it outlives a test.
    SelLookup::file = orte;
    SelLookup::opens = 0;

    SelectKriterium k(*server, Symbol("ORT"), {}, Value(Symbol("SELLOOKUP")), Value(Symbol("CODE")),
                      Value(Symbol("TEXT")));
    EXPECT_TRUE(k.getLookupArray().empty());  // an empty table is read again next time
    EXPECT_EQ(SelLookup::opens, 1);
    {
        dbserver::DbServer t(orte, false);
        for (auto [code, text] :
             {std::pair{"02", "Zirl"}, {"01", "meran"}, {"03", "Bozen"}, {"04", "Ötz"}}) {
            EXPECT_TRUE(t.append());
            t.fieldPut(Value("CODE"), Value(code));
            t.fieldPut(Value("TEXT"), Value(text));
            EXPECT_TRUE(t.commit());
        }
        t.close();
    }
    core::Array first = k.getLookupArray();
    ASSERT_EQ(first.size(), 4u);
    std::vector<std::string> shown;
    for (const Value& e : first) shown.push_back((*e.asArray())[0].asString());
    // The order ignores case and puts Ö before Z; by plain bytes "meran" would come after "Zirl"
    // and "Ötz" last. The shown text is trimmed, while the value behind it keeps the field's
    // width: "03  ".
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Bozen [03]", "meran [01]", "Ötz [04]", "Zirl [02]"}));
    EXPECT_EQ((*first[0].asArray())[1].asString(), "03  ");
    first.clear();
    // Emptying the copy must not touch the criterion's own list. The count stays at 2, one open
    // for the empty table and one for the filled one; this call adds none.
    EXPECT_EQ(k.getLookupArray().size(), 4u);
    EXPECT_EQ(SelLookup::opens, 2);

    // Without a display field the bare values; a list given at creation is used as it is.
    SelectKriterium bare(*server, Symbol("ORT"), {}, Value(Symbol("SELLOOKUP")),
                         Value(Symbol("CODE")));
    bare.symDisplay = Symbol();
    const core::Array values = bare.getLookupArray();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].asString(), "01  ");
    SelectKriterium given(*server, Symbol("ORT"), {}, list({"z", "a"}));
    EXPECT_EQ(given.getLookupArray().size(), 2u);
    EXPECT_EQ(given.getLookupArray()[0].asString(), "z");
}

TEST_F(SelectionTest, TheCriteriaListRowTicksAndSwitchesOn) {
    SelectKriterium k(*server, Symbol("DATUM"), Value("Datum"));
    k.setVon(Value(Date::fromYmd(2012, 3, 1)));
    auto item = k.getLvItem();
    // State image 1 is an open box, 2 a ticked one. Making a row leaves lAktiv alone; passing an
    // existing row to getLvItem switches the criterion on, updates that row and hands it back.
    EXPECT_EQ(item->stateImageIndex(), 1);
    EXPECT_EQ(item->getText(Symbol("BESCHR")), "Datum");
    EXPECT_EQ(item->getValue(Symbol("BESCHR")).asSymbol(), Symbol("DATUM"));
    EXPECT_EQ(item->getText(Symbol("VON")), "01/03/2012");
    EXPECT_EQ(item->getText(Symbol("BIS")), "  /  /    ");
    EXPECT_FALSE(k.lAktiv);
    EXPECT_EQ(k.getLvItem(item), item);
    EXPECT_TRUE(k.lAktiv);
    EXPECT_EQ(item->stateImageIndex(), 2);
    EXPECT_EQ(k.getLvItem()->stateImageIndex(), 2);
}

}  // namespace
}  // namespace kb::selection::test
