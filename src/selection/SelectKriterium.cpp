/*
 * Decides whether a value from a record meets one criterion of the selection, and turns a
 * criterion into a list row or a layout line and back. The constructor takes caption, starting
 * bounds and lookup source from its arguments and the table; setVon and setBis trim text bounds.
 * checkValues settles logical, empty and non-text cases itself and hands the remaining texts to
 * checkText, where the mode flags choose between list, wildcard, word search and range. prepare
 * keeps upper-case copies of the bounds between those calls. saveToString and restoreFromString
 * rely on convertValueToString and convertStringToValue, which must agree on the type letters.
 */
#include "selection/SelectKriterium.h"

#include <algorithm>
#include <cstdlib>

#include "data/VirtFieldDbServer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Collation.h"
#include "platform/core/Object.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/ItemViews.h"

namespace kb::selection {

using core::Array;
using core::Symbol;
using core::Value;

// Only a VirtFieldDbServer in use can have such a property. For any other server the answer is
// false, and the callers here then read the name as a stored field.
bool hasComputedProperty(const dbserver::DbServer& server, const Symbol& name) {
    const auto* virt = dynamic_cast<const data::VirtFieldDbServer*>(&server);
    if (!virt || !server.used()) return false;
    const auto& list = virt->virtualFieldList();
    return std::any_of(
        list.begin(), list.end(),
        [&](const data::VirtFieldDbServer::VirtualField& f) { return f.name == name; });
}

Value computedProperty(dbserver::DbServer& server, const Symbol& name) {
    return server.send(name);
}

// Only the first character of each divider counts, and each one separates on its own. Pieces of
// nothing but blanks are dropped, the others keep their surrounding blanks: "A;;B,C" with ";" and
// "," gives "A", "B" and "C".
std::vector<std::string> splitString2Array(std::string_view text,
                                           const std::vector<std::string>& dividers) {
    std::vector<std::string> out;
    if (core::allTrimView(text).empty()) return out;
    std::string marks;
    for (const std::string& d : dividers)
        if (!d.empty()) marks += d[0];
    if (marks.empty()) {
        out.emplace_back(text);
        return out;
    }
    std::string piece;
    auto flush = [&] {
        if (!core::allTrimView(piece).empty()) out.push_back(piece);
        piece.clear();
    };
    for (char c : text) {
        if (marks.find(c) != std::string::npos)
            flush();
        else
            piece += c;
    }
    // The last piece has no divider behind it, so the loop has not stored it yet.
    flush();
    return out;
}

namespace {

// Into a new text rather than in place: GCC 12 sees an overlapping copy in an in-place replace
// of constant texts that cannot happen.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    // The search runs over the old text and resumes behind each match, so inserted text is not
    // searched again. The text to find must not be empty, or start would stop advancing.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, start)) {
        out.append(s, start, p - start);
        out.append(to);
        start = p + from.size();
    }
    if (start == 0) return;
    out.append(s, start);
    s = std::move(out);
}

}  // namespace

