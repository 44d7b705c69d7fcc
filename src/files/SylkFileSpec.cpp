/*
 * Collects cells, pictures and fonts in memory, writes them as one SYLK text and reads such a text
 * back into rows of values. addCellValue() has SylkCell turn a value into record text at once and
 * widens the columns and the sheet's extent, so create() only orders and joins what is there.
 * Pictures and fonts are known by their place in their lists, which is also the order create()
 * writes them in. create() and read() set the path that execute() opens when they succeed in
 * writing or loading a file. read() keeps its result apart from the collected cells.
 */
#include "files/SylkFileSpec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FileOps.h"
#include "platform/os/Process.h"

namespace kb::files {

// Case and surrounding blanks do not matter, so " ansi " gives CP1252. A null ini and an unknown
// name both end in the platform's default.
SylkCharset sylkCharset(IniFileSpec* ini) {
    const std::string set = ini ? core::asciiUpper(core::allTrim(ini->getString(
                                      "Export", "SYLK-Zeichensatz", core::Value(std::string()))))
                                : std::string();
    if (set == "CP1252" || set == "ANSI") return SylkCharset::Cp1252;
    if (set == "UTF-8" || set == "UTF8") return SylkCharset::Utf8;
#ifdef _WIN32
    return SylkCharset::Cp1252;
#else
    return SylkCharset::Utf8;
#endif
}

SylkCharset sylkCharsetSetting() {
    return sylkCharset(userIniFile().get());
}

namespace {

// Whether bytes are UTF-8 throughout; CP1252 text with umlauts never is.
bool wholeUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t at = i;
        // utf8Decode() moves i on and gives 0xFFFD for bytes it cannot decode. That code point may
        // also stand in the text properly, as EF BF BD, so the bytes at the start position decide.
        if (core::utf8Decode(bytes, i) == 0xFFFD && bytes.substr(at, 3) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// Enough decimals to give the value back, without a trailing run of zeros.
std::string numberText(double v) {
    double frac = std::fabs(v) - std::floor(std::fabs(v));
    char buf[64];
    if (frac < 0.0001) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        std::string s = buf;
        if (s == "-0") s = "0";
        return s;
    }
    std::snprintf(buf, sizeof buf, "%.10f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Rounding can leave nothing but zeros: 2.99999999999 prints as "3.0000000000" and is "3." at
    // this point.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

const int32_t kJulian19000101 = core::Date::fromYmd(1900, 1, 1).julian();

}  // namespace

// Builds the K field by the value's type, with an estimated width. An empty date or a value of
// another type leaves cFtd empty and nLen 0.
SylkCell::SylkCell(uint32_t row, uint32_t col, const core::Value& value)
    : nRow(row), nCol(col), uValue(value) {
    if (value.isNumber()) {
        std::string t = numberText(value.asNumber());
        // The number is written with a point whatever the run's decimal separator is.
        cFtd = "K" + t;
        nLen = static_cast<uint32_t>(static_cast<double>(t.size()) * 1.3);
    } else if (value.isString()) {
        std::string t = core::rTrim(value.asString());
        t = replaceAll(t, "\"", "'");
        // The pair goes first so that a line break becomes one blank; the loop below would make
        // two of it.
        t = replaceAll(t, "\r\n", " ");
        // A lone CR or LF would end the cell's record and start one of its own; the other
        // control bytes (ESC, BEL, ...) would reach the sheet program's screen as they are.
        for (char& c : t)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        // read() splits a record at each semicolon, even inside quotes. The change is final: "a;b"
        // comes back as "a,b".
        t = replaceAll(t, ";", ",");
        // The cut can leave a blank at the end, so the text is trimmed once more when it is
        // quoted.
        t = std::string(core::utf8Left(t, 255));
        nLen = static_cast<uint32_t>(core::utf8Length(t));
        cFtd = "K\"" + core::rTrim(t) + "\"";
    } else if (value.isDate() && !value.asDate().empty()) {
        // Spreadsheet day numbers count a 29 February 1900 that never was, hence 2 and not 1: 1
        // March 1900 lies 59 days after 1 January and becomes 61. read() returns a plain number
        // for such a cell.
        cFtd = "K" + std::to_string(value.asDate().julian() - kJulian19000101 + 2);
        nLen = 12;
    } else if (value.isLogical()) {
        cFtd = value.asLogical() ? "K1" : "K0";
        nLen = 2;
    }
}

// Composes the font record without its leading "P;", which create() adds. Arial, 10, bold gives
// "F;N Arial 10;SD". Name and size are written only together.
SylkFont::SylkFont(const core::Value& faceName, const core::Value& pointSize,
                   const core::Value& bold, const core::Value& italic, const core::Value&) {
    cFormat = "F";
    if (faceName.isString() && pointSize.isNumber())
        cFormat += ";N " + faceName.asString() + " " + numberText(pointSize.asNumber());
    if (bold.isLogical() || italic.isLogical()) {
        cFormat += ";S";
        if (bold.asLogical()) cFormat += "D";
        if (italic.asLogical()) cFormat += "I";
    }
}

// Numbers start at 1: 0 means no picture, and it is the place of the General picture that create()
// writes first. A known picture gets its earlier number back. Reordering the list would break
// numbers already handed out.
uint32_t SylkFileSpec::addCellFormat(const std::string& picture) {
    for (size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == picture) return static_cast<uint32_t>(i + 1);
    formats_.push_back(picture);
    return static_cast<uint32_t>(formats_.size());
}

uint32_t SylkFileSpec::addCellFont(const core::Value& faceName, const core::Value& pointSize,
                                   const core::Value& bold, const core::Value& italic,
                                   const core::Value& underline) {
    SylkFont font(faceName, pointSize, bold, italic, underline);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font.cFormat) return static_cast<uint32_t>(i + 1);
    fonts_.push_back(font.cFormat);
    return static_cast<uint32_t>(fonts_.size());
}

size_t SylkFileSpec::addCellValue(const core::Value& rowArg, uint32_t col, const core::Value& value,
                                  const core::Value& picture, const core::Value& font) {
    // Row 0, or a row that is no number, stands for the current row. Adding a cell does not move
    // that row on; skipLine() does.
    uint32_t row = rowArg.isNumber() && rowArg.asNumber() != 0
                       ? static_cast<uint32_t>(rowArg.asNumber())
                       : currentRow_;
    // Returns before a picture is registered or the extent grows, so an empty value leaves no
    // trace in the sheet.
    if ((value.isString() || value.isDate()) && value.empty()) return 0;
    uint32_t fontNo = font.isNumber() ? static_cast<uint32_t>(font.asNumber()) : 0;
    uint32_t pictureNo = 0;
    if (picture.isNumber())
        pictureNo = static_cast<uint32_t>(picture.asNumber());
    else if (picture.isString())
        pictureNo = addCellFormat(picture.asString());

    SylkCell cell(row, col, value);
    cell.nFont = 0;
    cell.cFormat = (pictureNo ? ";P" + std::to_string(pictureNo) : std::string()) +
                   (fontNo ? ";SM" + std::to_string(fontNo) : std::string());
    auto it = std::find_if(columns_.begin(), columns_.end(),
                           [&](const SylkColumn& c) { return c.nCol == col; });
    if (it != columns_.end())
        it->nWidth = std::max(it->nWidth, cell.nLen);
    else
        columns_.push_back({col, cell.nLen});
    // The extent goes into the B record, and read() drops cells that lie outside it.
    maxRow_ = std::max(maxRow_, row);
    maxCol_ = std::max(maxCol_, col);
    cells_.push_back(std::move(cell));
    return cells_.size();
}

size_t SylkFileSpec::addCellFormula(const core::Value& row, uint32_t col,
                                    const core::Value& formula, const core::Value& value,
                                    const core::Value& picture, const core::Value& font) {
    size_t n = addCellValue(row, col, value, picture, font);
    // With n at 0 no cell was added, and back() would be an earlier cell or none at all. The
    // formula follows the K field, which read() takes as the cell's value.
    if (n && formula.isString()) cells_.back().cFtd += ";E" + formula.asString();
    return n;
}

bool SylkFileSpec::create(const std::string& path) {
    std::string out;
    auto line = [&](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    line(std::string("ID;P") + kProgramId);
    line("P;PGeneral");
    for (const auto& p : formats_) line("P;P" + p);
    line("P;Pdd/mm/yyyy");
    // General is picture 0 and the registered ones follow from 1, so the date picture has the next
    // number: with 2 registered it is 3. It is worked out on each call because the list may have
    // grown.
    datePicture_ = static_cast<uint32_t>(formats_.size() + 1);
    line("P;EArial;M200");
    for (const auto& font : fonts_) line("P;" + font);
    // Rows stand before columns because read() takes the two by position.
    line("B;Y" + std::to_string(maxRow_) + ";X" + std::to_string(maxCol_));

    std::vector<SylkColumn> cols = columns_;
    std::stable_sort(cols.begin(), cols.end(),
                     [](const SylkColumn& a, const SylkColumn& b) { return a.nCol < b.nCol; });
    for (size_t i = 0; i < cols.size(); ++i) {
        std::string n = std::to_string(i + 1);
        line("F;W" + n + " " + n + " " + std::to_string(cols[i].nWidth));
    }

    // Sorting pointers leaves cells_ in the order of adding. They hold only as long as cells_ does
    // not change.
    std::vector<const SylkCell*> order;
    order.reserve(cells_.size());
    for (const auto& c : cells_) order.push_back(&c);
    // The sort has to be stable: cells for one position stay in the order of adding and unique()
    // keeps the first, so the value added first wins.
    std::stable_sort(order.begin(), order.end(), [](const SylkCell* a, const SylkCell* b) {
        return a->nCol < b->nCol || (a->nCol == b->nCol && a->nRow < b->nRow);
    });
    // Of several cells for one position only one remains.
    order.erase(std::unique(order.begin(), order.end(),
                            [](const SylkCell* a, const SylkCell* b) {
                                return a->nCol == b->nCol && a->nRow == b->nRow;
                            }),
                order.end());

    const SylkCell* previous = nullptr;
    for (const SylkCell* c : order) {
        // Y is left out when the row is that of the cell before, since a position carries over
        // between records. Columns 1 and 2 of row 5 give "C;Y5;X1;" and "C;X2;", each followed by
        // its value.
        std::string y = (!previous || previous->nRow != c->nRow)
                            ? "Y" + std::to_string(c->nRow) + ";"
                            : std::string();
        std::string x = "X" + std::to_string(c->nCol);
        if (c->uValue.isDate() && !c->uValue.asDate().empty())
            line("F;" + y + x + ";P " + std::to_string(datePicture_));
        line("C;" + y + x + ";" + c->cFtd);
        previous = c;
    }
    line("E");

    const std::string bytes = charset == SylkCharset::Cp1252 ? core::utf8ToCp1252(out) : out;
    // Written beside the name and renamed over it: a link there is replaced, never followed.
    const bool ok = os::writeFileAtomically(path, bytes);
    // After a failed write the former path stays, and with it what execute() opens.
    if (ok) fullPath_ = path;
    if (pauseAfterCreate.count() > 0) std::this_thread::sleep_for(pauseAfterCreate);
    return ok;
}

bool SylkFileSpec::execute() const {
    return os::openDocument(fullPath_, "open");
}

// Picture and font numbers handed out earlier no longer hold, as both lists start again at 1.
void SylkFileSpec::cleanup() {
    cells_.clear();
    cells_.shrink_to_fit();
    columns_.clear();
    formats_.clear();
    fonts_.clear();
}

std::optional<std::vector<std::vector<core::Value>>> SylkFileSpec::read(const std::string& path) {
    std::string content;
    if (!os::readWholeFile(path, content, os::kDocumentFileMax)) return std::nullopt;
    fullPath_ = path;

    // Lines end with a line feed; carriage returns inside a line are dropped.
    const bool utf8 = wholeUtf8(content);
    std::vector<std::string> lines;
    for (std::string_view piece : core::splitLines(content)) {
        std::string l(piece);
        l.erase(std::remove(l.begin(), l.end(), '\r'), l.end());
        // The character set is decided for the whole file: a single sequence that is not UTF-8
        // makes each line count as CP1252.
        lines.push_back(utf8 ? l : core::cp1252ToUtf8(l));
    }
    if (lines.empty() || lines[0].rfind("ID;P", 0) != 0) return std::nullopt;

    // The sheet is as large as its cells (or its B record) make it, but never larger than
    // kMaxSheetCells: a file of a few bytes may claim any extent.
    std::vector<std::vector<core::Value>> rows;
    bool fixed = false, tooLarge = false;
    size_t nRows = 0, nCols = 0;
    long curRow = 0, curCol = 0;
    auto fits = [&](size_t r, size_t c) {
        // Dividing avoids the overflow that r * c could have. For 1000 columns the limit is
        // 4194304 / 1000 = 4194 rows. Zero columns pass before the division.
        if (r <= kMaxSheetCells && c <= kMaxSheetCells && (c == 0 || r <= kMaxSheetCells / c))
            return true;
        tooLarge = true;
        return false;
    };
    auto place = [&](long r, long c, core::Value v) {
        // Positions count from 1. A value met before any X or Y still has 0 here and is skipped.
        if (r < 1 || c < 1) return;
        size_t ri = static_cast<size_t>(r - 1), ci = static_cast<size_t>(c - 1);
        // After a B record the extent stands; without one the sheet grows with its cells.
        if (fixed) {
            if (ri >= nRows || ci >= nCols) return;
        } else {
            if (!fits(std::max(rows.size(), ri + 1), std::max(nCols, ci + 1))) return;
            if (rows.size() <= ri) rows.resize(ri + 1);
            nCols = std::max(nCols, ci + 1);
        }
        if (rows[ri].size() <= ci) rows[ri].resize(ci + 1);
        rows[ri][ci] = std::move(v);
    };
    for (size_t i = 1; i < lines.size() && !tooLarge; ++i) {
        const std::string& l = lines[i];
        if (l.empty()) continue;
        if (l[0] == 'E') break;
        std::vector<std::string> fields;
        size_t s = 0;
        for (;;) {
            size_t p = l.find(';', s);
            std::string fld =
                core::rTrim(l.substr(s, p == std::string::npos ? std::string::npos : p - s));
            fields.push_back(fld);
            if (p == std::string::npos) break;
            s = p + 1;
        }
        // The number after a field's letter; 0 for a field of its letter alone (or empty).
        auto num = [](const std::string& t) {
            return t.size() < 2 ? 0L : std::strtol(t.c_str() + 1, nullptr, 10);
        };
        char type = l[0];
        if (type == 'B' && fields.size() >= 3) {
            nRows = static_cast<size_t>(std::max(0L, num(fields[1])));
            nCols = static_cast<size_t>(std::max(0L, num(fields[2])));
            if (!fits(nRows, nCols)) break;
            maxRow_ = static_cast<uint32_t>(nRows);
            maxCol_ = static_cast<uint32_t>(nCols);
            rows.assign(nRows, {});
            fixed = true;
        } else if (type == 'F' || type == 'C') {
            // Fields act from left to right, so X and Y have to stand before K. What a record
            // leaves out comes from earlier ones, F records included.
            for (size_t k = 1; k < fields.size(); ++k) {
                const std::string& fld = fields[k];
                if (fld.empty()) continue;
                if (fld[0] == 'X')
                    curCol = num(fld);
                else if (fld[0] == 'Y')
                    curRow = num(fld);
                else if (type == 'C' && fld[0] == 'K') {
                    std::string rest = fld.substr(1);
                    core::Value v;
                    // A lone quote counts as an empty text. Otherwise the first and last
                    // characters go: "Wand" with its quotes has 6, of which 4 stay.
                    if (rest == "\"\"" || rest == "\"")
                        v = core::Value(std::string());
                    else if (!rest.empty() && rest[0] == '"')
                        v = core::Value(rest.substr(1, rest.size() >= 2 ? rest.size() - 2 : 0));
                    else
                        v = core::Value(std::strtod(rest.c_str(), nullptr));
                    place(curRow, curCol, std::move(v));
                }
            }
        }
    }
    if (tooLarge) return std::nullopt;
    // Rows reach only as far as their last cell until here; now they get one width, filled up with
    // empty values.
    for (auto& row : rows) row.resize(nCols);
    return rows;
}

}  // namespace kb::files
