#pragma once
// The common control kinds: texts, edits, buttons, boxes, pickers and indicators. Each kind
// keeps the platform's class name (FIXEDTEXT, SINGLELINEEDIT, PUSHBUTTON, ...) so that
// isInstanceOf tests and templates find it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/gui/WebView.h"

class QLabel;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QButtonGroup;
class QComboBox;
class QListWidget;
class QDateEdit;
class QDateTimeEdit;
class QCalendarWidget;
class QScrollBar;
class QProgressBar;
class QDate;
class QMenu;

namespace kb::gui {

// A caption as a static text shows it: each "&" mark dropped, "&&" one "&".
std::string shownCaption(const std::string& caption);

class FixedText : public Control {
    KB_OBJECT(FixedText)
  public:
    FixedText(Window* owner, int id);
    // The caption keeps its "&" mnemonic marks; the label shows the text without them.
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    QLabel* label() const;

  protected:
    void applyStyle() override;

  private:
    std::string caption_;
};

class GroupBox : public Control {
    KB_OBJECT(GroupBox)
  public:
    GroupBox(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
};

// Single-line edit. The picture has an optional function part ("@!" upper case, "@D" date)
// and a template whose characters limit what each position takes: "9" and "#" digits (and a
// sign or decimal separator for "#"), "!" any character upper-cased, "X" any character; other
// template characters stand as they are. The field type (C, N, D, L) makes value() typed.
class SingleLineEdit : public Control {
    KB_OBJECT(SingleLineEdit)
  public:
    enum Overwrite { kOverwriteNever = 0, kOverwriteOnKey = 1, kOverwriteAlways = 2 };
    SingleLineEdit(Window* owner, int id);

    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    // A date text that is no date; a number text that is no number (the field's own validation
    // judges its size).
    std::string inputError() const override;

    void setFieldType(char type, int length = 0, int decimals = 0);
    char fieldType() const { return type_; }
    void setPicture(const std::string& picture);
    const std::string& picture() const { return picture_; }
    void setTextLimit(int n);
    int textLimit() const;
    void setOverwrite(int mode) { overwrite_ = mode; }
    int overwrite() const { return overwrite_; }
    // The focus-selection and scroll modes the forms give their date edits. A focus-selection
    // mode of 2 or 3, like those overwrite modes, keeps the caret where the first click puts it
    // (no whole-text selection); the scroll mode is kept for the forms that read it back.
    void setFocusSelect(int mode) { focusSelect_ = mode; }
    int focusSelect() const { return focusSelect_; }
    void setScrollMode(int mode) { scrollMode_ = mode; }
    int scrollMode() const { return scrollMode_; }
    bool upperCase() const;
    void setReadOnly(bool on);
    // Selection as character positions; finish -1 means the end of the text.
    std::pair<int, int> selection() const;
    void setSelection(int start, int finish);
    std::string selectedText() const;
    QLineEdit* lineEdit() const;
    // Pastes the clipboard's text at the caret. Every paste passes here, from Ctrl+V (the
    // character 22 reaching charEvent), Shift+Insert and the context menu alike, and
    // beforePaste() runs first.
    void paste();
    // The context menu of the edit; its Paste (object name "edit-paste") goes through paste().
    // The caller owns it.
    QMenu* createContextMenu();

    bool keyDown(KeyEvent& e) override;
    bool charEvent(CharEvent& e) override;

  protected:
    void applyStyle() override;
    // Runs before every paste; it may replace the clipboard's text.
    virtual void beforePaste() {}
    // Whether ch may stand at position pos under the picture template and the field type.
    bool acceptsAt(int pos, char32_t ch) const;
    // A template of digit positions with at most signs and separators ("9999.99").
    bool numericTemplate() const;
    // Whether a typed decimal point has a place: a numeric template with a point, or a number
    // field with decimals.
    bool takesDecimals() const;