// Cuts pieces off the front until only blanks are left, so a final divider adds no entry: "a,,b,"
// gives "a", an empty text and "b". A piece that opens with the quote runs to its closing quote
// and may contain the divider.
std::vector<std::string> text2Array(std::string_view text, std::string_view divider,
                                    std::string_view quote) {
    std::vector<std::string> out;
    std::string rest(text);
    // An empty divider would be found at position 0 and take nothing off the rest, so the loop
    // would not end. It counts as not found instead, and an unquoted rest becomes one token.
    auto findDivider = [&divider](const std::string& s) {
        return divider.empty() ? std::string::npos : s.find(divider);
    };
    while (!core::allTrimView(rest).empty()) {
        std::string token;
        if (!quote.empty() && rest.compare(0, quote.size(), quote) == 0) {
            rest.erase(0, quote.size());
            for (;;) {
                const size_t p = rest.find(quote);
                // Without a closing quote everything left, dividers included, belongs to this
                // token.
                if (p == std::string::npos) {
                    token += rest;
                    rest.clear();
                    break;
                }
                if (rest.compare(p + quote.size(), quote.size(), quote) == 0) {
                    // A doubled quote stands for one.
                    token += rest.substr(0, p + quote.size());
                    rest.erase(0, p + 2 * quote.size());
                    continue;
                }
                if (p == 0 || rest[p - 1] != '\\') {
                    token += rest.substr(0, p);
                    rest.erase(0, p + quote.size());
                    // Text between the closing quote and the next divider is dropped: "a"x,b gives
                    // a and b.
                    const size_t d = findDivider(rest);
                    rest.erase(0, d != std::string::npos ? d + divider.size()
                                                         : std::min<size_t>(1, rest.size()));
                    break;
                }
                // The quote is escaped: the backslash goes, the quote stays, and the same token
                // continues behind it.
                token += rest.substr(0, p - 1);
                token += quote;
                rest.erase(0, p + quote.size());
            }
        } else {
            for (;;) {
                const size_t d = findDivider(rest);
                if (d == std::string::npos) {
                    token += rest;
                    rest.clear();
                    break;
                }
                if (d == 0 || rest[d - 1] != '\\') {
                    token += rest.substr(0, d);
                    rest.erase(0, d + divider.size());
                    break;
                }
                // An escaped divider does not separate: a\,b cut at the comma stays one token,
                // a,b.
                token += rest.substr(0, d - 1);
                token += divider;
                rest.erase(0, d + divider.size());
            }
        }
        // An escaped quote of the kind in use is resolved while a quoted piece is cut, so only the
        // other kinds are replaced here. Double backslashes come last, because the single one they
        // leave could otherwise be taken for the escape of a following quote.
        if (quote != "\"") replaceAll(token, "\\\"", "\"");
        if (quote != "'") replaceAll(token, "\\'", "'");
        replaceAll(token, "\\\\", "\\");
        out.push_back(std::move(token));
    }
    return out;
}

// The sign is taken off before the quotes, so -"red wine" sets lMissing and gives RED WINE. The
// word is kept in upper case because checkText searches in an upper-case text.
DsSearchWord::DsSearchWord(std::string_view word) {
    std::string w(word);
    if (!w.empty() && w[0] == '+') {
        lRequired = true;
        w.erase(0, 1);
    } else if (!w.empty() && w[0] == '-') {
        lMissing = true;
        w.erase(0, 1);
    }
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    cWord = core::upperAnsi(w);
}

// The first letter names the type, the rest is the trimmed text; 12.5 becomes "N12,5". Types
// without a letter give an empty text, which convertStringToValue reads as nil.
std::string convertValueToString(const Value& v) {
    switch (v.type()) {
        case core::ValueType::String:
            return "C" + core::allTrim(v.asString());
        case core::ValueType::Date:
            return "D" + v.asDate().dtos();
        case core::ValueType::Number: {
            std::string t = core::allTrim(v.toText());
            std::replace(t.begin(), t.end(), '.', ',');
            return "N" + t;
        }
        case core::ValueType::Logical:
            return v.asLogical() ? "LYES" : "LNO";
        default:
            return {};
    }
}

Value convertStringToValue(std::string_view text) {
    if (text.empty()) return {};
    const std::string rest(text.substr(1));
    switch (text[0]) {
        case 'C':
            return Value(rest);
        case 'D':
            return Value(core::Date::fromDtos(rest));
        case 'N': {
            std::string t = core::allTrim(rest);
            std::replace(t.begin(), t.end(), ',', '.');
            char* end = nullptr;
            const double n = std::strtod(t.c_str(), &end);
            if (end == t.c_str()) return Value(0);
            const size_t point = t.find('.');
            // For "N12,5" four characters are read and the point is at index 2, so 4 - 2 - 1 gives
            // one decimal. If reading stops before the point, the result is negative and is raised
            // to 0 below.
            const int decimals =
                point == std::string::npos ? 0 : static_cast<int>(end - t.c_str() - point - 1);
            return Value::number(n, -1, std::max(0, decimals));
        }
        case 'L':
            return Value(!rest.empty() &&
                         (rest[0] == 'Y' || rest[0] == 'y' || rest[0] == 'T' || rest[0] == 't'));
        default:
            return {};
    }
}

