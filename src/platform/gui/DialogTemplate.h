#pragma once
// Dialog templates: the layout of a dialog or data window in dialog units, kept as text (.dlg).
//
// Format, one statement a line; blank lines and lines starting with '#' or ';' are ignored:
//
//   DIALOG <NAME> <x> <y> <cx> <cy>        the template's name, origin and size (dialog units)
//   CAPTION "<text>"                        the window caption
//   STYLE <style>                           the window style word
//   FONT <points> "<face>"                  the dialog font ("MS Shell Dlg" 8 when absent)
//   CONTROL <id> <CLASS> <x> <y> <cx> <cy> <style> "<text>" [<NAME>]
//
// DIALOG comes first; CAPTION, STYLE and FONT may follow in any order before or between the
// controls. Each CONTROL line is one control: its id (-1 for a static text the code never
// addresses), its class (FIXEDTEXT, GROUPBOX, SINGLELINEEDIT, MULTILINEEDIT, RICHEDIT,
// PUSHBUTTON, CHECKBOX, RADIOBUTTON, COMBOBOX, LISTBOX, LISTVIEW, TREEVIEW, TABCONTROL,
// DATETIMEPICKER, MONTHCALENDAR, BITMAP, SCROLLBAR, PROGRESSBAR, EMBEDDINGCONTAINER,
// RADIOBUTTONGROUP, CUSTOMCONTROL or a class that a library has added to the control factory, as
// BBROWSER, the data grid of platform/grid), position and size in dialog units relative to the top
// left of the client area, the style word, the text, and optionally the control's name (the symbol
// that data binding and button commands use). The order of the lines is the tab order.
//
// WS_CHILD and WS_VISIBLE are added to every control's style (code hides a control that starts
// hidden). A style word is a number (decimal or 0x hex) or names of Windows style constants joined
// with
// '|' ("WS_TABSTOP|ES_UPPERCASE|0x80"). In texts, \" is a quote, \\ a backslash, \t a tab and
// \n a line break. Files are UTF-8.
//
// A CAPTION or CONTROL text may name a string id: "@<id>:<German text>", the id a decimal number
// from 1 to 65535 right after the "@", then a colon and the German default. The window takes the
// text of that id from the string table (core::resString) when it takes the template, so a loaded
// language module changes it. Any other text is literal, also one that starts with "@" without
// digits and a colon ("@home"); "\@" at the start keeps a text such as "\@12:x" literal.
//
// Dialog units become pixels from the dialog font as Windows computes them: the average
// character width cx of "A".."Z" "a".."z" ((width / 26 + 1) / 2) and the character height cy;
// x pixels = x * cx / 4, y pixels = y * cy / 8, rounded as MulDiv rounds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Symbol.h"

class QFont;

namespace kb::gui {

struct TemplateItem {
    int id = -1;
    core::Symbol className;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    std::string text;  // the literal text, or the default of textId
    core::Symbol name;
    int textId = 0;  // the string id of the text; 0 for a literal text
};

struct DialogTemplate {
    core::Symbol name;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;  // the literal caption, or the default of captionId
    uint32_t style = 0;
    int fontPoints = 8;
    std::string fontFace = "MS Shell Dlg";
    std::vector<TemplateItem> items;
    int captionId = 0;  // the string id of the caption; 0 for a literal caption

    const TemplateItem* item(int id) const;

    // The caption and the control texts that name a string id, replaced by that id's text from
    // the string table (its default when no module has it).
    void resolveTexts();

    // Parses template text; on a fault gives nothing and sets *error to a message naming the
    // line.
    static std::optional<DialogTemplate> parse(std::string_view text, std::string* error = nullptr);
    static std::optional<DialogTemplate> loadFile(const std::string& path,
                                                  std::string* error = nullptr);
};

// A style word from its text form; nothing when a name is unknown.
std::optional<uint32_t> parseStyle(std::string_view text);

// The templates embedded in the program, by name (case-insensitive). A build step fills it from
// the template texts; tests add their own.
class TemplateRegistry {
  public:
    static TemplateRegistry& instance();
    // Adds a template text under the name of its DIALOG line; false (with *error) when it does
    // not parse.
    bool add(std::string_view text, std::string* error = nullptr);
    // Adds every .dlg file of a folder; the count added.
    int addFolder(const std::string& folder, std::string* error = nullptr);
    const DialogTemplate* find(const core::Symbol& name) const;
    void remove(const core::Symbol& name);

  private:
    std::map<core::Symbol, DialogTemplate> templates_;
};

// The base units of a dialog font.
struct BaseUnits {
    int cx = 0;
    int cy = 0;
};
BaseUnits baseUnitsOf(const QFont& font);
BaseUnits baseUnitsOf(const std::string& face, int points);
// MulDiv as Windows rounds it (half away from zero).
int mulDiv(int a, int b, int c);
inline int dluToPixelsX(int x, BaseUnits u) {
    return mulDiv(x, u.cx, 4);
}
inline int dluToPixelsY(int y, BaseUnits u) {
    return mulDiv(y, u.cy, 8);
}

}  // namespace kb::gui
