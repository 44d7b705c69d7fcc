#pragma once
// PREVIEWDIALOG: a text, or prepared lines, in a list box with a fixed-pitch font, one entry a
// line, as a character printer would print it; the user copies the selected lines (or the whole
// text) to the clipboard, or, with the print-button flag, prints the text on a chosen printer
// with a pitch fitted to its longest line. A modal dialog that fills its owner's canvas.
//
// Texts are UTF-8. With the printer-font flag the text given is in the printer's code page
// (CP850 bytes, as read from a file): it is shown and copied through the CP850 table, and the
// list font is [Drucker] "Schriftart" (default "MS LineDraw"); otherwise "Courier New".
//
// By name: PREVIEWDIALOG{owner, [text], [printer-font flag], [print-button flag]}, then SHOW.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/DrawObjects.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {
class EnhancedLB;
}

namespace kb::printing {

// _PREVIEWDIALOG: the form (template "_PreviewDialog").
class PreviewDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(PreviewDialogForm)
  public:
    enum Id { kPreview = 100, kCopyButton = 101, kCancelButton = 102 };
    explicit PreviewDialogForm(gui::Window* owner);
    ui::EnhancedLB* listBox() const;

  protected:
    void postInit() override;
};

// The pitch for a text by its longest line (lines wrapped at 254 characters, trailing blanks
// not counted): below 78 characters 10, below 94 12, below 117 15, else 17.
int pitchForText(const std::string& text);

class PreviewDialog : public PreviewDialogForm {
    KB_OBJECT(PreviewDialog)
  public:
    explicit PreviewDialog(core::Args args);
    PreviewDialog(gui::Window* owner, const core::Value& text = {},
                  const core::Value& printerFont = {}, const core::Value& printButton = {});
    // Created and ready to show.
    static std::shared_ptr<PreviewDialog> make(gui::Window* owner, const core::Value& text = {},
                                               const core::Value& printerFont = {},
                                               const core::Value& printButton = {});

    // PREVIEW: a text (form feeds kept in the list, and in the kept text as a line of 80
    // full stops) or lines (shown as they are; the kept text stays).
    void preview(const std::string& text);
    void preview(const std::vector<std::string>& lines);
    void preview(const core::Value& textOrLines);
    const std::string& keptText() const { return text_; }
    // How many lines the list box shows.
    int numLines() const;
    const gui::Font& listFont() const { return font_; }
    bool printButton() const { return printButton_; }

    void copyButton();
    void copy();
    void printContent();
    void cancelButton() override;
    void endDialog(int result = 0) override;
    // Shows the dialog modally; answers its result.
    int showModal();
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;

  private:
    std::string shown(const std::string& text) const;

    core::Value textArg_, printerFontArg_, printButtonArg_;
    gui::Font font_;
    std::string text_;
    bool printerFont_ = true;
    bool printButton_ = false;
};

void registerPreviewDialogClasses();

}  // namespace kb::printing