namespace {

// "Peter mueller" -> "Peter Mueller".
std::string properCase(std::string_view text) {
    std::string out;
    bool wordStart = true;
    size_t i = 0;
    while (i < text.size()) {
        // UTF-8 continuation bytes (10xxxxxx) stay with their lead byte, so that an umlaut is
        // converted as a whole. Only a blank starts a new word.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string_view ch = text.substr(i, n);
        out += wordStart ? core::upperAnsi(ch) : core::lowerAnsi(ch);
        wordStart = ch == " ";
        i += n;
    }
    return out;
}

Value readField(dbserver::DbServer& server, const Symbol& field, bool access) {
    return access ? computedProperty(server, field) : server.fieldGet(Value(field));
}

// The comparison may have no result. atLeast and atMost then both answer false, so such a value
// lies in no range.
std::optional<int> compareGerman(const Value& a, const Value& b) {
    return core::compareValues(a, b, false, core::TextOrder::German);
}

bool atLeast(const Value& v, const Value& bound) {
    const auto c = compareGerman(v, bound);
    return c && *c >= 0;
}

bool atMost(const Value& v, const Value& bound) {
    const auto c = compareGerman(v, bound);
    return c && *c <= 0;
}

bool sameText(const Value& a, const Value& b) {
    return a.isString() && b.isString() &&
           core::collateGerman(core::allTrimView(a.asString()), core::allTrimView(b.asString())) ==
               0;
}

}  // namespace

SelectKriterium::SelectKriterium(dbserver::DbServer& server, const Symbol& field,
                                 const Value& caption, const Value& lookup, const Value& valueSym,
                                 const Value& displaySym, const Value& order)
    : symField(field) {
    // A given text wins, then the label of the data field, then the field name in proper case.
    if (caption.isString()) {
        cBeschr = caption.asString();
    } else if (auto df = server.dataField(Value(field))) {
        const auto& label = df->hyperLabel();
        cBeschr = label ? label->caption() : properCase(field.name());
    } else {
        cBeschr = properCase(field.name());
    }
    lAccess = hasComputedProperty(server, field);

    // The bounds start as the blank record at the end of the table gives the field.
    if (server.eof()) {
        uVon = readField(server, field, lAccess);
    } else {
        // The position is restored while notification is still suspended, so the short trip past
        // the end stays silent. Resetting it before goTo would announce the move back.
        const uint32_t rec = server.recNo();
        server.suspendNotification();
        server.goPastEnd();
        uVon = readField(server, field, lAccess);
        server.goTo(rec);
        server.resetNotification();
    }
    uBis = uVon;
    // uVon holds the value as read; the setters trim text and fill cVon and cBis.
    setVon(uVon);
    setBis(uBis);

    if (lookup.isSymbol()) {
        // Only names are kept here; the lookup table is not created before getLookupArray needs
        // it. Without valueSym or displaySym the criterion's own field name is looked for in that
        // table.
        symServer = lookup.asSymbol();
        symValue = valueSym.isSymbol() ? valueSym.asSymbol() : field;
        symDisplay = displaySym.isSymbol() ? displaySym.asSymbol() : field;
    } else if (lookup.isArray() && lookup.asArray()) {
        aLookup = *lookup.asArray();
    }
    if (order.isString()) cOrder = order.asString();
}

void SelectKriterium::setVon(const Value& v) {
    uVon = v;
    if (v.isString()) {
        uVon = Value(core::allTrim(v.asString()));
        cVon = uVon.asString();
    }
}

void SelectKriterium::setBis(const Value& v) {
    uBis = v;
    if (v.isString()) {
        uBis = Value(core::allTrim(v.asString()));
        // The added character places cBis, compared byte by byte, behind ASCII texts that merely
        // continue the bound: MEIER still comes before MEI with it. uBis stays without it.
        cBis = uBis.asString() + "\xC3\xBF";  // ÿ
    }
}

