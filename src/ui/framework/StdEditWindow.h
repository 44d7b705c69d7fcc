#pragma once
// Two generic edit windows of the general library and the description of a field that drives
// the second.
//
// StdEditWindow edits one record of a table server. A class whose name ends in "ADD" or
// "DUPLICATE" starts on a newly appended record. OKBUTTON validates, writes the record under
// its lock (a new record through its commit), calls the caller's callback method, closes and
// has the owner broadcast the table symbol and record number to the other windows. When the
// lock cannot be taken (another workstation holds the record) or the write fails, nothing is
// written or broadcast: the window shows again with its edits, an error box tells why, and
// OKBUTTON answers FALSE. CANCELBUTTON returns the server to the record it stood on (or drops
// the buffered changes) and closes.
//
// DynEditWindow has no form template: its rows (a label and a control each) are laid out at
// run time from DynamicField entries, added one by one (ADDFIELD) or taken from a server's
// fields (SETUP). The controls are made by class name (ENHANCEDSLE, ENHANCEDMLE, ENHANCEDCB,
// LOOKUPSLE, OKBUTTON, CANCELBUTTON and the classes named by ADDSPECIALFIELD) through the
// control factory, the layer's own controls standing in for a name that no library has added.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbserver/DbServer.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::ui {

class StdEditWindow : public GeneralDataWindow {
    KB_OBJECT(StdEditWindow)
  public:
    using GeneralDataWindow::GeneralDataWindow;

    // CALLBACKMETHOD assign: the caller's method called with the server after a save.
    void setCallbackMethod(const core::Symbol& method) { symCallback = method; }
    // OKBUTTON: close defaults to TRUE (only an explicit FALSE keeps the window open).
    virtual bool okButton(const core::Value& close = {});
    virtual void cancelButton();
    // CHECKSTATUS: a cancelled window closes without validation; otherwise TRUE unless a
    // validation failed last.
    bool checkStatus() const;
    // CHECKFIELDSNOTEMPTY: the first control with an empty value gets the message and the
    // focus; FALSE then.
    bool checkFieldsNotEmpty(const std::vector<gui::Control*>& controls);
    // __AUTOLAYOUT: the hook __QAUTOLAYOUT's answer.
    core::Value autoLayout() { return qAutoLayout(); }
    virtual core::Value qAutoLayout() { return {}; }

    bool appended() const { return lAppended; }
    uint32_t savedRecNo() const { return nSavedRecNo; }
    bool cancelled() const { return lCancelled; }
    // A modeless editor that ends (OK, Cancel) closes as its title bar's close would: it leaves
    // the shell's children and its caller, a list hidden while it edits, comes back.
    void endWindow() override;

  protected:
    // Appends a record when the class name ends in "ADD" or "DUPLICATE".
    void preInit() override;
    dbserver::DbServer* tableServer() const;

    uint32_t nSavedRecNo = 0;
    bool lAppended = false;
    bool lCancelled = false;
    core::Symbol symCallback;

  private:
    // Writes the record under its lock; false (window shown again, error box) when the lock or
    // the write fails. recNo: the record written.
    bool saveRecord(dbserver::DbServer& server, uint32_t& recNo);
};

// The description of one field of a run-time layout.
class DynamicField : public core::Object {
    KB_OBJECT(DynamicField)
  public:
    // (name, caption, description, length, value, type, picture, class symbol), all optional.
    explicit DynamicField(core::Args args = {});

    std::string cName;
    std::string cCaption;
    uint32_t nLen = 20;
    std::string cDescription;
    std::shared_ptr<gui::Control> oControl;
    core::Value uValue;
    std::string cType = "C";
    bool lLookup = false;
    std::string cLookupServer;
    std::string cPicture;
    core::Symbol symClass;
};
using DynamicFieldPtr = std::shared_ptr<DynamicField>;

class DynEditWindow : public StdEditWindow {
    KB_OBJECT(DynEditWindow)
  public:
    // (owner, extra argument, server); the placement as the data window base chooses it.
    DynEditWindow(gui::Window* owner, core::Value extra = {},
                  std::shared_ptr<dbserver::BindableServer> server = nullptr,
                  Placement placement = Placement::Automatic);

    DynamicFieldPtr addField(const core::Value& name, const core::Value& caption = {},
                             const core::Value& description = {}, const core::Value& length = {},
                             const core::Value& value = {});
    bool addSpecialField(const core::Symbol& field, const core::Symbol& controlClass);
    // By number (1 to the count), symbol or name; none (after the message) when nothing matches.
    DynamicFieldPtr getField(const core::Value& which);
    gui::Control* getControl(const core::Value& which);
    core::Value getValue(const core::Value& which);
    core::Value setValue(const core::Value& which, const core::Value& value);
    int numFields() const { return static_cast<int>(aFields.size()); }
    const std::vector<DynamicFieldPtr>& fields() const { return aFields; }
    std::vector<DynamicFieldPtr>& fields() { return aFields; }
    // Lays the window out: the rows from the server's fields (when the list is empty), less the
    // fields named in exclude.
    void setup(std::shared_ptr<dbserver::DbServer> server = nullptr,
               const std::vector<core::Symbol>& exclude = {});
    void show(int showState = gui::SHOW_NORMAL) override;
    core::Value qAutoLayout() override { return core::Value(shared_from_this()); }
    bool embedded() const { return lEmbedded; }
    bool setupDone() const { return lSetupDone; }
    gui::Control* okControl() const { return oOkButton.get(); }
    gui::Control* cancelControl() const { return oCancelButton.get(); }

  protected:
    std::vector<DynamicFieldPtr> aFields;
    bool lSetupDone = false;
    std::shared_ptr<gui::Control> oOkButton, oCancelButton;
    bool lEmbedded = false;
    std::vector<std::pair<core::Symbol, core::Symbol>> aSpecialFields;

  private:
    void clearLayout();
    std::shared_ptr<gui::Control> place(const core::Symbol& cls, const core::Symbol& standIn,
                                        int id, uint32_t style, gui::Point at, gui::Dimension size);
    std::vector<std::shared_ptr<gui::Control>> labels_;
};

// A field of a run-time layout by number (1 to the count), symbol or name (blanks at both ends
// and case ignored); none after the error box over the owner when nothing matches.
DynamicFieldPtr findDynamicField(const std::vector<DynamicFieldPtr>& fields,
                                 const core::Value& which, const core::Value& owner);

// The width of a single-line edit for a field of that length.
int dynamicEditWidth(uint32_t length);

// A control of a run-time layout on the window: of class cls when that class is registered,
// else of standIn; shown with the style. None when neither can be made.
std::shared_ptr<gui::Control> makeDynamicControl(gui::Window& window, const core::Symbol& cls,
                                                 const core::Symbol& standIn, int id,
                                                 uint32_t style);
// Takes the fields' controls of an earlier layout off the window.
void removeFieldControls(gui::Window& window, const std::vector<DynamicFieldPtr>& fields);

}  // namespace kb::ui
