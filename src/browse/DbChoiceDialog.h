#pragma once
// DBCHOICEDIALOG: the modal choice of one record of a table. The caller names the table (its
// server class by symbol, which the dialog opens with AUTOCLOSE off, or an open server), the
// fields to show, an order, a start value and an order to switch to afterwards. The records lie
// in the program's grid (control 777, made at creation); typing into the grid seeks in the
// current order and shows the typed text in the caption ("Auswählen [MAI]"), the filter button
// (F3) narrows the list to the records whose listed fields contain a text, OK (F12, a double
// click) answers the record number (SELECTED) and leaves the server on that record without the
// filter. The caller reads SERVER and calls CLEANUP, which closes the server only when the
// dialog opened it.
//
// DbChoice holds what the dialog and the record choice window (DbChoiceWindow.h) share: the
// server, the grid or the list view of the variant without the grid, the quick search, the
// start position, SEEKACTUAL, the filter, the layout and the column widths. The windows forward
// their methods of those names to it.

#include <memory>
#include <optional>
#include <string>

#include "platform/dbserver/DbServer.h"
#include "platform/grid/GridOwner.h"
#include "platform/gui/GuiTypes.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::data {
class FilterBlock;
}
namespace kb::gui {
class ListView;
class PushButton;
}  // namespace kb::gui

namespace kb::browse {

class QbBrowser;

// The creation arguments of both record choices: {owner, server, fields, order, seek value,
// order after}.
struct DbChoiceArgs {
    core::Value server;
    core::Value fields;
    core::Value order;
    core::Value seek;
    core::Value orderAfter;
    static DbChoiceArgs from(core::Args args);
};

class DbChoice {
  public:
    // The points in which the window differs from the dialog.
    struct Variant {
        bool memoAutoWidth = true;     // the first memo column takes the spare width
        bool autoSizeColumns = true;   // columns sized to their contents
        int listViewMemoWidth = 80;    // memo columns of the list view
        bool trimFilterPrompt = true;  // the filter text offered trimmed
    };

    DbChoice(gui::Window& window, ui::WindowConventions& keys, Variant variant);
    ~DbChoice();
    DbChoice(const DbChoice&) = delete;
    DbChoice& operator=(const DbChoice&) = delete;

    // INIT steps 2 to 8: the grid (the list view when useGrid is false) of the first size, the
    // server, the field list, the columns, the start position.
    void build(const DbChoiceArgs& a, bool useGrid, gui::Dimension firstGridSize);

    // --- state
    const std::shared_ptr<dbserver::DbServer>& server() const { return server_; }
    bool ownGrid() const { return ownGrid_; }
    QbBrowser* grid() const;
    gui::ListView* listView() const;
    gui::Control* gridControl() const;
    uint32_t selected() const { return selected_; }
    const std::string& quickSearchText() const { return quickText_; }
    const std::string& filterText() const { return filterText_; }
    const std::string& windowName() const { return windowName_; }
    const core::Array& fieldList() const { return fields_; }
    gui::BoundingBox endGeometry() const { return end_; }

    // --- properties
    void setCaption(const std::string& text);
    core::Value setWindowName(const core::Value& v);
    core::Value setSearchBlock(const core::Value& v);
    core::Value setFilterFields(const core::Value& v);
    core::Value setAutoWidthColumn(const core::Value& v);

    // --- behaviour
    bool seekActual(const core::Value& value, const core::Value& order, const core::Value& block);
    void recordSeek();
    bool browserKeyDown(int vk, const std::string& text, bool alt);
    void listViewKeyDown(int vk, const std::string& text);
    // OKBUTTON's part before the window ends: the filter goes, the record is taken, the widths
    // are saved.
    void takeSelection();
    // CANCELBUTTON's part before the window ends.
    void cancel();
    core::Value filterButton();
    bool enableFilter();
    void disableFilter();
    void clearFilter();
    // RESIZEWINDOW's layout (the caller holds the layout guard).
    void layout(gui::Dimension area);
    // RESIZEWINDOW under the window's layout guard: a second call during a pass does nothing.
    void layoutGuarded(bool& guard, std::optional<gui::Dimension> area);
    // The OK button exists and has a size (the first resize events come before it).
    bool buttonsPlaced() const;
    // A record is current (a double click confirms only then).
    bool onRecord() const;
    // Over a data window: its canvas less a margin of 10 pixels, never narrower than the form.
    bool coverOwnerCanvas(gui::Window* owner);
    void restoreSettings(const core::Value& name);
    void saveSettings();
    void recordEnd();
    // CLEANUP: the filter goes; a server the choice opened is closed; the field list goes.
    void cleanup();

