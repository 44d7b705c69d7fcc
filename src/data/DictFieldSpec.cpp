/*
 * Builds a field's specification from its dictionary rows and runs the record rules that the
 * dictionary attaches to fields. The caller stands the tables server on the field's row; build
 * then finds the shared specification row by name and merges the two, with the table row's own
 * texts winning. A rule is evaluated through a context that reads the record from the server it is
 * given. In both parts a run-time error becomes a break caught by the nearest protect, so a faulty
 * dictionary text ends in a message box while the caller carries on.
 */
#include "data/DictFieldSpec.h"

#include "data/GeneralDbServer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Value;
using dbserver::HyperLabel;
using dbserver::HyperLabelPtr;

KB_DEFINE_CLASS(Dict2Fs, dbserver::FieldSpec, KB_METHOD_AS(Dict2Fs, "CDICTPICTURE", dictPicture),
                KB_METHOD_AS(Dict2Fs, "CLOOKUP", lookup),
                KB_METHOD_AS(Dict2Fs, "CLOOKORDER", lookOrder),
                KB_METHOD_AS(Dict2Fs, "CLOOKEXPR", lookExpr))

namespace {

// Position 0 means the table has no such column; the answer is then a default Value, and fieldGet
// is not asked.
Value field(dbserver::DbServer& s, const std::string& name) {
    int pos = s.fieldPos(Value(name));
    return pos ? s.fieldGet(Value(pos)) : Value();
}

// The caption stays empty; the message takes the place of the label's description.
HyperLabelPtr diag(const std::string& name, const std::string& message, const std::string& help) {
    return std::make_shared<HyperLabel>(core::Symbol(name), std::string(), message, help);
}

// True for "@!", false for "@R 999": a blank separates the functions from a template, so only the
// first still needs one appended.
bool isFunctionOnly(const std::string& picture) {
    return !picture.empty() && picture[0] == '@' && picture.find(' ') == std::string::npos;
}

// The field-specs row of the name: the controlling order's seek when the table has one, else a
// walk over the rows. Only a row of exactly that name counts.
bool findSpecRow(dbserver::DbServer& specs, const std::string& name) {
    // Only the row's side is upper-cased here, so the caller must pass the name in upper case
    // already.
    auto matches = [&] { return core::upperAnsi(fieldText(specs, "XFIELDSPEC")) == name; };
    if (!specs.used()) return false;
    if (specs.table()->order() > 0) {
        if (!specs.seek(Value(name))) return false;
        for (; !specs.eof(); specs.skip(1)) {
            if (matches()) return true;
            // The seek may land among longer names that begin alike. Looking for "ORT", a row
            // "ORT2" is passed over, while "PLZ" ends the walk, which relies on the order being
            // sorted by this name.
            if (core::upperAnsi(fieldText(specs, "XFIELDSPEC")).rfind(name, 0) != 0) return false;
        }
        return false;
    }
    for (specs.goTop(); !specs.eof(); specs.skip(1))
        if (matches()) return true;
    return false;
}

}  // namespace

std::string languageSuffix() {
    std::string s = core::resString(5371, "D");
    return s == "D" ? std::string() : s;
}

Dict2Fs::Dict2Fs(HyperLabelPtr label, char type, int length, int decimals)
    : FieldSpec(std::move(label), type, length, decimals) {}

