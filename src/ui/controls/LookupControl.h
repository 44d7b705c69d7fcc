#pragma once
// The lookup edits: a single-line edit with a square "..." button at its right edge (id + 300,
// name + "_LOOKUP", no tab stop) that follows the edit when it is shown, hidden, enabled,
// disabled, moved or widened, unless HIDEPB suppressed it for good. The button's left release
// or F5 runs the lookup: a block or an object with EVAL, evaluated with the edit after the
// pending events ran once; the focus then comes back through the owner's SETFOCUSDELAYED.
//
// LOOKUPSLEBLOCK opens a table's entity browser (its server class + "BROWSER") in select mode
// for the edit, hiding the edit's window. DATESLE steps its date by day and week and opens
// SELECTDATE; SELECTFILESLE and SELECTPATHSLE choose a file or a folder with the layer's
// dialogs. DBLOOKUPSLE checks the typed key against a linked table (an exact comparison of the
// trimmed key), fills its form through the owner's select callback (<server class>SELECT),
// picks the key in the browser (F5), opens the record's edit window (F2, F4) and searches the
// table for the typed text (F3) in a list-view choice dialog. Browsers, edit windows,
// SELECTDATE and LVCHOICEDIALOG are found by class name; a missing one means the feature is not
// offered.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/EnhancedPB.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::dbserver {
class DbServer;
}

namespace kb::ui {

class LookupSLE;

// A code block around a C++ function.
core::Value functionBlock(std::function<core::Value(core::Args)> f);
// First letter upper case, the rest lower case ("Firmkat").
std::string properCase(const std::string& text);
// The window a lookup hides for a control: its owner, or that owner's owner when the owner
// lies in a data window (a tab page) or a split window.
gui::Window* lookupWindowToHide(gui::Control& c);

class LookupPB : public EnhancedPB {
    KB_OBJECT(LookupPB)
  public:
    LookupPB(gui::Window* owner, int id) : EnhancedPB(owner, id) {}
    // Places the button at the edit's right edge: as high as the edit, the width given or
    // square.
    void attach(LookupSLE* edit, std::optional<int> width = {});
    LookupSLE* edit() const { return edit_; }
    // The edit goes: the button no longer serves it.
    void detach() { edit_ = nullptr; }
    void destroy() override;

  protected:
    bool mouseButtonUp(gui::MouseEvent& e) override;

  private:
    LookupSLE* edit_ = nullptr;
    std::optional<int> width_;
};

class LookupSLE : public EnhancedSLE {
    KB_OBJECT(LookupSLE)
  public:
    LookupSLE(gui::Window* owner, int id) : EnhancedSLE(owner, id) {}
    ~LookupSLE() override;
    // Creates the button beside the edit and binds F5 to the lookup; then the edit's SLEINIT.
    void init() override;

    // The lookup: INLOOKUP on, the pending events once, the block or EVAL with the edit, then
    // the owner's SETFOCUSDELAYED. INLOOKUP stays on.
    void lookup();
    void setLookup(const core::Value& v) { lookup_ = v; }
    const core::Value& lookupValue() const { return lookup_; }
    bool inLookup() const { return inLookup_; }
    void setInLookup(bool on) { inLookup_ = on; }
    LookupPB* lookupButton() const { return button_.get(); }
    bool buttonSuppressed() const { return suppressed_; }
    void hidePB();

    // The edit, then the button unless it is suppressed.
    void show() override;
    void hide() override;
    void enable() override;
    void disable() override;
    // The edit alone, its button left as it is (DISABLE by name with TRUE).
    void disableKeepingButton();
    void setOrigin(gui::Point p) override;
    void setSize(gui::Dimension d) override;
    void setTemplateGeometry(const QRect& r) override;
    void setHyperLabel(const gui::HyperLabel& h) override;
    void destroy() override;