void SelectKriterium::prepare() {
    const core::ArrayPtr bis = uBis.isArray() ? uBis.asArray() : nullptr;
    const std::string von = uVon.isString() ? uVon.asString() : std::string();
    // Runs for every text checked, so unchanged bounds must return at once. The list is recognised
    // by its pointer, so a changed list has to arrive as a new array.
    if (prepared_ && preparedBis_ == bis && preparedVon_ == von) return;
    prepared_ = true;
    preparedVon_ = von;
    preparedBis_ = bis;
    vonUpper_ = core::upperAnsi(core::allTrim(von));
    bisUpper_.clear();
    if (bis)
        for (const Value& e : *bis) bisUpper_.push_back(core::upperAnsi(e.toText()));
}

bool SelectKriterium::checkText(const std::string& v) {
    prepare();
    const std::string t = core::upperAnsi(v);
    auto anyPiece = [&](const std::function<bool(const std::string&)>& hit) {
        for (const std::string& piece : splitString2Array(t, aDivider))
            if (hit(piece)) return true;
        return false;
    };
    auto inBis = [this](const std::string& s) {
        return std::find(bisUpper_.begin(), bisUpper_.end(), s) != bisUpper_.end();
    };
    // With lList the value itself holds several entries, and one matching piece is enough. With
    // lMultiple the accepted entries come from the array in uBis instead of the single uVon, so
    // this combination must be tested before either flag alone.
    if (lMultiple && lList) return anyPiece(inBis);
    if (lList) return anyPiece([this](const std::string& p) { return p == vonUpper_; });
    if (lMultiple && lWildcard)
        return std::any_of(bisUpper_.begin(), bisUpper_.end(),
                           [&t](const std::string& e) { return t.find(e) != std::string::npos; });
    if (lMultiple) return inBis(t);
    if (lWildcard) return t.find(vonUpper_) != std::string::npos;
    if (lGoogle) {
        // One excluded word found, or one required word absent, ends the check. Otherwise at least
        // one word must be found, so a list of only "-" words matches nothing. With +ROT and BLAU,
        // ROTWEIN passes and BLAU fails.
        int count = 0;
        for (const DsSearchWord& w : aGoogle) {
            // An empty word (a lone "+" or "-", two blanks in a row) says nothing.
            if (w.cWord.empty()) continue;
            if (t.find(w.cWord) != std::string::npos) {
                if (w.lMissing) return false;
                ++count;
            } else if (w.lRequired) {
                return false;
            }
        }
        return count > 0;
    }
    // Equal bounds ask for this one text, compared without outer blanks, instead of a range.
    if (sameText(uVon, uBis)) return sameText(Value(v), uVon);
    return atLeast(Value(v), uVon) && atMost(Value(v), uBis);
}

bool SelectKriterium::checkValues(Value v, const core::ObjectPtr& server) {
    // A criterion that is switched off lets every value pass.
    if (!lAktiv) return true;
    // The block's result replaces the value and goes through the same tests below. A logical
    // result therefore decides directly, unless uVon is logical too and is compared with it.
    if (uBlock && server) {
        const Value args[] = {Value(server), v, uVon, uBis};
        v = uBlock->eval(core::Args(args, 4));
    }
    if (v.isString()) v = Value(core::allTrim(v.asString()));

    if (uVon.isLogical() && v.isLogical()) return v.asLogical() == uVon.asLogical();
    if (v.isLogical()) return v.asLogical();
    const bool vonEmpty = uVon.empty(), bisEmpty = uBis.empty();
    // An active criterion with both bounds empty selects the records whose value is empty.
    if (vonEmpty && bisEmpty) return v.empty();
    // An empty upper bound leaves the range open only in plain range mode; the other modes do not
    // read uBis as an upper limit.
    if (bisEmpty && !lWildcard && !lMultiple && !lList && !lGoogle) return atLeast(v, uVon);
    if (vonEmpty) return atMost(v, uBis);
    if (!v.isString()) return atLeast(v, uVon) && atMost(v, uBis);
    return checkText(v.asString());
}