std::shared_ptr<Dict2Fs> Dict2Fs::build(const std::string& specNameIn, dbserver::DbServer& tables,
                                        dbserver::DbServer& specs) {
    KB_ROUTINE("DICT2FS:INIT");
    std::string suffix = languageSuffix();
    std::string name = fieldText(tables, "XFIELDNAME");
    // Upper case is what findSpecRow compares with.
    std::string specName = core::upperTrim(specNameIn);
    // With the suffix "I" the column XCAPTIONI is read first, and XCAPTION only when that gives
    // nothing; the description follows the same pattern.
    std::string caption = suffix.empty() ? std::string() : fieldText(tables, "XCAPTION" + suffix);
    if (caption.empty()) caption = fieldText(tables, "XCAPTION");
    std::string descript = suffix.empty() ? std::string() : fieldText(tables, "XDESCRIPT" + suffix);
    if (descript.empty()) descript = fieldText(tables, "XDESCRIPT");
    std::string typeText = fieldText(tables, "XFIELDTYPE");
    // Only the first letter counts, and an empty type means character. The cast to unsigned char
    // is needed because toupper is undefined for negative char values.
    char type = typeText.empty()
                    ? 'C'
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(typeText[0])));
    int length = static_cast<int>(field(tables, "XFIELDLEN").asNumber());
    int decimals = static_cast<int>(field(tables, "XFIELDDEC").asNumber());
    std::string help = fieldText(tables, "XHELPCONTX");

    std::shared_ptr<Dict2Fs> fs;
    // A hit leaves specs standing on the row that the whole branch reads, so nothing in it may
    // move that server.
    if (!specName.empty() && findSpecRow(specs, specName)) {
        // The specification row only fills gaps. This has to come before the label is made, which
        // is given these texts.
        if (caption.empty()) caption = fieldText(specs, "XCAPTION");
        if (descript.empty()) descript = fieldText(specs, "XDESCRIPT");
        if (help.empty()) help = fieldText(specs, "XHELPCONTX");
        fs = std::make_shared<Dict2Fs>(
            std::make_shared<HyperLabel>(core::Symbol(name), caption, descript, help), type, length,
            decimals);
        std::string picture = fieldText(specs, "XPICTURE");
        if (!picture.empty()) {
            // "@!" on a field of length 5 becomes "@! #####"; a memo keeps the bare function. The
            // max keeps a negative length from turning into a huge size_t.
            if (isFunctionOnly(picture) && type != 'M')
                picture += " " + std::string(static_cast<size_t>(std::max(0, length)), '#');
            fs->dictPicture_ = picture;
            fs->setPicture(picture);
        }
        if (std::string d = fieldText(specs, "XTYPEDIAG"); !d.empty())
            fs->setTypeDiagnostic(diag(name, d, fieldText(specs, "XTYPEHELP")));
        // The ten-letter column stands for the help of the length diagnostic.
        std::string lengthHelp = specs.fieldPos(Value("XLENGTHHELP"))
                                     ? fieldText(specs, "XLENGTHHELP")
                                     : fieldText(specs, "XLENGTHHEL");
        if (std::string d = fieldText(specs, "XLENGTHDIA"); !d.empty())
            fs->setLengthDiagnostic(diag(name, d, lengthHelp));
        // Without a text of its own the required rule still gets a diagnostic: the general message
        // 3049 with the help "FS_REQUIRED".
        if (field(specs, "XREQUIRED").asLogical()) {
            std::string d = fieldText(specs, "XREQUDIAG");
            fs->setRequired(
                true, d.empty()
                          ? diag(name, core::resString(3049, "Feld wird benötigt"), "FS_REQUIRED")
                          : diag(name, d, fieldText(specs, "XREQUHELP")));
        }
        // Zero is accepted as a minimum; a negative or non-numeric value sets none.
        Value minLength = field(specs, "XMINLENGTH");
        if (minLength.isNumber() && minLength.asNumber() >= 0)
            fs->setMinLength(
                static_cast<int>(minLength.asNumber()),
                diag(name, fieldText(specs, "XMINLENDIA"), fieldText(specs, "XMINLENHLP")));
        Value lower = field(specs, "XMINRANGE"), upper = field(specs, "XMAXRANGE");
        // One filled bound is enough; the other is handed on empty.
        if (!lower.empty() || !upper.empty())
            fs->setRange(
                lower, upper,
                diag(name, fieldText(specs, "XRANGEDIAG"), fieldText(specs, "XRANGEHELP")));
        Value validRaw = field(specs, "XVALID");
        std::string valid = fieldText(specs, "XVALID");
        if (!valid.empty()) {
            std::string failure;
            core::BlockPtr block;
            {
                // The error object travels with the break, so the recovery function below can take
                // its description. The enclosing braces remove this handler before any message box
                // opens.
                core::ErrorHandlerScope evalError([](core::Error& e) -> Value {
                    core::breakTo(Value(std::make_shared<core::ErrorObject>(e)));
                    return Value(false);
                });
                bool done = core::protect(
                    [&] {
                        // The text is evaluated, and its result must itself be a block: "{|x| x >
                        // 0}" yields one, "1 + 2" yields a number and is reported.
                        Value v = macro::evaluate(valid);
                        if (v.isBlock())
                            block = v.asBlock();
                        else
                            failure = "kein Codeblock";
                    },
                    [&](const Value& v) {
                        auto eo = std::dynamic_pointer_cast<core::ErrorObject>(v.asObject());
                        failure = eo ? (eo->error.description.empty()
                                            ? core::genCodeText(eo->error.genCode)
                                            : eo->error.description)
                                     : std::string("?");
                    });
                // Gives an aborted evaluation a non-empty reason, since the test below takes an
                // empty one as success.
                if (!done && failure.empty()) failure = "?";
            }
            if (block && failure.empty()) {
                fs->setValidation(block, diag(name, fieldText(specs, "XVALIDDIAG"),
                                              fieldText(specs, "XVALIDHELP")));
            } else {
                core::errBox(Value(), Value(core::resString(5379, "Fehler beim Auswerten von:") +
                                            (validRaw.isString() ? validRaw.asString() : valid) +
                                            "\r" + failure));
            }
        }
    } else {
        // No specification row: the label, picture and sizes come from the table row alone. Here
        // the filler is "X", so "@!" with length 5 becomes "@! XXXXX", for memo fields as well.
        fs = std::make_shared<Dict2Fs>(
            std::make_shared<HyperLabel>(core::Symbol(name), caption, descript, help), type, length,
            decimals);
        std::string picture = fieldText(tables, "XPICTURE");
        if (!picture.empty()) {
            if (isFunctionOnly(picture))
                picture += " " + std::string(static_cast<size_t>(std::max(0, length)), 'X');
            fs->dictPicture_ = picture;
            fs->setPicture(picture);
        }
    }
    // The lookup texts belong to the table row, whether or not a specification row was found.
    fs->lookup_ = core::upperAnsi(fieldText(tables, "XLOOKUP"));
    fs->lookOrder_ = core::upperAnsi(fieldText(tables, "XLOOKORDER"));
    fs->lookExpr_ = core::upperAnsi(fieldText(tables, "XLOOKEXPR"));
    return fs;
}

