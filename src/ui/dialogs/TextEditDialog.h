#pragma once
// TEXTEDITDIALOG, the resizable modal viewer and editor of a long text in a fixed-pitch font,
// with or without word wrap. Created with (owner, text, word wrap, line-drawing font, font size
// in points; 0 or none: 10); the caller sets CAPTION and SIZE, optionally SELECTBLOCK (an
// "Auswählen" button and F5), ENABLESEARCH (the same as "Suchen", a search for a line),
// SETREADONLY or LOADFILE, shows it and reads the result (1 OK, 2 Abbrechen or Esc) and BUFFER.
//
// OK takes the text with its trailing blanks removed (read-only: the text handed in) and, with
// a file name, writes it; a file that cannot be written beeps and keeps the dialog open. Files
// are CP1252 on disk and written as the buffer stands, so a text loaded and confirmed unchanged
// comes back byte for byte (a text with LF line ends keeps them). LOADFILE remembers the name
// only when the file opened or does not exist yet: an existing file that cannot be read is
// never overwritten by OK.
//
// The search selects the hit from the text's own line starts, so it is right with word wrap.

#include <optional>
#include <string>
#include <vector>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

class EnhancedMLE;

// One line of a text that holds the search text: its number (from 1), its text (trailing
// blanks removed), and the first occurrence as a character range of the whole text with its CRs
// removed (the edit's own character positions).
struct TextSearchHit {
    int line = 0;
    std::string text;
    int start = 0;
    int length = 0;
};
// The lines holding the search text (trimmed, compared in upper case), in text order; an
// empty search text finds nothing.
std::vector<TextSearchHit> searchTextLines(const std::string& text, const std::string& search);

// The layout of the client area (w x h) for OK buttons of bw x bh: origins from the bottom-left
// corner, y up.
struct TextEditLayout {
    gui::Point editOrigin;
    gui::Dimension editSize;
    gui::Point okOrigin, selectOrigin, cancelOrigin;
};
TextEditLayout textEditLayout(int w, int h, int bw, int bh);

// _TEXTEDITDIALOG: the form (template _TextEditDialog, modal, sizing frame).
class TextEditDialogForm : public GeneralDialogWindow {
    KB_OBJECT(TextEditDialogForm)
  public:
    explicit TextEditDialogForm(gui::Window* owner);
    EnhancedMLE* textEdit() const;
    EnhancedMLE* textEditWrap() const;
    gui::Control* okControl() const { return control(102); }
    gui::Control* selectControl() const { return control(103); }
    gui::Control* cancelControl() const { return control(104); }

  protected:
    void postInit() override;
};

class TextEditDialog : public TextEditDialogForm {
    KB_OBJECT(TextEditDialog)
  public:
    TextEditDialog(gui::Window* owner, const core::Value& text = {},
                   const core::Value& wordWrap = {}, const core::Value& lineDraw = {},
                   const core::Value& fontSize = {});
    explicit TextEditDialog(core::Args args);

    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 220;

    const std::string& buffer() const { return cBuffer; }
    void setBuffer(const std::string& text);
    // The visible edit: TEXTEDITWRAP with word wrap, else TEXTEDIT.
    EnhancedMLE* editControl() const;
    bool wordWrap() const { return lWordWrap; }
    const std::string& fileName() const { return cFileName; }
    bool readOnly() const { return lReadOnly; }

    // A code block or an object with EVAL: the select action, F5 and the button shown.
    core::Value setSelectBlock(const core::Value& block);
    void selectButton();
    core::Value setEnableSearch(const core::Value& on);
    void searchText();
    void setReadOnly();
    bool loadFile(const std::string& fileName);
    // No name: the remembered one, else the save-as dialog.
    bool saveAs(const core::Value& fileName = {});
    bool okButton();
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    void zoomToOwner();

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;

  private:
    void bindSelectAction(const core::Value& action);
    core::Value text_, wordWrapArg_, lineDraw_, fontSize_;
    std::string cBuffer;
    std::string cFileName;
    bool lWordWrap = false;
    core::Value selectAction_;
    bool lReadOnly = false;
    bool lSearch = false;
    // The text handed in or loaded had LF line ends only: OK keeps them.
    bool lfOnly_ = false;
};

}  // namespace kb::ui
