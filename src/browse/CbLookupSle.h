#pragma once
// CBLOOKUPSLE: the edit of a key whose allowed values come from a value list held by the edit
// or from a table, with the "..." button and F5 of the lookup edit. A second control of the
// form, the display control, shows the text that belongs to the key (the entry's text or a
// field of the linked record), refreshed at every focus change and whenever the window sets the
// key. CHECKLINK checks the typed key;
// a record chosen from the table reaches the owner window's <NAME>SELECT(server, edit) when the
// owner has it; F3 (once filter fields are set) searches the table or the list for the typed
// text. A key taken from a choice counts as the user's change: it reaches the owner's record
// when the edit is left, as a typed key does.
//
// Every table operation opens its own instance of the table class by name and closes it before
// it returns; the owner's servers are never used. The choices are found by name: CHOICEDIALOG
// for a value list, DBCHOICEDIALOG for a table, LVCHOICEDIALOG for the filtered search.
//
// Value list entries: plain values (each its own text), or arrays {text, key[, selectable]};
// an entry whose third element is FALSE is not offered by LOOKUP but stays a valid key and is
// still shown. DISPLAY and CHECKLINK decide the list's form by its first entry.
//
// CBLOOKUPMULTISLE holds several keys of one value list, shown as the keys joined by ","; it is
// read-only: keys are chosen, never typed.

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/LookupControl.h"

namespace kb::browse {

class CbLookupSle : public ui::LookupSLE {
    KB_OBJECT(CbLookupSle)
  public:
    CbLookupSle(gui::Window* owner, int id) : ui::LookupSLE(owner, id) {}
    // The lookup: the choice of a key (choose()).
    void init() override;

    // (class symbol, display field, key field, seek order, list order, seek block), or an
    // array (the value list, copied), or a server answering GETLOOKUPTABLE.
    void fillUsing(const core::Value& source, const core::Value& field1 = {},
                   const core::Value& field2 = {}, const core::Value& seekOrder = {},
                   const core::Value& listOrder = {}, const core::Value& seekBlock = {});
    // A control becomes the display control: disabled, then DISPLAY.
    void setDisplayControl(const core::Value& control);
    gui::Control* displayControl() const;
    void addDisplayField(const core::Value& field, const core::Value& caption,
                         const core::Value& width, const core::Value& align);
    int addSuppField(const core::Value& field);
    void setFilterFields(const core::Value& fields);
    bool enableFilter(const core::Value& filterFields, const core::Value& order = {});
    void setSelectBlock(const core::Value& block);
    void setAutoWidthColumn(const core::Value& column) { autoWidth_ = column; }

    bool display();
    // A key set by the window (the record's key as it is shown, a setting's text) refreshes
    // the display control too, so that it shows its text before the edit ever has the focus.
    void setTextValue(const std::string& t) override;
    bool checkLink(const core::Value& lEmptyOk = {}, const core::Value& lSetFocus = {},
                   const core::Value& lMessage = {}, const core::Value& lCallSelect = {});
    // The choice of a key from the list or the table; whether one was taken.
    bool choose();
    bool searchRecordWithFilter();
    bool close(const core::Value& event = {});

    // The settings, for the forms and tests that read them back.
    const core::Value& valueList() const { return valueList_; }
    const core::Symbol& tableClass() const { return tableClass_; }
    const core::Symbol& displayField() const { return displayField_; }
    const core::Symbol& keyField() const { return keyField_; }
    const std::string& seekOrder() const { return seekOrder_; }
    const std::string& listOrder() const { return listOrder_; }
    const core::Value& filterFields() const { return filterFields_; }

  protected:
    void focusChange(gui::FocusEvent& e) override;

  private:
    // The text the display control shows for the current value; whether the value was found.
    bool displayText(core::Value& text);
    std::shared_ptr<dbserver::DbServer> openTable() const;
    // SETORDER(seek order), then the exact seek of the seek key.
    bool seekKey(dbserver::DbServer& server, const core::Value& seekKey);
    core::Value seekKeyFor(const core::Value& value, bool withEdit);
    void callSelect(dbserver::DbServer* server);
    // The chosen key into the edit, marked as changed by the user.
    void takeChoice(const core::Value& key);
    void refuse(const std::string& text, bool setFocus, bool message);
    bool hasList() const;
    std::string ownerText() const;

    core::Value valueList_;
    core::Symbol tableClass_;
    core::Symbol displayField_;
    core::Symbol keyField_;
    std::string seekOrder_;
    std::string listOrder_;
    core::Value seekBlock_;
    std::weak_ptr<core::Object> displayControl_;
    core::Value selectBlock_;
    core::Value filterFields_;
    std::string filterOrder_;
    core::Value suppFields_;
    core::Value columnList_;
    core::Value autoWidth_;
};

class CbLookupMultiSle : public ui::LookupSLE {
    KB_OBJECT(CbLookupMultiSle)
  public:
    CbLookupMultiSle(gui::Window* owner, int id) : ui::LookupSLE(owner, id) {}
    // The lookup: the choice of keys (choose()).
    void init() override;

    bool fillUsing(const core::Value& values);
    void setDisplayControl(const core::Value& control);
    gui::Control* displayControl() const;
    // A text with entries: the positions of the keys it names, in its order; otherwise the
    // edit's own value.
    void setValue(const core::Value& v) override;
    void setPositions(const std::vector<int>& positions);
    const std::vector<int>& positions() const { return positions_; }
    core::Value getElement(int position) const;
    bool display();
    // The multiple choice of keys from the list.
    void choose();
    bool close(const core::Value& event = {});

  private:
    std::vector<int> positions_;
    core::Value valueList_;
    std::weak_ptr<core::Object> displayControl_;
};

// SETREADONLY: the edit's read-only state (a non-logical flag counts as TRUE).
void setReadOnly(gui::Control& control, const core::Value& readOnly = {});

// Registers CBLOOKUPSLE and CBLOOKUPMULTISLE with the control factory and by name.
void registerLookupEdits();

}  // namespace kb::browse
