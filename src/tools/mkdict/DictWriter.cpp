/*
 * Turns a parsed Dictionary into database files in a target folder, in two phases. First writeOne
 * creates, fills and indexes each schema's table under a temporary name; a failure there removes
 * the temporaries and ends the run. Then each index and its table are renamed to their final
 * names, one pair after the other. Table errors raised anywhere in between reach the handler
 * installed in writeDictionary, which appends them to the result's errors, and result.ok turns
 * true only after the last rename.
 */
#include "tools/mkdict/DictWriter.h"

#include <filesystem>

#include "platform/core/Error.h"
#include "platform/rdd/DbfTable.h"
#include "tools/mkdict/DictSchema.h"

namespace kb::tools::mkdict {

namespace fs = std::filesystem;
using core::Value;

std::string temporaryNameFor(const std::string& fileName) {
    return "~" + fileName;
}

namespace {

bool put(rdd::DbfTable& t, const char* field, const Value& v) {
    return t.fieldPut(field, v);
}

// Appends one row per field. XPOS restarts at 1 for each table and follows the order of the fields
// vector, so that order is part of the output. The && chain stops at the first append or put that
// fails, and the caller then gives up the whole file.
bool writeTablesRows(rdd::DbfTable& t, const Dictionary& d) {
    for (const auto& table : d.tables) {
        int pos = 0;
        for (const auto& f : table.fields) {
            ++pos;
            bool ok =
                t.append() && put(t, "XTABLE", Value(table.name)) && put(t, "XPOS", Value(pos)) &&
                put(t, "XFIELDNAME", Value(f.name)) &&
                put(t, "XFIELDTYPE", Value(std::string(1, f.type))) &&
                put(t, "XFIELDLEN", Value(f.length)) && put(t, "XFIELDDEC", Value(f.decimals)) &&
                put(t, "XCAPTION", Value(f.caption)) && put(t, "XCAPTIONI", Value(f.captionI)) &&
                put(t, "XDESCRIPT", Value(f.descript)) &&
                put(t, "XDESCRIPTI", Value(f.descriptI)) &&
                put(t, "XHELPCONTX", Value(f.helpContext)) &&
                put(t, "XFIELDSPEC", Value(f.fieldSpec)) && put(t, "XPICTURE", Value(f.picture)) &&
                put(t, "XVALID", Value(f.valid)) && put(t, "XVALIDDIAG", Value(f.validDiag)) &&
                put(t, "XLOOKUP", Value(f.lookup)) && put(t, "XLOOKORDER", Value(f.lookOrder)) &&
                put(t, "XLOOKEXPR", Value(f.lookExpr));
            if (!ok) return false;
        }
    }
    return true;
}

// Works like writeTablesRows for the tags: XNR counts from 1 within each table in the order of the
// tags vector, so a table with three tags gets rows 1, 2 and 3.
bool writeIndexRows(rdd::DbfTable& t, const Dictionary& d) {
    for (const auto& table : d.tables) {
        int nr = 0;
        for (const auto& tag : table.tags) {
            ++nr;
            bool ok =
                t.append() && put(t, "XTABLE", Value(table.name)) && put(t, "XNR", Value(nr)) &&
                put(t, "XORDER", Value(tag.name)) && put(t, "XEXPR", Value(tag.key)) &&
                put(t, "XDESC", Value(tag.descending)) && put(t, "XCOND", Value(tag.condition)) &&
                put(t, "XHIDDEN", Value(tag.hidden)) && put(t, "XDESCRIPT", Value(tag.descript)) &&
                put(t, "XDESCRIPTI", Value(tag.descriptI));
            if (!ok) return false;
        }
    }
    return true;
}

// Writes one dictionary table under `path` with its controlling tag (schema.tagName over
// schema.tagKey) in its production index.
bool writeOne(const std::string& path, const DictTableSchema& schema, const Dictionary& d) {
    if (!rdd::DbfTable::create(path, schema.structure)) return false;
    auto table = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    if (!table) return false;
    bool ok = true;
    // The schema is recognised by its address, not its name, so the caller must pass the very
    // objects that tablesSchema() and indexTagSchema() return. A schema that is neither keeps an
    // empty table, which still gets its tag below.
    if (&schema == &tablesSchema())
        ok = writeTablesRows(*table, d);
    else if (&schema == &indexTagSchema())
        ok = writeIndexRows(*table, d);
    // The call stands left of && so that the commit runs even after a row has failed; the close
    // below is written the same way. Only createOrder is skipped once something went wrong.
    ok = table->commit() && ok;
    // The controlling order the dictionary servers seek in ("XTABLE", "XFIELDSPC", "XINDEXT").
    rdd::OrderSpec order;
    order.tag = schema.tagName;
    order.keyExpr = schema.tagKey;
    ok = ok && table->createOrder(order);
    ok = table->close() && ok;
    return ok;
}

// The error_code overload reports through ec instead of throwing, and ec is dropped: a file that
// does not exist is no problem during clean-up.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

WriteResult writeDictionary(const Dictionary& dictionary, const std::string& targetFolder) {
    WriteResult result;
    std::vector<std::string>& errors = result.errors;
    // Table errors are collected and answered with "give up", so nothing waits for a user.
    core::ErrorHandlerScope scope([&errors](core::Error& e) {
        // An error without a description gets the general text of its code, so the message is not
        // left blank.
        std::string m = e.description.empty() ? core::genCodeText(e.genCode) : e.description;
        if (!e.fileName.empty()) m += " (" + e.fileName + ")";
        errors.push_back(m);
        return Value(false);
    });

    fs::path folder(targetFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        errors.push_back("cannot create the folder " + targetFolder +
                         (ec ? ": " + ec.message() : ""));
        return result;
    }

    auto schemas = dictionarySchemas();
    std::vector<fs::path> temps;
    bool ok = true;
    for (const DictTableSchema* schema : schemas) {
        fs::path tmp = folder / temporaryNameFor(schema->fileName);
        // Recorded before the write, so that a half-written file is among those removed when
        // writeOne fails.
        temps.push_back(tmp);
        if (!writeOne(tmp.string(), *schema, dictionary)) {
            errors.push_back("cannot write " + tmp.string());
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (const auto& t : temps) {
            removeQuietly(t);
            removeQuietly(rdd::DbfTable::indexPathFor(t.string()));
        }
        return result;
    }
    // Relies on temps and schemas running in parallel: temps[i] was written for schemas[i], and
    // after a full first phase both have the same length.
    for (size_t i = 0; i < schemas.size(); ++i) {
        fs::path final = folder / schemas[i]->fileName;
        // The index goes first: a table never stands beside an index of other rows.
        fs::path tempIndex = rdd::DbfTable::indexPathFor(temps[i].string());
        fs::path finalIndex = rdd::DbfTable::indexPathFor(final.string());
        removeQuietly(finalIndex);
        fs::rename(tempIndex, finalIndex, ec);
        // The table moves only when its index has moved; otherwise ec still holds the index's
        // error for the check below.
        if (!ec) fs::rename(temps[i], final, ec);
        if (ec) {
            errors.push_back("cannot rename " + temps[i].string() + " to " + final.string() + ": " +
                             ec.message());
            // The new index may already be in place while its table is not, so it is taken away
            // again.
            removeQuietly(finalIndex);
            // Starts at i because the pairs before it have already been renamed and have no
            // temporaries left.
            for (size_t j = i; j < temps.size(); ++j) {
                removeQuietly(temps[j]);
                removeQuietly(rdd::DbfTable::indexPathFor(temps[j].string()));
            }
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace kb::tools::mkdict