// --- record rules

namespace {

// The record a rule sees: the server's fields through its own (buffered) field access; other
// aliases read the tables of the other work areas.
class RuleContext : public macro::EvalContext {
  public:
    explicit RuleContext(dbserver::DbServer& s) : server_(s), tableContext_(s.context()) {}
    // The sign of a handle tells its source: the server's field 3 is 3, handle 5 of the table
    // context is -5, and 0 means not found. An empty alias or the server's own name tries the
    // server first.
    int fieldHandle(const core::Symbol& alias, const core::Symbol& name) override {
        if (alias.name().empty() || alias == server_.nameSym()) {
            int pos = server_.fieldPos(Value(name));
            if (pos) return pos;
        }
        int h = tableContext_.fieldHandle(alias, name);
        return h ? -h : 0;
    }
    core::Value fieldValue(int handle) override {
        return handle > 0 ? server_.fieldGet(Value(handle)) : tableContext_.fieldValue(-handle);
    }
    char fieldType(int handle) override {
        if (handle < 0) return tableContext_.fieldType(-handle);
        auto spec = server_.fieldSpec(Value(handle));
        return spec ? spec->type() : 0;
    }
    bool hasAlias(const core::Symbol& alias) override { return tableContext_.hasAlias(alias); }
    bool deleted() override { return server_.deleted(); }
    int64_t recNo() override { return server_.recNo(); }

  private:
    // Both are references, so the context must not outlive the server; checkValue makes one for
    // each call.
    dbserver::DbServer& server_;
    macro::EvalContext& tableContext_;
};

}  // namespace

// A negative position becomes 0; cast directly, -1 would turn into 65535.
DictValidBlock::DictValidBlock(int fieldPos, std::string validString, std::string validMsg)
    : fieldPos_(static_cast<uint16_t>(std::max(0, fieldPos))),
      validString_(std::move(validString)),
      validMsg_(std::move(validMsg)) {}

bool DictValidBlock::checkValue(dbserver::DbServer& server, const core::ObjectPtr& owner) {
    KB_ROUTINE("DICTVALIDBLOCK:CHECKVALUE");
    // Starts as passed; only a logical result of the rule can change it.
    bool result = true;
    RuleContext context(server);
    core::ErrorHandlerScope breakOut([](core::Error& e) -> Value {
        core::breakTo(Value(std::make_shared<core::ErrorObject>(e)));
        return Value(false);
    });
    bool failed = false;
    core::protect(
        [&] {
            // Compiled without a context, since evalIn supplies one on each run. A text that gives
            // no block is tried again at the next check.
            if (!block_) block_ = macro::compile(validString_);
            if (!block_) {
                failed = true;
                return;
            }
            Value v = block_->evalIn(&context);
            if (v.isLogical())
                result = v.asLogical();
            else
                core::errBox(
                    Value(owner),
                    Value(core::resString(5390, "Validblock gibt keinen logischen Wert zurück!")));
        },
        [&](const Value&) { failed = true; });
    // A failed compile and a run-time error both end here, with the rule's text in the box.
    if (failed)
        core::errBox(Value(owner), Value(core::resString(5379, "Fehler beim Auswerten von:") +
                                         validString_ + "!"));
    return result;
}

}  // namespace kb::data
