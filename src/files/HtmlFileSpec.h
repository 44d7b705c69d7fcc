#pragma once
// The HTML export: a document of elements (text runs, paragraphs, tables, rules, line breaks,
// spaces) written as one HTML 3.2 file. Every element answers GETHTML; the document, paragraph
// and table accept any object that does.
//
// Texts from the tables are escaped ("&", "<", ">" and, in attributes, the double quote), so
// that data cannot put mark-up or script into a page that is then opened in a browser.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::files {

// Characters 160-255 as named entities; 127-159 dropped; "&", "<", ">" escaped.
std::string ansi2Html(std::string_view text);
// ansi2Html that also escapes the double quote, for attribute values.
std::string ansi2HtmlAttribute(std::string_view text);

class HtmlElement : public core::Object {
    KB_OBJECT(HtmlElement)
  public:
    virtual std::string getHtml() const { return html_; }

  protected:
    std::string html_;
};

class HtmlParagraph : public HtmlElement {
    KB_OBJECT(HtmlParagraph)
  public:
    // CENTER, RIGHT, any other symbol LEFT; a value that is not a symbol: no alignment.
    explicit HtmlParagraph(const core::Value& alignment = {});
    bool addElement(const core::ObjectPtr& element);
    std::string getHtml() const override;

  private:
    core::Symbol alignment_;
};

class HtmlTable : public HtmlElement {
    KB_OBJECT(HtmlTable)
  public:
    HtmlTable(const core::Value& rows = {}, const core::Value& columns = {},
              const core::Value& border = {}, const core::Value& width = {});
    void addElement(const core::Value& row, const core::Value& column,
                    const core::ObjectPtr& element);
    void setColumnWidth(const core::Value& column, const core::Value& width);
    std::string getHtml() const override;
    int rowCount() const { return rows_; }

  private:
    int rows_;
    int columns_;
    int border_;
    double width_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::optional<double>> columnWidths_;
};

class HtmlText : public HtmlElement {
    KB_OBJECT(HtmlText)
  public:
    HtmlText(const core::Value& text = {}, const core::Value& size = {},
             const core::Value& bold = {}, const core::Value& italic = {},
             const core::Value& face = {});
    std::string getHtml() const override;

  private:
    std::string text_;
    std::string face_;
    int size_ = 0;
    bool bold_ = false;
    bool italic_ = false;
};

class HtmlDivider : public HtmlElement {
    KB_OBJECT(HtmlDivider)
  public:
    HtmlDivider(const core::Value& width = {}, const core::Value& size = {},
                const core::Value& alignment = {});
    std::string getHtml() const override;

  private:
    double width_ = 0;
    int size_ = 0;
    core::Symbol alignment_;
};

class HtmlNewLine : public HtmlElement {
    KB_OBJECT(HtmlNewLine)
  public:
    std::string getHtml() const override { return "<BR>\r\n"; }
};

class HtmlSpace : public HtmlElement {
    KB_OBJECT(HtmlSpace)
  public:
    std::string getHtml() const override { return "&nbsp;"; }
};

class HtmlFileSpec {
  public:
    explicit HtmlFileSpec(std::string fullPath = {});
    size_t addElement(core::ObjectPtr element);
    void setTitle(const core::Value& title);
    void setAuthor(const core::Value& author);
    // Writes the document; false when the file cannot be created or a write fails.
    bool create(const std::string& fullPath);
    // Opens the written page in the desktop's browser.
    bool execute() const;
    void cleanup() { elements_.clear(); }
    const std::string& fullPath() const { return fullPath_; }

    static constexpr const char* kDefaultGenerator = "Kerbato2 HTML writer";
    static constexpr const char* kDefaultAuthor = "Kerbato2";

  private:
    std::string fullPath_;
    std::vector<core::ObjectPtr> elements_;
    std::string author_ = kDefaultAuthor;
    std::string generator_ = kDefaultGenerator;
    std::string title_ = "Untitled HTML file";
};

// A colour as three components or as the six-digit hexadecimal text of HTML.
struct RgbColor {
    RgbColor(const core::Value& redOrText, const core::Value& green = {},
             const core::Value& blue = {});
    std::string asHexString() const;
    uint32_t getColor() const {
        return (nRed & 0xFF) | ((nGreen & 0xFF) << 8) | ((nBlue & 0xFF) << 16);
    }
    bool lValid = true;
    uint32_t nRed = 0;
    uint32_t nGreen = 0;
    uint32_t nBlue = 0;
};

}  // namespace kb::files