  protected:
    // The filtered record search of the table-linked edits: the records whose filter fields
    // hold the edit's trimmed text (letter case aside) are offered in LVCHOICEDIALOG, the
    // chosen one is taken. INLOOKUP is on while it runs and off again on every way out.
    struct SearchColumn {
        core::Symbol field;
        // The heading; none: the field's own caption.
        std::optional<std::string> caption;
        int width = 15;
        // The text from the server's method of the field's name where it has one, else the
        // field's formatted value.
        bool byMethod = false;
    };
    struct RecordSearch {
        // Opens the table; a null or unused server ends the search silently.
        std::function<std::shared_ptr<dbserver::DbServer>()> open;
        std::vector<core::Symbol> filterFields;
        std::string filterOrder;
        std::vector<SearchColumn> columns;
        // The column whose item value holds the record number.
        core::Symbol recordColumn;
        // Gives the dialog its caption.
        std::function<void(core::Object& dialog, const std::string& caption)> setCaption;
        // Shows the dialog modally and answers its result (1: confirmed).
        std::function<int(const core::ObjectPtr& dialog)> show;
        // The chosen record; the server stands on it.
        std::function<void(dbserver::DbServer& server)> take;
    };
    enum class SearchEnd {
        kRefused,    // no text (a beep), the table not open, or no record matched (a message)
        kCancelled,  // the list was shown and cancelled
        kConfirmed,  // the list was confirmed (a record taken when one was chosen)
    };
    SearchEnd searchRecords(const RecordSearch& search);

    // The edit's evaluation of its lookup value (subclasses with a lookup of their own replace
    // the value, not this).
    void evaluateLookup();
    bool keyUp(gui::KeyEvent& e) override;

  private:
    std::shared_ptr<LookupPB> button_;
    core::Value lookup_;
    bool suppressed_ = false;
    bool inLookup_ = false;
};

// A lookup naming a table: EVAL opens the table's entity browser for the edit.
class LookupSLEBlock : public core::Object {
    KB_OBJECT(LookupSLEBlock)
  public:
    explicit LookupSLEBlock(core::Args args = {});
    LookupSLEBlock(std::string server, std::string order);
    void eval(const std::shared_ptr<gui::Control>& control);
    std::string cServer;
    std::string cOrder;
    // The browser of the last EVAL (the program's shell keeps its child windows; here the block
    // keeps the browser alive while it is open).
    core::ObjectPtr lastBrowser;
};

// The date steps of the date edit's keys: +7 for PgDn, -7 PgUp, +1 keypad plus, -1 keypad
// minus, 0 for any other key.
int dateStepDays(int vk);

class DateSLE : public LookupSLE {
    KB_OBJECT(DateSLE)
  public:
    DateSLE(gui::Window* owner, int id) : LookupSLE(owner, id) {}
    // F4 today; SELECTDATE as the lookup when that class exists.
    void init() override;
    // Always a date: a text goes through the date format, anything else is the empty date.
    core::Value value() const override;
    void changeDate(int vk);
    core::ObjectPtr lastDialog;

  protected:
    bool keyUp(gui::KeyEvent& e) override;
};

// The folder rule: the path trimmed; a trailing separator taken off for the dialog and put
// back on the chosen folder. Nothing when the dialog was cancelled (empty answer).
std::optional<std::string> folderChoice(const std::string& typed,
                                        const std::function<std::string(const std::string&)>& ask);

class SelectPathSLE : public LookupSLE {
    KB_OBJECT(SelectPathSLE)
  public:
    SelectPathSLE(gui::Window* owner, int id) : LookupSLE(owner, id) {}
    void init() override;
    void searchPath();
    void setDialogCaption(const std::string& c) { caption_ = c; }
    const std::string& dialogCaption() const { return caption_; }

  private:
    std::string caption_;
};

class SelectFileSLE : public LookupSLE {
    KB_OBJECT(SelectFileSLE)
  public:
    SelectFileSLE(gui::Window* owner, int id) : LookupSLE(owner, id) {}
    void init() override;
    void searchPath();
    void selectFile();
    void setFilter(std::vector<std::string> patterns, std::vector<std::string> names);
    void setDialogCaption(const std::string& c) { caption_ = c; }
    void setSaveAs(bool on) { saveAs_ = on; }

