#pragma once
// One restriction of a data selection on one field: from- and to-value, an active switch, an
// optional pick list from a lookup table, and four matching modes (several values, contains,
// list field, word search). checkValues() decides per record; the model prepares the value
// lists and search words once per run (DataSelection::checkMultiple).
//
// The decision, for an active criterion, on the value v (converted by uBlock first, texts
// trimmed); the first step that applies decides:
//  1. uVon and v logicals: v equals uVon.       2. v logical: v.
//  3. both bounds empty: v is empty.            4. uBis empty, no mode: v >= uVon.
//  5. uVon empty: v <= uBis.                    6. v no text: uVon <= v <= uBis.
//  7. several values in a list field: a piece of v is one of the values (uBis).
//  8. list field: a piece of v is uVon.         9. several contained values: one occurs in v.
// 10. several values: v is one of them.        11. contains: uVon occurs in v.
// 12. word search: no "-" word, every "+" word, and at least one other word occurs in v.
// 13. equal bounds: v is that text.            14. uVon <= v <= uBis.
// Steps 7 to 12 compare in upper case. Texts order in the German order of platform/core (case
// ignored, "ß" as "ss"), with the prefix rule of the expression operators: a text that begins
// with a bound counts as equal to it. Equal bounds (step 13) ask for the same text, case
// ignored: the detail dialog upper-cases what the user types, and names are stored in mixed
// case.
//
// The string form of a criterion (saveToString / restoreFromString) is what a layout file
// stores: FIELD^L<YES|NO>^<typed from-value>^<typed to-value>.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"
#include "platform/dbserver/DbServer.h"

namespace kb::gui {
class ListViewItem;
}

namespace kb::selection {

// A server's computed property (a virtual field of its table class), found by name.
bool hasComputedProperty(const dbserver::DbServer& server, const core::Symbol& name);
core::Value computedProperty(dbserver::DbServer& server, const core::Symbol& name);

// The text cut at every divider (only each divider's first character counts); blank-only
// pieces are dropped, pieces are not trimmed. No dividers: the whole text is the one piece.
// A text of blanks gives no pieces.
std::vector<std::string> splitString2Array(std::string_view text,
                                           const std::vector<std::string>& dividers);
// Tokens of a search text: pieces between dividers, quoted pieces kept whole, a doubled quote
// standing for one, a backslash escaping a divider or a quote.
std::vector<std::string> text2Array(std::string_view text, std::string_view divider,
                                    std::string_view quote);

// One word of a word search: "+word" must occur, "-word" must not; quotes around it go.
struct DsSearchWord {
    explicit DsSearchWord(std::string_view word);
    std::string cWord;  // upper case
    bool lRequired = false;
    bool lMissing = false;
};

// The typed forms of the string form: "C" text, "D" YYYYMMDD, "N" number with the decimal
// comma, "L" YES/NO; anything else is the empty text and reads back as NIL.
std::string convertValueToString(const core::Value& value);
core::Value convertStringToValue(std::string_view text);

class SelectKriterium {
  public:
    // lookup: the class name (symbol) of the lookup table's server, or a list taken as the
    // pick list, or NIL. valueSym and displaySym default to the field; caption, when a text,
    // replaces the field's label. The bounds start as the field's value at the end of the
    // table (blanks, 0, the empty date, .F.); the server's position and notifications stay.
    SelectKriterium(dbserver::DbServer& server, const core::Symbol& field,
                    const core::Value& caption = {}, const core::Value& lookup = {},
                    const core::Value& valueSym = {}, const core::Value& displaySym = {},
                    const core::Value& order = {});

    // Whether the value passes; the server is handed to uBlock only.
    bool checkValues(core::Value value, const core::ObjectPtr& server = nullptr);
    // A copy of the pick list; read from the lookup table once (again only while the table
    // gave nothing), sorted in the German order.
    core::Array getLookupArray();

    // The row of the main dialog's criteria list: columns BESCHR, VON and BIS (text and value),
    // ticked when active. A row given back after the user edited the criterion switches it on.
    std::shared_ptr<gui::ListViewItem> getLvItem(std::shared_ptr<gui::ListViewItem> item = {});

    std::string saveToString() const;
    // False, with nothing changed, for a text of fewer than two pieces or of another field.
    bool restoreFromString(std::string_view text);

    // Sets the from- or to-value as the dialogs and layouts do: a text is trimmed and mirrored
    // in cVon / cBis.
    void setVon(const core::Value& v);
    void setBis(const core::Value& v);

    core::Symbol symField;
    core::Value uVon;
    core::Value uBis;
    std::string cVon;
    std::string cBis;
    std::string cBeschr;
    bool lAktiv = false;
    core::Symbol symServer;
    core::Symbol symDisplay;
    core::Symbol symValue;
    core::Array aLookup;
    std::string cOrder;
    bool lMultiple = false;
    bool lWildcard = false;
    bool lList = false;
    bool lGoogle = false;
    std::vector<DsSearchWord> aGoogle;
    std::vector<std::string> aDivider{",", " ", "-", "/", "+", ";"};
    core::BlockPtr uBlock;
    bool lAccess = false;

  private:
    bool checkText(const std::string& v);
    // The upper-case forms of the bounds, made again only when the bounds changed.
    void prepare();

    bool prepared_ = false;
    std::string preparedVon_;
    core::ArrayPtr preparedBis_;
    std::string vonUpper_;
    std::vector<std::string> bisUpper_;
};

using SelectKriteriumPtr = std::shared_ptr<SelectKriterium>;

}  // namespace kb::selection