  private:
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
    std::string picture_;
    std::string template_;
    bool pictureUpper_ = false;
    int overwrite_ = kOverwriteNever;
    int focusSelect_ = 0;
    int scrollMode_ = 0;
    bool insertToggled_ = false;
};

// The number in an edit's text: blanks ignored; a single '.' or ',' is the decimal point.
double editNumber(const std::string& text);

class MultiLineEdit : public Control {
    KB_OBJECT(MultiLineEdit)
  public:
    MultiLineEdit(Window* owner, int id);
    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    void setTextLimit(int n) { limit_ = n; }
    int textLimit() const { return limit_; }
    void setReadOnly(bool on);
    std::pair<int, int> selection() const;
    void setSelection(int start, int finish);
    void setSelectedText(const std::string& t);
    int lineCount() const;
    // The first character index of a line (0-based), -1 when there is no such line.
    int lineIndex(int line) const;
    int lineFromChar(int index) const;
    QPlainTextEdit* editor() const;

  protected:
    void applyStyle() override;

  private:
    int limit_ = 0;
};

// Rich-text display: accepts RTF (shown as its plain text), HTML or plain text.
class RichEdit : public Control {
    KB_OBJECT(RichEdit)
  public:
    RichEdit(Window* owner, int id);
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    static std::string rtfToPlain(const std::string& rtf);
};

// A push button; a click calls the owner's buttonClick(), which sends the button's name as a
// command.
class PushButton : public Control {
    KB_OBJECT(PushButton)
  public:
    PushButton(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    void click();
    QPushButton* button() const;

  protected:
    void applyStyle() override;
};

class CheckBox : public Control {
    KB_OBJECT(CheckBox)
  public:
    CheckBox(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    core::Value value() const override { return checked(); }
    void setValue(const core::Value& v) override;
    bool checked() const;
    void setChecked(bool on);

  protected:
    void applyStyle() override;
};

class RadioButton : public Control {
    KB_OBJECT(RadioButton)
  public:
    RadioButton(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    core::Value value() const override { return pressed(); }
    void setValue(const core::Value& v) override { setPressed(v.asLogical()); }
    bool pressed() const;
    void setPressed(bool on);
    QRadioButton* button() const;
};

// A group of radio buttons of the owner, each standing for a value: fillUsing({{name, value}}).
class RadioButtonGroup : public Control {
    KB_OBJECT(RadioButtonGroup)
  public:
    RadioButtonGroup(Window* owner, int id);
    ~RadioButtonGroup() override;
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    void fillUsing(const std::vector<std::pair<core::Symbol, core::Value>>& buttons);
    core::Value value() const override;
    void setValue(const core::Value& v) override;

  private:
    std::vector<std::pair<core::Symbol, core::Value>> buttons_;
    QButtonGroup* group_ = nullptr;
};

// Combo box with items of text and value; value() is the chosen item's value.
class ComboBox : public Control {
    KB_OBJECT(ComboBox)
  public:
    ComboBox(Window* owner, int id);
    // Items as {text, value} pairs; a plain text item is its own value.
    void fillUsing(const std::vector<std::pair<std::string, core::Value>>& items);
    void fillUsing(const core::Value& items);
    void addItem(const std::string& text, const core::Value& v);
    int itemCount() const;
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    int currentItemNo() const;  // 1-based, 0 none
    void setCurrentItemNo(int n);
    QComboBox* combo() const;
    // The closed box shows the background on its face as well.
    void setBackground(const Brush& b) override;
    // The template's height is the dropped-down height; the closed box keeps its own height.
    void setTemplateGeometry(const QRect& r) override;

  protected:
    void applyStyle() override;