  private:
    void choose(bool save);
    std::string caption_;
    std::vector<std::string> patterns_;
    std::vector<std::string> names_;
    bool saveAs_ = false;
};

class DbLookupSLE : public LookupSLE {
    KB_OBJECT(DbLookupSLE)
  public:
    DbLookupSLE(gui::Window* owner, int id) : LookupSLE(owner, id) {}

    void linkToField(const core::Value& server, const core::Value& field = {},
                     const core::Value& order = {}, const core::Value& emptyOk = {},
                     const core::Value& focusCheck = {}, const core::Value& searchBlock = {},
                     const core::Value& displayOrder = {});

    // Properties.
    core::Symbol linkServer;
    core::Symbol linkField;
    std::string linkOrder;
    bool focusChangeCheck = false;
    bool emptyOk = false;
    std::string displayOrder;
    std::string alternateOrder;
    core::Symbol displayField;
    void setSearchBlock(const core::Value& b);
    void setAlternateBlock(const core::Value& b);
    void setConditionBlock(const core::Value& b);
    void setCheckBlock(const core::Value& b);
    void setAlternateOrder(const core::Value& o);
    void setDisplayControl(gui::Control* c);
    gui::Control* displayControl() const;
    // An array of field symbols; the first array binds F3 to the filter search.
    void setFilterFields(const core::Value& fields);
    void setDisplayFields(const core::Value& fields);
    bool enableFilter(const core::Value& filterFields, const core::Value& displayFields = {},
                      const core::Value& filterOrder = {});

    // The key check. Non-logical arguments take the defaults: EMPTYOK, TRUE, TRUE, FALSE.
    bool checkLink(const core::Value& lEmptyOk = {}, const core::Value& lSetFocus = {},
                   const core::Value& lMessage = {}, const core::Value& lCallSelect = {},
                   const core::Value& server = {});
    bool checkLinkForced(const core::Value& server = {});
    bool dbSeekExact(dbserver::DbServer& server);
    void display();
    void dbLookup();
    void dbEdit();
    bool searchRecordWithFilter();
    void selectRecord(const core::Value& server);

    // The windows a lookup, an edit or a search opened (kept alive while open).
    core::ObjectPtr lastBrowser;
    core::ObjectPtr lastEditWindow;

  protected:
    void focusChange(gui::FocusEvent& e) override;

  private:
    // An own server of the linked class: default opening, or shared read-only.
    std::shared_ptr<dbserver::DbServer> openServer(bool readOnly) const;
    // The server handed in when it is of the linked class, else null.
    std::shared_ptr<dbserver::DbServer> handedServer(const core::Value& v) const;
    bool keyMatches(dbserver::DbServer& server, const core::Value& seekValue);
    // Whether the key is an entry of the user's (typed, chosen or put on her behalf since the
    // record was read), not the record's own.
    bool keyEntered() const;
    // The display control's text for the key (see showInDisplay).
    void showInDisplay(const core::Value& v, bool entered);
    void emptyDisplay(bool entered);
    void fillDisplay(dbserver::DbServer& server, bool entered);
    void callSelect(const std::string& stem, dbserver::DbServer& server);
    void refuse(const std::string& text, bool setFocus, bool message);

    core::Value searchBlock_;
    core::Value valueAtGain_;
    core::Value alternateBlock_;
    core::Value conditionBlock_;
    core::Value checkBlock_;
    // The form's control, followed weakly: it may go before the edit.
    std::weak_ptr<core::Object> displayControl_;
    bool hasDisplayControl_ = false;
    std::vector<core::Symbol> filterFields_;
    bool hasFilterFields_ = false;
    std::string filterOrder_;
    core::Value displayFields_;
};

}  // namespace kb::ui
