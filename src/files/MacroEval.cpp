/*
 * Turns a variable name into a value and renders that value as text of a requested width. The
 * EvalVarEx constructor settles on one source, records it in a flag or a list position and takes
 * the value; getTextValue then renders again from that recorded source and fits the result to the
 * width. Entries of the process-wide list format themselves, with a picture if they have one. The
 * list and the variable store are static objects shared by all callers, and an EvalVarEx remembers
 * a list entry by position, so entries must keep their places while one is in use.
 */
#include "files/MacroEval.h"

#include <algorithm>
#include <set>

#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/macro/Transform.h"

namespace kb::files {

namespace {

// Text names are put in upper case, so "total" and "TOTAL" meet in one symbol; a name that is
// already a symbol is taken unchanged.
core::Symbol symbolOf(const core::Value& name) {
    if (name.isSymbol()) return name.asSymbol();
    return core::Symbol(core::upperAnsi(name.isString() ? name.asString() : name.toText()));
}

// Replaces every point, so the input must not contain points as thousands separators.
std::string withRunDecimalSep(std::string s) {
    for (char& c : s)
        if (c == '.') c = core::runtime().decimalSep;
    return s;
}

// Pads (left or right) to n characters, cutting what is longer.
std::string fit(const std::string& s, size_t n, bool left) {
    // Widths count characters, not bytes: an umlaut takes one place although UTF-8 stores it in
    // two bytes.
    size_t len = core::utf8Length(s);
    if (len >= n) return std::string(core::utf8Left(s, n));
    return left ? std::string(n - len, ' ') + s : s + std::string(n - len, ' ');
}

// A missing or non-numeric length becomes 0, which the callers read as "no width given".
int lengthOf(const core::Value& v) {
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

std::set<std::string>& reportedNames() {
    static std::set<std::string> names;
    return names;
}

}  // namespace

std::vector<std::shared_ptr<EvalVariable>>& evalVariableList() {
    static std::vector<std::shared_ptr<EvalVariable>> list;
    return list;
}

// The pointer leads into the store's own vectors, so a caller must copy the value before the store
// changes.
const core::Value* MemVarStore::find(const core::Symbol& name) const {
    for (const auto& [n, v] : publics)
        if (n == name) return &v;
    for (const auto& [n, v] : privates)
        if (n == name) return &v;
    return nullptr;
}

MemVarStore& memVars() {
    static MemVarStore store;
    return store;
}

bool isMemVar(const core::Symbol& name) {
    return memVars().find(name) != nullptr;
}

EvalVariable::EvalVariable(const core::Value& name, core::Value value, const core::Value& picture)
    : symName(symbolOf(name)), uValue(std::move(value)) {
    if (picture.isString() && !picture.asString().empty()) cPicture = picture.asString();
}

std::string EvalVariable::getTextValue(const core::Value& lengthArg) {
    int length = lengthOf(lengthArg);
    std::string text;
    bool number = uValue.isNumber();
    if (cPicture.empty()) {
        text = EvalVarEx::asString(uValue, lengthArg);
    } else {
        text = macro::transform(uValue, cPicture);
        if (length != 0) {
            // A number that is too wide becomes asterisks, because a cut number would read as a
            // different one: "1234,50" at width 5 gives "*****", at width 9 it gets two blanks in
            // front.
            if (number && static_cast<int>(core::utf8Length(core::allTrim(text))) > length)
                text = std::string(static_cast<size_t>(length), '*');
            else
                text =
                    fit(number ? core::allTrim(text) : text, static_cast<size_t>(length), number);
        }
    }
    // Matters for text from asString, which leaves texts, dates and logicals at their own length;
    // the picture branch has already reached the exact width.
    if (length > 0 && static_cast<int>(core::utf8Length(text)) != length)
        text = fit(number ? core::allTrim(text) : text, static_cast<size_t>(length), number);
    cValue = text;
    return text;
}

std::string EvalVarEx::asString(const core::Value& v, const core::Value& lengthArg) {
    int length = lengthOf(lengthArg);
    switch (v.type()) {
        case core::ValueType::String:
            return v.asString();
        case core::ValueType::Date:
            return v.asDate().empty() ? std::string() : v.asDate().toText();
        case core::ValueType::Logical:
            return v.asLogical() ? ".T." : ".F.";
        case core::ValueType::Number:
            // Widths 1 to 4 go through qStr and wider ones through bF, whose text is returned as
            // it comes; without a positive width qStr gets -1 as the length.
            if (length > 0 && length < 5)
                return withRunDecimalSep(core::qStr(v, core::Value(length), core::Value(-1)));
            if (length >= 5) return core::bF(v, core::Value(length), core::Value(-1));
            return withRunDecimalSep(core::qStr(v, core::Value(-1), core::Value(-1)));
        case core::ValueType::Symbol:
            return "#" + v.asSymbol().name();
        default:
            return v.toText();
    }
}

EvalVarEx::EvalVarEx(const core::Value& name, const core::Value& server,
                     const core::Value& length) {
    symName = symbolOf(name);
    cName = symName.name();
    if (server.isObject()) oServer = server.asObject();

    const auto& list = evalVariableList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->symName == symName) {
            // Stored one-based, so that 0 can mean "not in the list".
            nArrPos = static_cast<uint32_t>(i + 1);
            uValue = list[i]->uValue;
            break;
        }
    }
    if (nArrPos == 0) {
        if (const core::Value* mv = memVars().find(symName)) {
            lMemVar = true;
            // This is a copy: later changes to the variable do not show in this object.
            uValue = *mv;
        } else if (oServer && oServer->isInstanceOf("DATASERVER") &&
                   oServer->respondsTo("FIELDPOS") &&
                   oServer->send("FIELDPOS", {core::Value(cName)}).asNumber() > 0) {
            lField = true;
            uValue = oServer->send("FIELDGET", {core::Value(cName)});
        } else if (oServer && oServer->respondsTo(symName)) {
            lIVar = true;
            uValue = oServer->send(symName);
        } else {
            // The insertion succeeds for the first appearance of a name, which limits the message
            // box to one per name.
            if (reportedNames().insert(cName).second)
                core::errBox(
                    core::Value(),
                    core::parmSubst(core::resString(5280, "Variable %1 nicht gefunden!"), cName));
            // No source flag is set here, so getTextValue starts from the cValue preset below; at
            // width 5 the constructor ends with "**ERR".
            uValue = core::Value("**ERROR**");
            cValue = "**ERROR**";
        }
    }
    cValue = getTextValue(length);
}