  private:
    void buildGrid(bool useGrid, gui::Dimension size);
    void normaliseFields(const core::Value& fields);
    void addGridColumns();
    void fillListView();
    void startPosition(const DbChoiceArgs& a);
    void showQuickSearchCaption();
    void spreadAutoWidthColumn();
    gui::PushButton* filterButtonControl() const;
    void syncListView();
    void showCurrent();

    gui::Window& window_;
    ui::WindowConventions& keys_;
    Variant variant_;
    std::shared_ptr<gui::Control> grid_;
    bool ownGrid_ = false;
    std::shared_ptr<dbserver::DbServer> server_;
    bool serverOpenedHere_ = false;
    uint32_t selected_ = 0;
    uint32_t initRec_ = 0;
    gui::BoundingBox end_;
    std::string quickText_;
    std::string baseCaption_;
    core::Value searchBlock_;
    std::string windowName_;
    core::Array fields_;
    std::string filterText_;
    std::shared_ptr<data::FilterBlock> filter_;
    core::Value filterFields_;
    core::Value autoWidth_;
};

// _DBCHOICEDIALOG: the form (template _DBChoiceDialog, modal, Esc closes).
class DbChoiceDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DbChoiceDialogForm)
  public:
    explicit DbChoiceDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class DbChoiceDialog : public DbChoiceDialogForm, public grid::GridOwner {
    KB_OBJECT(DbChoiceDialog)
  public:
    // {owner, server class symbol or open server, fields, order, seek value, order after}
    explicit DbChoiceDialog(core::Args args);
    DbChoiceDialog(gui::Window* owner, const DbChoiceArgs& a);

    DbChoice& choice() { return choice_; }
    uint32_t selected() const { return choice_.selected(); }
    std::shared_ptr<dbserver::DbServer> server() const { return choice_.server(); }
    // The caption that the search and filter texts are shown after.
    void setCaption(const std::string& text) override { choice_.setCaption(text); }

    void okButton();
    void cancelButton() override;
    void endDialog(int result) override;
    core::Value filterButton() { return choice_.filterButton(); }
    bool cellDoubleClickRecord();
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    void cleanup() { choice_.cleanup(); }

    // GridOwner
    void cellDoubleClick(const grid::GridCellEvent& event) override;

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;
    bool queryClose() override;

  private:
    DbChoiceArgs args_;
    DbChoice choice_;
    bool ended_ = false;
};

// The caption of a dialog found by name: its CAPTION when it has that method, else the
// window's own.
void assignCaption(core::Object& dialog, const std::string& text);

// LISTVIEWMOUSEBUTTONDOUBLECLICK: OKBUTTON when the event's control is named GRID.
void listViewDoubleClickConfirms(gui::Window& w, const core::Value& event);

