/*
 * Builds an HTML page from element objects and writes it to disk. Paragraphs and tables turn an
 * element into text at the moment it is added, so later changes to that element do not show.
 * HtmlFileSpec instead keeps the objects and asks them for their markup in create, which can
 * therefore run again with fresh content. Every container fetches markup through htmlOf, and plain
 * text is escaped in translate. The path set by a successful create is the one execute opens.
 */
#include "files/HtmlFileSpec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/CodePage.h"
#include "platform/os/FileOps.h"
#include "platform/os/Process.h"

namespace kb::files {

// getHtml is listed once, on the base class; the subclasses supply their markup by overriding the
// virtual method.
KB_DEFINE_CLASS(HtmlElement, core::Object, KB_METHOD(HtmlElement, getHtml))
KB_DEFINE_CLASS(HtmlParagraph, HtmlElement)
KB_DEFINE_CLASS(HtmlTable, HtmlElement)
KB_DEFINE_CLASS(HtmlText, HtmlElement)
KB_DEFINE_CLASS(HtmlDivider, HtmlElement)
KB_DEFINE_CLASS(HtmlNewLine, HtmlElement)
KB_DEFINE_CLASS(HtmlSpace, HtmlElement)

namespace {

// Indexed by character code minus 160, so the order is fixed: code 228 takes entry 68, "auml". A
// name moved or left out would shift the entities after it.
const char* const kEntities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Works on the Windows-1252 code of each character; one without such a code becomes "?". The
// output is pure ASCII, so the later conversion in create cannot alter it. Control characters
// below 32 pass unchanged, which HtmlText needs to find its line breaks. Code 127, and 128 to 159
// when the character itself lies below 0x100, match no branch and vanish.
std::string translate(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = core::utf8Decode(text, i);
        int code = core::unicodeToCp1252(c);
        if (code < 0) code = '?';
        if (code == '&')
            out += "&amp;";
        else if (code == '<')
            out += "&lt;";
        else if (code == '>')
            out += "&gt;";
        else if (code == '"' && attribute)
            out += "&quot;";
        else if (code <= 126)
            out.push_back(static_cast<char>(code));
        else if (code >= 128 && code < 160 && c >= 0x100) {
            // The Windows characters between (the euro sign, dashes, typographic quotes) have
            // no entity of their own: a numeric reference keeps "100 €" whole.
            out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ';';
        } else if (code >= 160) {
            out += '&';
            out += kEntities[code - 160];
            out += ';';
        }
    }
    return out;
}

bool isBlank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

std::string numberNoBlanks(double v) {
    char buf[64];
    if (v == std::trunc(v))
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Values above 1 are pixels, the rest a share of the available width: 640 gives "640", 1 gives
// "100%". The small addend offsets binary rounding: 0.29 * 100 comes out just under 29 and would
// otherwise be cut to 28.
std::string percentOrPixels(double w) {
    if (w > 1) return numberNoBlanks(w);
    return std::to_string(static_cast<long>(std::trunc(w * 100 + 1e-9))) + "%";
}

// The test is for the method, not for a class. ok tells an element without markup, or a null one,
// from an element whose markup is empty, so that callers can skip the former.
std::string htmlOf(const core::ObjectPtr& element, bool& ok) {
    ok = element && element->respondsTo("GETHTML");
    if (!ok) return {};
    return element->send("GETHTML").asString();
}

}  // namespace

std::string ansi2Html(std::string_view text) {
    return translate(text, false);
}
std::string ansi2HtmlAttribute(std::string_view text) {
    return translate(text, true);
}

HtmlParagraph::HtmlParagraph(const core::Value& alignment) {
    if (alignment.isSymbol()) {
        const core::Symbol& s = alignment.asSymbol();
        // LEFT is kept as a value but getHtml writes no ALIGN for it, so it renders like a
        // paragraph without alignment.
        alignment_ =
            s == core::Symbol("CENTER") || s == core::Symbol("RIGHT") ? s : core::Symbol("LEFT");
    }
}

// Stores the markup, not the element. The result is true even when the element was skipped because
// it has no markup.
bool HtmlParagraph::addElement(const core::ObjectPtr& element) {
    bool ok;
    std::string html = htmlOf(element, ok);
    if (ok) html_ += html + "\r\n";
    return true;
}

std::string HtmlParagraph::getHtml() const {
    std::string align;
    if (alignment_ == core::Symbol("RIGHT"))
        align = " ALIGN=\"RIGHT\"";
    else if (alignment_ == core::Symbol("CENTER"))
        align = " ALIGN=\"CENTER\"";
    return "\r\n<P" + align + ">\r\n" + html_ + "</P>";
}

HtmlTable::HtmlTable(const core::Value& rows, const core::Value& columns, const core::Value& border,
                     const core::Value& width) {
    rows_ = rows.isNumber() && rows.asNumber() > 0 ? static_cast<int>(rows.asNumber()) : 1;
    columns_ =
        columns.isNumber() && columns.asNumber() > 0 ? static_cast<int>(columns.asNumber()) : 1;
    border_ = border.isNumber() ? static_cast<int>(std::trunc(border.asNumber())) : 0;
    width_ = width.isNumber() ? width.asNumber() : 1;
    cells_.assign(rows_, std::vector<std::string>(columns_));
    columnWidths_.assign(columns_, std::nullopt);
    // Integer division keeps whole percentages: three columns give 33 each, stored as 0.33. The
    // last column stays unset and takes the remainder.
    for (int c = 0; c + 1 < columns_; ++c) columnWidths_[c] = (100 / columns_) / 100.0;
}

// Rows grow on demand, columns never do. The growth comes before the column is checked, so row 5
// with an unusable column still extends a shorter table to five rows. Repeated calls for one cell
// append to it; positions count from 1.
void HtmlTable::addElement(const core::Value& row, const core::Value& column,
                           const core::ObjectPtr& element) {
    if (row.isNumber() && row.asNumber() > rows_) {
        rows_ = static_cast<int>(row.asNumber());
        cells_.resize(rows_, std::vector<std::string>(columns_));
    }
    if (!row.isNumber() || !column.isNumber()) return;
    int r = static_cast<int>(row.asNumber()), c = static_cast<int>(column.asNumber());
    if (r < 1 || r > rows_ || c < 1 || c > columns_) return;
    bool ok;
    std::string html = htmlOf(element, ok);
    if (ok) cells_[r - 1][c - 1] += html;
}

void HtmlTable::setColumnWidth(const core::Value& column, const core::Value& width) {
    if (!column.isNumber() || !width.isNumber()) return;
    int c = static_cast<int>(column.asNumber());
    if (c < 1 || c > columns_) return;
    columnWidths_[c - 1] = width.asNumber();
}

std::string HtmlTable::getHtml() const {
    std::string out = "<TABLE BORDER=\"" + std::to_string(border_) + "\" WIDTH=\"" +
                      percentOrPixels(width_) + "\">";
    for (int r = 0; r < rows_; ++r) {
        out += "\t<TR>\r\n";
        for (int c = 0; c < columns_; ++c) {
            std::string start = "<TD>";
            // A width stored for the last column is not written, and a width of exactly 1 also
            // leaves the attribute out.
            if (c + 1 < columns_ && columnWidths_[c] && *columnWidths_[c] != 1)
                start = "<TD WIDTH=\"" + percentOrPixels(*columnWidths_[c]) + "\">";
            const std::string& text = cells_[r][c];
            // Browsers may draw a cell without content with no border, so a blank one gets a
            // non-breaking space.
            out += "\t\t" + start + (isBlank(text) ? HtmlSpace().getHtml() : text) + "</TD>\r\n";
        }
        out += "\t</TR>\r\n";
    }
    out += "</TABLE>\r\n";
    return out;
}

HtmlText::HtmlText(const core::Value& text, const core::Value& size, const core::Value& bold,
                   const core::Value& italic, const core::Value& face) {
    if (text.isString()) text_ = text.asString();
    if (size.isNumber()) size_ = static_cast<int>(size.asNumber());
    if (bold.isLogical()) bold_ = bold.asLogical();
    if (italic.isLogical()) italic_ = italic.asLogical();
    if (face.isString()) face_ = face.asString();
}

std::string HtmlText::getHtml() const {
    std::string out;
    // Face and size each open a FONT of their own, so the number opened decides how many are
    // closed after the inner tags.
    int fonts = 0;
    if (!isBlank(face_)) {
        out += "<FONT FACE=\"" + ansi2HtmlAttribute(face_) + "\">";
        ++fonts;
    }
    if (size_ != 0) {
        out += "<FONT SIZE=\"" + std::to_string(size_) + "\">";
        ++fonts;
    }
    if (italic_) out += "<I>";
    if (bold_) out += "<B>";
    // Escaping has to come first, or the inserted <BR> would itself be escaped. The search resumes
    // 4 characters on, just past the inserted tag.
    std::string body = ansi2Html(text_);
    for (size_t p = body.find("\r\n"); p != std::string::npos; p = body.find("\r\n", p + 4))
        body.replace(p, 2, "<BR>");
    out += body;
    if (bold_) out += "</B>";
    if (italic_) out += "</I>";
    for (int i = 0; i < fonts; ++i) out += "</FONT>";
    return out;
}

HtmlDivider::HtmlDivider(const core::Value& width, const core::Value& size,
                         const core::Value& alignment) {
    if (width.isNumber()) width_ = width.asNumber();
    if (size.isNumber()) size_ = static_cast<int>(size.asNumber());
    if (alignment.isSymbol()) alignment_ = alignment.asSymbol();
}

std::string HtmlDivider::getHtml() const {
    std::string out = "<HR";
    // Zero leaves the attribute out. Above 1 the width is cut to whole pixels, so 1.5 gives "1";
    // 0.5 gives "50%".
    if (width_ != 0) {
        if (width_ > 1)
            out += " width=\"" + std::to_string(static_cast<long>(std::trunc(width_))) + "\"";
        else
            out += " width=\"" + percentOrPixels(width_) + "\"";
    }
    if (size_ != 0) out += " size=\"" + std::to_string(size_) + "\"";
    if (alignment_ == core::Symbol("LEFT"))
        out += " align=left";
    else if (alignment_ == core::Symbol("RIGHT"))
        out += " align=right";
    else if (alignment_ == core::Symbol("CENTER"))
        out += " align=center";
    return out + ">";
}

HtmlFileSpec::HtmlFileSpec(std::string fullPath) : fullPath_(std::move(fullPath)) {}

// Returns the new count, which is also the element's position counted from 1. A null element is
// accepted here and skipped by create.
size_t HtmlFileSpec::addElement(core::ObjectPtr element) {
    elements_.push_back(std::move(element));
    return elements_.size();
}

void HtmlFileSpec::setTitle(const core::Value& title) {
    if (title.isString()) title_ = title.asString();
}

void HtmlFileSpec::setAuthor(const core::Value& author) {
    if (author.isString()) author_ = author.asString();
}

// The whole page is assembled in memory first, so rendering is finished before the disk is
// touched. Each line is converted to Windows-1252 and ends in CR LF; browsers read the declared
// iso-8859-1 as that code page.
bool HtmlFileSpec::create(const std::string& path) {
    std::string page;
    auto write = [&](const std::string& line) {
        page += core::utf8ToCp1252(line);
        page += "\r\n";
    };
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    core::Date today = core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);

