#pragma once
// Whether the texts of a window show whole: a label's words wrapped into its box, a button's,
// check box's or group box's one line within its width. The measures follow how the controls
// draw (a label wraps at blanks and never inside a word; the other texts do not wrap).

#include <string>
#include <vector>

#include <gtest/gtest.h>

class QFont;
class QString;
class QWidget;

namespace kb::test {

// Label: words wrapped into the box; Line: one line (a label without word wrap).
enum class TextKind { Label, Line, Button, Check, Group };

// A template or control text as it shows: "&" marks gone, "&&" one "&".
QString shownText(const std::string& text);
// Whether the shown text fits a control of the kind, w x h pixels, drawn in the font.
bool textFits(TextKind kind, const QFont& font, const QString& text, int w, int h);
// Every visible label, button, check box, radio button and group box title under root (root
// included) whose text does not show whole: "<class> \"<text>\" in <w> x <h>".
std::vector<std::string> clippedTexts(const QWidget* root);
// For EXPECT_TRUE: success when every text under root shows whole, else a failure that lists
// the clipped ones, a line each.
::testing::AssertionResult showsItsTextsWhole(const QWidget* root);

// For its lifetime the string table speaks the Italian of the program folder's "KerbatoI.txt",
// in both slots as an Italian start loads it; the German table comes back at the end.
class ShippedItalianTexts {
  public:
    ShippedItalianTexts();
    ~ShippedItalianTexts();
    ShippedItalianTexts(const ShippedItalianTexts&) = delete;
    ShippedItalianTexts& operator=(const ShippedItalianTexts&) = delete;
    bool loaded() const { return loaded_; }

  private:
    bool loaded_ = false;
};

}  // namespace kb::test