  private:
    std::vector<core::Value> values_;
};

class ListBox : public Control {
    KB_OBJECT(ListBox)
  public:
    ListBox(Window* owner, int id);
    void addItem(const std::string& text, const core::Value& v = {});
    void deleteAll();
    int itemCount() const;
    std::string item(int n) const;  // 1-based
    // The first item (after start, 1-based) whose text begins with the text (or equals it when
    // whole), 0 when none.
    int findItem(const std::string& text, bool whole = false, int start = 0) const;
    int currentItemNo() const;
    void setCurrentItemNo(int n);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    // Called when the selection changes (the user's or the program's).
    virtual void selectionChanged() {}
    // Tells the list and its owner that the selection changed, as a click does.
    void notifySelectionChange();
    QListWidget* list() const;

  protected:
    void applyStyle() override;

  private:
    std::vector<core::Value> values_;
};

class DateTimePicker : public Control {
    KB_OBJECT(DateTimePicker)
  public:
    DateTimePicker(Window* owner, int id);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    // The display format in Qt's letters ("dd/MM/yyyy"); the runtime date format by default.
    void setFormat(const std::string& f);
    // Time mode: hours and minutes ("HH:mm") without a calendar; the value is the shown text,
    // and a text value sets the time.
    void setTimeMode(bool on);
    bool timeMode() const { return timeMode_; }
    QDateTimeEdit* editor() const;

  private:
    bool timeMode_ = false;
};

class MonthCalendar : public Control {
    KB_OBJECT(MonthCalendar)
  public:
    MonthCalendar(Window* owner, int id);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
};

// Shows a bitmap file stretched into the control.
class BitmapControl : public Control {
    KB_OBJECT(BitmapControl)
  public:
    BitmapControl(Window* owner, int id);
    bool setBitmapFile(const std::string& path);
};

// The vertical up-down control (class name VERTICALSPINNER): two arrow buttons that step a
// position within a range (up adds one). Each step by the user calls the owner's
// VERTICALSPIN(control) where the owner has it.
class Spinner : public Control {
    KB_OBJECT(Spinner)
  public:
    Spinner(Window* owner, int id);
    void setRange(int min, int max);
    std::pair<int, int> range() const { return {min_, max_}; }
    int position() const { return pos_; }
    // Kept within the range.
    void setPosition(int p);
    // A step by the user (+1 up, -1 down), with the owner's call.
    void spin(int step);
    core::Value value() const override { return pos_; }
    void setValue(const core::Value& v) override {
        if (v.isNumber()) setPosition(static_cast<int>(v.asNumber()));
    }

  private:
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
};

class ScrollBar : public Control {
    KB_OBJECT(ScrollBar)
  public:
    ScrollBar(Window* owner, int id);
    void setRange(int min, int max);
    int position() const;
    void setPosition(int p);
    core::Value value() const override { return position(); }
    void setValue(const core::Value& v) override { setPosition(static_cast<int>(v.asNumber())); }

  protected:
    void applyStyle() override;
};

class ProgressBar : public Control {
    KB_OBJECT(ProgressBar)
  public:
    ProgressBar(Window* owner, int id);
    void setRange(int min, int max);
    int position() const;
    void setPosition(int p);
    core::Value value() const override { return position(); }
    void setValue(const core::Value& v) override { setPosition(static_cast<int>(v.asNumber())); }
};

// The container for an embedded foreign control (a web browser). It embeds what the installed
// web-view maker gives (WebView.h); with none, as on this platform, createEmbedding() reports
// failure and the container stays empty, so callers take their fallback (opening an address in
// the desktop browser).
class EmbeddingContainer : public Control {
    KB_OBJECT(EmbeddingContainer)
  public:
    EmbeddingContainer(Window* owner, int id);
    ~EmbeddingContainer() override;
    bool createEmbedding(const std::string& programmaticId);
    // The embedded view; null until an embedding succeeded.
    WebView* webView() const { return view_.get(); }

  private:
    std::unique_ptr<WebView> view_;
};

// core::Date <-> QDate.
core::Date dateFromQt(const QDate& d);
QDate dateToQt(core::Date d);

// Puts the radio buttons of a window into exclusive groups: a group begins at a button with
// WS_GROUP or after a control that is no radio button.
void groupRadioButtons(Window& w);

}  // namespace kb::gui
