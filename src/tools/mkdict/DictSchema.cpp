/*
 * Describes the three dictionary tables as fixed data: file name, controlling tag, key expression
 * and columns. Each description is built on first use and then shared by reference for the rest of
 * the run. The source parser takes its text limits from the same columns through columnWidth, so a
 * changed width here also changes what the parser accepts.
 */
#include "tools/mkdict/DictSchema.h"

namespace kb::tools::mkdict {
namespace {

rdd::FieldInfo f(const char* name, char type, int length, int decimals = 0) {
    rdd::FieldInfo fi;
    fi.name = name;
    fi.type = type;
    fi.length = length;
    fi.decimals = decimals;
    return fi;
}

DictTableSchema makeTables() {
    // STR pads the position to three places, so that field 2 ("  2") sorts before field 10 (" 10")
    // within its table.
    return {"TABLES.DBF", "XTABLE", "XTABLE+STR(XPOS,3)",
            rdd::DbfStructure(
                {f("XTABLE", 'C', 10), f("XPOS", 'N', 3), f("XFIELDNAME", 'C', 10),
                 f("XFIELDTYPE", 'C', 1), f("XFIELDLEN", 'N', 3), f("XFIELDDEC", 'N', 2),
                 f("XCAPTION", 'C', 60), f("XCAPTIONI", 'C', 60), f("XDESCRIPT", 'C', 80),
                 f("XDESCRIPTI", 'C', 80), f("XHELPCONTX", 'C', 30), f("XFIELDSPEC", 'C', 10),
                 f("XPICTURE", 'C', 40), f("XVALID", 'C', 120), f("XVALIDDIAG", 'C', 80),
                 f("XLOOKUP", 'C', 10), f("XLOOKORDER", 'C', 10), f("XLOOKEXPR", 'C', 80)})};
}

// XLENGTHHEL stands for the eleven-letter XLENGTHHELP: a DBF field name holds ten.
DictTableSchema makeFieldSpecs() {
    return {"FIELDSPC.DBF", "XFIELDSPC", "UPPER(XFIELDSPEC)",
            rdd::DbfStructure(
                {f("XFIELDSPEC", 'C', 10), f("XCAPTION", 'C', 40),   f("XDESCRIPT", 'C', 80),
                 f("XHELPCONTX", 'C', 30), f("XPICTURE", 'C', 40),   f("XTYPEDIAG", 'C', 80),
                 f("XTYPEHELP", 'C', 30),  f("XLENGTHDIA", 'C', 80), f("XLENGTHHEL", 'C', 30),
                 f("XREQUIRED", 'L', 1),   f("XREQUDIAG", 'C', 80),  f("XREQUHELP", 'C', 30),
                 f("XMINLENGTH", 'N', 3),  f("XMINLENDIA", 'C', 80), f("XMINLENHLP", 'C', 30),
                 f("XMINRANGE", 'C', 20),  f("XMAXRANGE", 'C', 20),  f("XRANGEDIAG", 'C', 80),
                 f("XRANGEHELP", 'C', 30), f("XVALID", 'C', 120),    f("XVALIDDIAG", 'C', 80),
                 f("XVALIDHELP", 'C', 30)})};
}

DictTableSchema makeIndexTags() {
    // XNR has two digits in column and key, which leaves room for tag numbers up to 99; the parser
    // refuses a table with more tags.
    return {"INDEXT.DBF", "XINDEXT", "XTABLE+STR(XNR,2)",
            rdd::DbfStructure({f("XTABLE", 'C', 10), f("XNR", 'N', 2), f("XORDER", 'C', 10),
                               f("XEXPR", 'C', 120), f("XDESC", 'L', 1), f("XCOND", 'C', 120),
                               f("XHIDDEN", 'L', 1), f("XDESCRIPT", 'C', 40),
                               f("XDESCRIPTI", 'C', 40)})};
}

}  // namespace

const DictTableSchema& tablesSchema() {
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid and does not depend on initialisation order between source files.
    static const DictTableSchema s = makeTables();
    return s;
}
const DictTableSchema& fieldSpecSchema() {
    static const DictTableSchema s = makeFieldSpecs();
    return s;
}
const DictTableSchema& indexTagSchema() {
    static const DictTableSchema s = makeIndexTags();
    return s;
}

std::vector<const DictTableSchema*> dictionarySchemas() {
    // The pointers lead to the shared statics; the caller must not delete them.
    return {&tablesSchema(), &fieldSpecSchema(), &indexTagSchema()};
}

int columnWidth(const DictTableSchema& schema, const std::string& field) {
    int pos = schema.structure.fieldPos(field);
    // fieldPos counts from 1 and gives 0 for an unknown name, hence the early return and the minus
    // 1 below.
    if (pos == 0) return 0;
    const auto& fi = schema.structure.fields()[pos - 1];
    // A column that is not of type C also gives 0: XPOS yields 0, XCAPTION of TABLES.DBF yields
    // 60.
    return fi.type == 'C' ? fi.length : 0;
}

}  // namespace kb::tools::mkdict