std::string EvalVarEx::getTextValue(const core::Value& lengthArg) {
    if (nArrPos != 0)
        cValue = evalVariableList()[nArrPos - 1]->getTextValue(lengthArg);
    else if (lMemVar)
        cValue = asString(uValue, lengthArg);
    else if (lField)
        cValue = oServer->send("FIELDGETFORMATTED", {core::Value(symName)}).asString();
    else if (lIVar)
        cValue = asString(uValue, lengthArg);

    int length = lengthOf(lengthArg);
    if (length > 0) {
        size_t n = static_cast<size_t>(length);
        if (uValue.isNumber()) {
            cValue = fit(core::allTrim(cValue), n, true);
        } else if (core::utf8Length(cValue) > n) {
            // Trailing blanks go first and leading ones only if the text is still too long: "
            // abcd " keeps its indent at width 6 but becomes "abcd " at width 5.
            std::string t = core::rTrim(cValue);
            if (core::utf8Length(t) > n) t = core::allTrim(t);
            cValue = fit(t, n, false);
        } else {
            cValue = fit(cValue, n, false);
        }
    }
    return cValue;
}

GetEvalVariable::GetEvalVariable(const core::Symbol& name) {
    for (const auto& v : evalVariableList())
        if (v->symName == name) {
            // Shares the entry with the list, so a change made through oVar reaches the list; oVar
            // stays null for an unknown name.
            oVar = v;
            break;
        }
}

std::vector<std::pair<core::Symbol, std::string>> GetEvalVariable::variableList() const {
    std::vector<std::pair<core::Symbol, std::string>> out;
    // Rendering also overwrites the cValue of each entry, although this method is const.
    for (const auto& v : evalVariableList()) out.emplace_back(v->symName, v->getTextValue());
    return out;
}

}  // namespace kb::files