// The by-name methods both record choices share, for their method tables. The class has
// choice(), selected(), server(), okButton(), cancelButton(), filterButton(),
// cellDoubleClickRecord() and resizeWindow().
#define KB_DBCHOICE_METHODS(Cls)                                                                   \
    KB_METHOD(Cls, okButton), KB_METHOD(Cls, cancelButton), KB_METHOD(Cls, filterButton),          \
        KB_METHOD_FN(                                                                              \
            Cls, "SELECTED",                                                                       \
            [](Cls& d) { return ::kb::core::Value(static_cast<int64_t>(d.selected())); }),         \
        KB_METHOD_FN(Cls, "SERVER",                                                                \
                     [](Cls& d) {                                                                  \
                         auto s = d.server();                                                      \
                         return s ? ::kb::core::Value(::kb::core::ObjectPtr(s))                    \
                                  : ::kb::core::Value();                                           \
                     }),                                                                           \
        KB_METHOD_FN(Cls, "X",                                                                     \
                     [](Cls& d) { return ::kb::core::Value(d.choice().endGeometry().origin.x); }), \
        KB_METHOD_FN(Cls, "Y",                                                                     \
                     [](Cls& d) { return ::kb::core::Value(d.choice().endGeometry().origin.y); }), \
        KB_METHOD_FN(                                                                              \
            Cls, "WIDTH",                                                                          \
            [](Cls& d) { return ::kb::core::Value(d.choice().endGeometry().extent.width); }),      \
        KB_METHOD_FN(                                                                              \
            Cls, "HEIGHT",                                                                         \
            [](Cls& d) { return ::kb::core::Value(d.choice().endGeometry().extent.height); }),     \
        KB_METHOD_FN(Cls, "CAPTION",                                                               \
                     [](Cls& d, ::kb::core::Args a) {                                              \
                         if (!a.empty() && a[0].isString())                                        \
                             d.choice().setCaption(a[0].asString());                               \
                         return ::kb::core::Value(d.caption());                                    \
                     }),                                                                           \
        KB_METHOD_FN(                                                                              \
            Cls, "WINDOWNAME",                                                                     \
            [](Cls& d, const ::kb::core::Value& v) { return d.choice().setWindowName(v); }),       \
        KB_METHOD_FN(                                                                              \
            Cls, "SEARCHBLOCK",                                                                    \
            [](Cls& d, const ::kb::core::Value& v) { return d.choice().setSearchBlock(v); }),      \
        KB_METHOD_FN(Cls, "SEEKACTUAL",                                                            \
                     [](Cls& d, const ::kb::core::Value& v, const ::kb::core::Value& o,            \
                        const ::kb::core::Value& b) { return d.choice().seekActual(v, o, b); }),   \
        KB_METHOD_FN(Cls, "RECORDSEEK", [](Cls& d) { d.choice().recordSeek(); }),                  \
        KB_METHOD_FN(Cls, "BROWSERKEYDOWN",                                                        \
                     [](Cls& d, const ::kb::core::Value& vk, const ::kb::core::Value& text,        \
                        const ::kb::core::Value& alt) {                                            \
                         return d.choice().browserKeyDown(                                         \
                             vk.isNumber() ? static_cast<int>(vk.asNumber()) : 0,                  \
                             text.isString() ? text.asString() : std::string(),                    \
                             alt.isLogical() && alt.asLogical());                                  \
                     }),                                                                           \
        KB_METHOD_FN(Cls, "LISTVIEWKEYDOWN",                                                       \
                     [](Cls& d, const ::kb::core::Value& vk, const ::kb::core::Value& text) {      \
                         d.choice().listViewKeyDown(                                               \
                             vk.isNumber() ? static_cast<int>(vk.asNumber()) : 0,                  \
                             text.isString() ? text.asString() : std::string());                   \
                     }),                                                                           \
        KB_METHOD_FN(Cls, "LISTVIEWMOUSEBUTTONDOUBLECLICK",                                        \
                     [](Cls& d, const ::kb::core::Value& e) {                                      \
                         ::kb::browse::listViewDoubleClickConfirms(d, e);                          \
                     }),                                                                           \
        KB_METHOD_FN(Cls, "CELLDOUBLECLICK", [](Cls& d) { return d.cellDoubleClickRecord(); }),    \
        KB_METHOD_FN(Cls, "ENABLEFILTER",                                                          \
                     [](Cls& d) {                                                                  \
                         return d.choice().enableFilter() ? ::kb::core::Value(true)                \
                                                          : ::kb::core::Value();                   \
                     }),                                                                           \
        KB_METHOD_FN(Cls, "DISABLEFILTER", [](Cls& d) { d.choice().disableFilter(); }),            \
        KB_METHOD_FN(Cls, "CLEARFILTER", [](Cls& d) { d.choice().clearFilter(); }),                \
        KB_METHOD_FN(Cls, "RESTORESETTINGS",                                                       \
                     [](Cls& d, const ::kb::core::Value& n) { d.choice().restoreSettings(n); }),   \
        KB_METHOD_FN(Cls, "SAVESETTINGS", [](Cls& d) { d.choice().saveSettings(); }),              \
        KB_METHOD_FN(Cls, "RESIZEWINDOW", [](Cls& d, const ::kb::core::Value& dim) {               \
            std::optional<::kb::gui::Dimension> area;                                              \
            if (dim.isArray() && dim.asArray()->size() >= 2)                                       \
                area = ::kb::gui::Dimension{static_cast<int>((*dim.asArray())[0].asNumber()),      \
                                            static_cast<int>((*dim.asArray())[1].asNumber())};     \
            d.resizeWindow(area);                                                                  \
        })

}  // namespace kb::browse
