#pragma once
// The print engine's document: pages in units of 0.1 mm from the paper's top left corner, y
// downwards. Every drawing call is laid out once (line breaks, sizes) and kept as a display list
// of operations per page; the list is replayed onto any paint device (PDF, printer, preview,
// image), so all outputs show the same lines on the same pages.
//
// Coordinates: COORDFREE (or -1) as x2 or y2 lets the engine choose that edge; COORDLASTBOTTOM
// as y1 starts at the bottom of the last drawing. Texts start with a mark-up prefix
// (VpeMarkup.h). Margins and orientation belong to each page: going to a page brings back its
// own, so output added later (footers) uses that page's frame.
#include <QImage>
#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Object.h"
#include "platform/mail/MailMessage.h"
#include "platform/print/Hyphenation.h"
#include "platform/print/VpeMarkup.h"
#include "platform/print/VpeMetrics.h"

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace kb::print {

inline constexpr long COORDFREE = 0x80000063L;
inline constexpr long COORDLASTBOTTOM = 0x8000005DL;
inline bool isFreeCoord(long v) {
    return v == COORDFREE || v == -1;
}

enum class Orientation { Portrait, Landscape };

// How a laid-out line ends.
enum class VpeLineEnd : unsigned char {
    Paragraph,  // at the text's end or at a line end in it
    Blank,      // at a blank the wrap chose
    Hyphen,     // inside a word too wide for the box where it allows it: after its hyphen or
                // slash between letters, an address after its "@" or a "." (or, where none
                // fits, before a hyphen)
    Split,      // inside a word too wide for the box without such a place; the line ends with
                // an added hyphen (unless not even one character and the hyphen fit)
};

struct VpeTextLine {
    QString text;
    double width = 0;
    VpeLineEnd end = VpeLineEnd::Paragraph;  // layout only: not kept in the own file format
};

// Whether the wrap keeps two neighbouring words on one line while they fit one: a number and
// its unit ("14 t", "72 km/h", "1.250,00 €"), a currency sign and its amount ("€ 250"), a
// number's abbreviated name and the number ("Nr. 12", "n. 3", "Art. 26"), and the pieces of a
// firm's "& Co. KG".
bool keptTogether(QStringView before, QStringView after);

struct VpeTextOp {
    QRectF box;  // the box the text was written into (after free edges were resolved)
    TextStyle style;
    std::vector<VpeTextLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    bool clip = false;  // a fixed bottom edge: nothing below it is drawn
};
struct VpeLineOp {
    double x1, y1, x2, y2;
    double penWidth;
    unsigned color;
};
struct VpeBoxOp {
    QRectF rect;
    double penWidth;  // 0: no frame
    bool fill;
    unsigned fillColor;
    unsigned penColor;
};
struct VpePictureOp {
    QRectF rect;
    QImage image;
};
using VpeOp = std::variant<VpeTextOp, VpeLineOp, VpeBoxOp, VpePictureOp>;

struct VpePage {
    Orientation orientation = Orientation::Portrait;
    double width = 2100, height = 2970;
    long leftMargin = 100, topMargin = 100, rightMargin = 2000, bottomMargin = 2870;
    std::vector<VpeOp> ops;
};

// Size of a laid-out text block, as measuring reports it.
struct VpeTextLayout {
    TextStyle style;
    std::vector<VpeTextLine> lines;
    double width = 0;   // widest line
    double height = 0;  // lines x line height
    double lineHeight = 0;
    double ascent = 0;
};

class VpeDoc : public std::enable_shared_from_this<VpeDoc> {
  public:
    explicit VpeDoc(std::string title = {});
    ~VpeDoc();
    VpeDoc(const VpeDoc&) = delete;
    VpeDoc& operator=(const VpeDoc&) = delete;

    // The document's handle (HANDLE): a number above 0 that no other document of the run has;
    // the engine's notifications name the document by it.
    long handle() const { return handle_; }

    // Measuring: the default is the design metric of the installed fonts.
    void setMetrics(std::shared_ptr<const TextMetrics> metrics);
    const TextMetrics& metrics() const { return *metrics_; }
    // The language the text of the document is hyphenated in ("D", "I"; Hyphenation.h): the
    // program's language unless the print sets its own. A language without patterns breaks a
    // too wide word where the line is full.
    void setLanguage(std::string language);
    const std::string& language() const { return hyphenation_.language(); }
    // Lays out a text (with its prefix) for a wrap width; wrapWidth < 0 means no wrapping.
    VpeTextLayout layoutText(std::string_view markupText, double wrapWidth) const;

    // Text. The result is the bottom of the written box.
    long writeSp(long x1, long y1, long x2, long y2, std::string_view text);
    long writeBoxSp(long x1, long y1, long x2, long y2, std::string_view text);
    long writeBox(long x1, long y1, long x2, long y2, std::string_view text) {
        return writeBoxSp(x1, y1, x2, y2, text);
    }
    struct Point {
        long x, y;
    };
    void writeBox(Point from, Point to);  // a box from two corners, as vpeBox
    // Measuring without drawing; sets nRenderWidth / nRenderHeight, last bottom unchanged.
    void renderSp(long x1, long y1, long x2, long y2, std::string_view text);
    void renderBoxSp(long x1, long y1, long x2, long y2, std::string_view text) {
        renderSp(x1, y1, x2, y2, text);
    }
    long nRenderWidth() const { return renderWidth_; }
    long nRenderHeight() const { return renderHeight_; }

    // Pictures: a free far edge keeps the proportions; both free gives the picture's own size.
    // Returns false (and draws nothing) when the file cannot be read.
    bool picture(long x1, long y1, long x2, long y2, const std::string& file, int flags = 0);
    // Measures a picture for the given width and height (one may be free); 0 x 0 when unreadable.
    bool renderPicture(long width, long height, const std::string& file);
    // The picture's own size in pixels; empty when it cannot be read.
    QSize pictureDimensions(const std::string& file);

    // Lines and boxes with the current pen.
    void line(long x1, long y1, long x2, long y2);
    void vpeLine(long x1, long y1, long x2, long y2) { line(x1, y1, x2, y2); }
    void vpeBox(long x1, long y1, long x2, long y2);

    // Settings. Pen 0 draws lines as a visible hairline and boxes without a frame.
    void vpePenSize(int size) { penSize_ = size < 0 ? 0 : size; }
    int vpePenSize() const { return penSize_; }
    void vpeSetPenColor(unsigned rgb) { penColor_ = rgb; }
    void vpeSetBkgMode(int mode) { bkgMode_ = mode; }  // 0 solid fill, 1 transparent
    int vpeGetBkgMode() const { return bkgMode_; }
    void vpeSetBkgColor(unsigned rgb) { bkgColor_ = rgb; }
    unsigned vpeGetBkgColor() const { return bkgColor_; }
    // Automatic page breaks never happen; output past the bottom margin stays on its page.
    void vpeSetAutoBreak(int mode) { autoBreak_ = mode; }
    int vpeGetAutoBreak() const { return autoBreak_; }
    // COORDLASTBOTTOM gives the bottom of the last drawing; other codes give 0.
    long vpeGet(long code) const;
    long lastBottom() const { return lastBottom_; }

    // Margins of the current page (absolute coordinates of the output rectangle).
    long nLeftMargin() const { return page().leftMargin; }
    long nTopMargin() const { return page().topMargin; }
    long nRightMargin() const { return page().rightMargin; }
    long nBottomMargin() const { return page().bottomMargin; }
    void nLeftMargin(long v) { page().leftMargin = v; }
    void nTopMargin(long v) { page().topMargin = v; }
    void nRightMargin(long v) { page().rightMargin = v; }
    void nBottomMargin(long v) { page().bottomMargin = v; }
    void vpeSetOutRectSp(long x1, long y1, long x2, long y2);
    // The output rectangle that pages added from now on start with.
    void vpeSetDefOutRectSp(long x1, long y1, long x2, long y2);

    // Paper of the current page and of the pages that follow.
    void setLandscape();
    void setPortrait();
    Orientation orientation() const { return page().orientation; }
    bool setPageFormat(std::string_view name);  // "A4", "A3", "A5", "LETTER"
    void setPageSize(double width, double height);
    double pageWidth() const { return page().width; }
    double pageHeight() const { return page().height; }

    // Pages, 1-based. The first page exists from the start.
    int vpeGetCurrentPage() const { return current_ + 1; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    bool vpeGotoPage(int n);
    // Later output goes to a new page at the end; a last page without output since the
    // previous close is kept as the new page, so no empty page is added twice.
    void closePage();
    const VpePage& pageAt(int n) const { return pages_.at(static_cast<size_t>(n - 1)); }

    // What the preview's save and mail commands read from the document ("" = not set).
    std::string savePath, emailSubject, emailText;
    // The preview's mail recipient and whether it zips the file first ("" / false = not set).
    std::string email;
    bool sendZipped = false;
    // A mail callback: when the object has the operation named sendCallback, the preview's mail
    // writes the document and hands the file name to it instead of mailing.
    std::shared_ptr<core::Object> callbackObject;
    std::string sendCallback;
    int vpeGetMajorVersion() const { return 4; }

    // The engine's own mail. A receiver is an address ("user@host", "Name <user@host>") of a
    // kind: 1 To, 2 CC, 3 BCC. A bad address or kind is refused (false, lastError()) and not
    // added. mailDoc writes the document as a PDF named after its job name into a fresh folder
    // of the private temporary folder and hands it, with emailSubject and emailText, to the
    // user's mail program; the file stays there for the composer. The receivers serve one mail:
    // mailDoc forgets them whatever its result.
    bool addMailReceiver(const std::string& address, int kind = 1);
    bool vpeAddMailReceiver(const std::string& address, int kind = 1) {
        return addMailReceiver(address, kind);
    }
    bool mailDoc();
    bool vpeMailDoc() { return mailDoc(); }
    // The file the last mailDoc wrote ("" before).
    const std::string& lastMailFile() const { return lastMailFile_; }

    void vpeSetDevJobName(std::string name) { jobName_ = std::move(name); }
    const std::string& vpeGetDevJobName() const { return jobName_; }
    // Discards the document's pages; the object stays usable as an empty document.
    void vpeCloseDoc();
    bool isClosed() const { return closed_; }

    // Output. Each returns false and sets lastError() on failure.
    bool writePdf(const std::string& path);
    bool writeDoc(const std::string& path);  // ".pdf" gives PDF, anything else the own format
    bool vpeWriteDoc(const std::string& path) { return writeDoc(path); }
    bool readDoc(const std::string& path);  // the own format, replacing the pages
    // Hands the document to the program's preview (see vpeHandOver in VpeInfo.h). A document
    // that no shared_ptr owns must outlive that preview.
    bool previewDoc();
    // Prints on a paged device (a QPrinter set up by the caller, or a QPdfWriter).
    bool printTo(QPagedPaintDevice& device);
    // The printer the document goes to: a queue name or a device entry "name,driver,port";
    // empty means the default printer.
    void printer(std::string entry) { printer_ = std::move(entry); }
    const std::string& printer() const { return printer_; }
    // Prints on a named system printer (empty: the document's printer), through CUPS.
    bool printDoc(const std::string& printerName = {}, int copies = 1);
    // Renders one page into an image at the given resolution (preview, tests).
    QImage renderPage(int n, double dpi) const;
    // Replays page n onto a painter whose coordinates are 0.1 mm.
    void paintPage(QPainter& painter, int n) const;
    const std::string& lastError() const { return lastError_; }

  private:
    VpePage& page() { return pages_[static_cast<size_t>(current_)]; }
    const VpePage& page() const { return pages_[static_cast<size_t>(current_)]; }
    void addOp(VpeOp op);
    long resolveY(long y1) const { return y1 == COORDLASTBOTTOM ? lastBottom_ : y1; }
    struct Placed {
        VpeTextOp op;
        double width = 0, height = 0;  // extent on the page
    };
    Placed place(long x1, long y1, long x2, long y2, std::string_view text) const;
    QImage loadImage(const std::string& file);
    double penWidth() const;
    void applyPaper(VpePage& p, Orientation o) const;

    long handle_;
    std::shared_ptr<const TextMetrics> metrics_;
    LanguageHyphenation hyphenation_;
    std::vector<VpePage> pages_;
    std::vector<bool> touched_;  // output since the page was opened by closePage
    int current_ = 0;
    VpePage defaults_;
    long lastBottom_ = 0;
    long renderWidth_ = 0, renderHeight_ = 0;
    int penSize_ = 1;
    unsigned penColor_ = 0;
    int bkgMode_ = 1;
    unsigned bkgColor_ = 0xFFFFFF;
    int autoBreak_ = 1;
    std::string jobName_;
    std::string printer_;
    std::string lastError_;
    std::vector<mail::MailRecipient> mailReceivers_;
    std::string lastMailFile_;
    bool closed_ = false;
    std::map<std::string, QImage> images_;
};

}  // namespace kb::print
