#pragma once
// The exports of a list: the chosen fields of every record the server shows (its order and its
// filter), from the first record to the end, as comma-separated text, a SYLK sheet or an HTML
// page. Each walks the server once with its notifications suspended, so that the windows bound
// to it do not follow, and puts it back on the record it stood on (at its end when it stood
// there).

#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/dbserver/DbServer.h"

namespace kb::browse {

// One column: the caption written as its heading and the field it shows.
struct ListColumn {
    std::string caption;
    std::string field;
};

// Comma-separated text (files::DelimitedFileSpec): false when the file cannot be created or
// a write or the close fails.
bool exportDelimited(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                     const std::string& path);
// Row 1 the captions, then one row per record with the values as they are.
bool exportSylk(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                const std::string& path);
// A centred bold heading, then a table: the captions (size 3, bold), then one row per record
// (size 2). title is the document title, author its Author text.
bool exportHtml(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                const std::string& path, const std::string& heading, const std::string& title,
                const std::string& author);
// A value's text in the HTML page: numbers trimmed, dates in the runtime format, logicals T or
// F, texts with trailing blanks removed and double quotes made apostrophes (the writer escapes
// the text and turns CR LF into line breaks).
std::string htmlValueText(const core::Value& value);

}  // namespace kb::browse