    write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
    write("<!--last modified on " + today.toText() + " " + clock + "-->");
    write("<HTML>");
    write("");
    write("<HEAD>");
    write("\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=iso-8859-1\">");
    write("\t<META NAME=\"GENERATOR\" Content=\"" + ansi2HtmlAttribute(generator_) + "\">");
    write("\t<META NAME=\"Author\" Content=\"" + ansi2HtmlAttribute(author_) + "\">");
    write("\t<TITLE>" + ansi2Html(title_) + "</TITLE>");
    write("</HEAD>");
    write("<BODY>");
    write("");
    for (const auto& e : elements_) {
        bool has;
        std::string html = htmlOf(e, has);
        if (has) write(html);
    }
    write("</BODY>");
    write("</HTML>");
    write("");
    // Written beside the name and renamed over it: a link there is replaced, never followed,
    // and a failed write leaves what stood there.
    if (!os::writeFileAtomically(path, page)) return false;
    // Taken over only after success: following a failed create, execute still opens the earlier
    // path.
    fullPath_ = path;
    return true;
}

bool HtmlFileSpec::execute() const {
    return os::openDocument(fullPath_, "open");
}

// Takes three numbers, or a text of six digits with or without a leading "#": "#FF8000" gives 255,
// 128 and 0. lValid reports only whether the arguments had one of these forms; when it is false
// the components stay 0.
RgbColor::RgbColor(const core::Value& redOrText, const core::Value& green,
                   const core::Value& blue) {
    auto hex = [](std::string_view s) {
        return static_cast<uint32_t>(std::strtoul(std::string(s).c_str(), nullptr, 16));
    };
    if (redOrText.isNumber() && green.isNumber() && blue.isNumber()) {
        nRed = static_cast<uint32_t>(redOrText.asNumber());
        nGreen = static_cast<uint32_t>(green.asNumber());
        nBlue = static_cast<uint32_t>(blue.asNumber());
    } else if (redOrText.isString() && redOrText.asString().size() == 6) {
        const std::string& s = redOrText.asString();
        nRed = hex(s.substr(0, 2));
        nGreen = hex(s.substr(2, 2));
        nBlue = hex(s.substr(4, 2));
    } else if (redOrText.isString() && redOrText.asString().size() == 7 &&
               redOrText.asString()[0] == '#') {
        const std::string& s = redOrText.asString();
        nRed = hex(s.substr(1, 2));
        nGreen = hex(s.substr(3, 2));
        nBlue = hex(s.substr(5, 2));
    } else {
        lValid = false;
    }
}

// The masks keep each component to two digits, so the six digits and the terminator fit the
// buffer; a component of 300 prints as 2C. Red comes first here, whereas getColor puts it in the
// lowest byte.
std::string RgbColor::asHexString() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", nRed & 0xFF, nGreen & 0xFF, nBlue & 0xFF);
    return buf;
}

}  // namespace kb::files