// The list is built on the first call and kept in aLookup; a list given to the constructor is
// returned as it is. While the result is empty, each call tries the table again.
Array SelectKriterium::getLookupArray() {
    if (!aLookup.empty() || symServer.name().empty() || symValue.name().empty()) return aLookup;
    aLookup.clear();
    auto object = core::ClassRegistry::instance().create(symServer);
    auto lookup = std::dynamic_pointer_cast<dbserver::DbServer>(object);
    if (!lookup || !lookup->used()) return aLookup;
    const bool hasDisplay = !symDisplay.name().empty();
    // A computed display property takes precedence over a stored field. If the name is neither,
    // the bare values are listed.
    const bool displayComputed = hasDisplay && hasComputedProperty(*lookup, symDisplay);
    const bool displayStored = hasDisplay && lookup->fieldPos(Value(symDisplay)) > 0;
    for (lookup->goTop(); !lookup->eof(); lookup->skip(1)) {
        const Value val = lookup->fieldGet(Value(symValue));
        if (displayComputed) {
            aLookup.push_back(Value::array(
                {Value(val.toText() + "\t" + computedProperty(*lookup, symDisplay).toText()),
                 val}));
        } else if (displayStored) {
            // An entry is a pair of shown text and value: value 7 with display Nord is shown as
            // "Nord [7]", while 7 remains the second element.
            const std::string shown = core::rTrim(lookup->fieldGet(Value(symDisplay)).toText());
            aLookup.push_back(
                Value::array({Value(shown + " [" + core::rTrim(val.toText()) + "]"), val}));
        } else {
            aLookup.push_back(val);
        }
    }
    lookup->close();
    // Pairs are sorted by their shown text, bare values by themselves. Entries with equal keys
    // keep the order of the table.
    auto key = [](const Value& e) -> const Value& {
        if (e.isArray() && e.asArray() && !e.asArray()->empty()) return e.asArray()->front();
        return e;
    };
    std::stable_sort(aLookup.begin(), aLookup.end(), [&key](const Value& a, const Value& b) {
        const Value& x = key(a);
        const Value& y = key(b);
        if (x.isString() && y.isString()) return core::lessGerman(x.asString(), y.asString());
        const auto c = core::compareValues(x, y, true);
        return c && *c < 0;
    });
    return aLookup;
}

// Without an item a new row is made whose state image follows lAktiv. Passing an existing row
// refreshes it and also switches the criterion on.
std::shared_ptr<gui::ListViewItem> SelectKriterium::getLvItem(
    std::shared_ptr<gui::ListViewItem> item) {
    if (!item) {
        item = std::make_shared<gui::ListViewItem>();
        item->setStateImageIndex(lAktiv ? 2 : 1);
    } else {
        lAktiv = true;
        item->setStateImageIndex(2);
    }
    auto text = [](const Value& v) { return v.isNil() ? std::string() : v.toText(); };
    item->setText(Symbol("BESCHR"), cBeschr);
    // The caption column carries the field symbol as its value, which ties the row to its field
    // whatever the caption says.
    item->setValue(Symbol("BESCHR"), Value(symField));
    item->setText(Symbol("VON"), text(uVon));
    item->setValue(Symbol("VON"), uVon);
    item->setText(Symbol("BIS"), text(uBis));
    item->setValue(Symbol("BIS"), uBis);
    return item;
}

// Field ORT, switched on, with the bounds A and M gives "ORT^LYES^CA^CM".
std::string SelectKriterium::saveToString() const {
    return core::upperAnsi(symField.name()) + "^" + convertValueToString(Value(lAktiv)) + "^" +
           convertValueToString(uVon) + "^" + convertValueToString(uBis);
}

// A line for another field, or one with fewer than two pieces, returns false and changes nothing.
// Bounds missing from a shorter line keep their present values.
bool SelectKriterium::restoreFromString(std::string_view text) {
    std::vector<std::string> pieces;
    if (auto parts = core::string2Array(text, "^"))
        for (const Value& p : *parts) pieces.push_back(p.toText());
    if (pieces.size() < 2 || pieces[0] != core::upperAnsi(symField.name())) return false;
    const Value aktiv = convertStringToValue(pieces[1]);
    if (aktiv.isLogical()) lAktiv = aktiv.asLogical();
    // Going through the setters trims the text again and keeps cVon and cBis in step with the
    // restored bounds.
    if (pieces.size() > 2) setVon(convertStringToValue(pieces[2]));
    if (pieces.size() > 3) setBis(convertStringToValue(pieces[3]));
    return true;
}

}  // namespace kb::selection
