#pragma once
// The small dialogs of the data selection, each opened modally by DATASELECTIONDIALOG with the
// main dialog as owner:
// - DATASELECTIONDETAILDIALOG: the from- and to-value of one criterion, each edit a
//   SELECTLOOKUPSLE with a lookup (calendar for dates, the lookup table, or the criterion's list
//   of values); OK converts the edits by the kind of the lower bound. With a wildcard, several
//   values or word-search criterion only the from-value is edited, in a widened form.
// - DATASELECTIONDETAILLOGICDIALOG: a logical criterion as one check box.
// - DATASELECTIONOPTIONENDIALOG: the print options of the selection and the user's export
//   options ([DataSelection] of the per-user INI).
// - DATASELECTIONSPALTENDIALOG: width, heading and alignment of one chosen column.
// - DATASELECTIONSUMMENDIALOG: which numeric chosen columns are totalled. A column is ticked
//   for a total of exactly its name.
// Only OK changes anything; "Abbrechen" and Esc end with 2.

#include <string>
#include <vector>

#include "platform/gui/DrawObjects.h"
#include "ui/controls/LookupControl.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::selection {

class DataSelection;
class DataSelectionDialog;

// The position (1-based) of the first item whose value equals the value, 0 when none. The value
// of a pair {display, value} is its second element; a text is compared with a number item as
// the number's text without blanks.
int getSelectPosition(const core::Array& list, const core::Value& value);

// SELECTLOOKUPSLE: a lookup edit that in multiple mode holds several values of its item list,
// shown joined by ",".
class SelectLookupSle : public ui::LookupSLE {
    KB_OBJECT(SelectLookupSle)
  public:
    SelectLookupSle(gui::Window* owner, int id) : ui::LookupSLE(owner, id) {}
    void fillUsing(const core::Value& items);
    // In multiple mode and for 1 <= n <= the list's length the value of item n, else NIL.
    core::Value getElement(int n) const;
    // A missing or non-logical argument counts as TRUE.
    bool setMultipleSelect(const core::Value& on = {});
    bool multiple() const { return multiple_; }
    // Holds the items at the 1-based positions (of items when given, else of the item list).
    void selectPositions(const std::vector<int>& positions, const core::Value& items = {});
    const std::vector<int>& selectedPositions() const { return positions_; }
    // In multiple mode a text picks the items it names (split at "-"); else the edit's value.
    void setValue(const core::Value& v) override;
    void xLookup();

  private:
    core::Array items_;
    std::vector<int> positions_;
    bool multiple_ = false;
};

// _DATASELECTIONDETAILDIALOG and DATASELECTIONDETAILDIALOG.
class DataSelectionDetailDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DataSelectionDetailDialogForm)
  public:
    enum Id { kName = 100, kScVon, kVon, kScBis, kBis, kOk, kCancel };
    explicit DataSelectionDetailDialogForm(gui::Window* owner);
    SelectLookupSle* vonEdit() const { return controlAs<SelectLookupSle>(kVon); }
    SelectLookupSle* bisEdit() const { return controlAs<SelectLookupSle>(kBis); }

  protected:
    void postInit() override;
};

class DataSelectionDetailDialog : public DataSelectionDetailDialogForm {
    KB_OBJECT(DataSelectionDetailDialog)
  public:
    enum class Kind { Date, Numeric, String };
    // (owner, lower bound, upper bound, field, caption, multiple, wildcard, word search)
    explicit DataSelectionDetailDialog(core::Args args);
    const core::Value& von() const { return von_; }
    const core::Value& bis() const { return bis_; }
    Kind kind() const { return kind_; }
    bool hasLookup() const { return lookup_; }
    void setPicture(const std::string& picture);
    void okButton();
    void searchVon();
    void searchBis();
    // An edit's value converted by the kind: dates and numbers from their text.
    static core::Value convert(Kind kind, const core::Value& v);

  protected:
    void completeCreation() override;

  private:
    DataSelectionDialog* mainDialog() const;
    // The table or calendar lookup into the edit; true when it handled the lookup.
    bool searchDateOrTable(SelectLookupSle* edit);
    const core::Array& lookupList();

    core::Value von_, bis_;
    core::Symbol field_;
    std::string caption_;
    bool multiple_ = false, wildcard_ = false, google_ = false;
    Kind kind_ = Kind::String;
    bool lookup_ = false;
    bool listFetched_ = false;
    core::Array list_;
};

class DataSelectionDetailLogicDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DataSelectionDetailLogicDialogForm)
  public:
    explicit DataSelectionDetailLogicDialogForm(gui::Window* owner);
};

class DataSelectionDetailLogicDialog : public DataSelectionDetailLogicDialogForm {
    KB_OBJECT(DataSelectionDetailLogicDialog)
  public:
    // (owner, value, field, caption)
    explicit DataSelectionDetailLogicDialog(core::Args args);
    bool value() const { return value_; }
    void okButton();

  protected:
    void completeCreation() override;

  private:
    bool value_ = false;
    core::Symbol field_;
    std::string caption_;
};

class DataSelectionOptionenDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DataSelectionOptionenDialogForm)
  public:
    enum Id {
        kQuerformat = 101,
        kFontName = 103,
        kSaetzeZaehlen = 104,
        kTempDatei = 106,
        kDelimitedExport = 107,
        kPfad = 109
    };
    explicit DataSelectionOptionenDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class DataSelectionOptionenDialog : public DataSelectionOptionenDialogForm {
    KB_OBJECT(DataSelectionOptionenDialog)
  public:
    explicit DataSelectionOptionenDialog(core::Args args);
    const std::string& fontName() const { return fontName_; }
    int fontSize() const { return fontSize_; }
    void okButton();
    void searchPfad();
    void searchFont();

  protected:
    void completeCreation() override;

  private:
    void showFont();
    DataSelection* model_ = nullptr;
    std::string fontName_;
    int fontSize_ = 0;
};

class DataSelectionSpaltenDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DataSelectionSpaltenDialogForm)
  public:
    enum Id { kBreite = 101, kTitel = 105, kAusrichtung = 106 };
    explicit DataSelectionSpaltenDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class DataSelectionSpaltenDialog : public DataSelectionSpaltenDialogForm {
    KB_OBJECT(DataSelectionSpaltenDialog)
  public:
    // (owner, field name)
    explicit DataSelectionSpaltenDialog(core::Args args);
    void okButton();

  protected:
    void completeCreation() override;

  private:
    DataSelection* model_ = nullptr;
    std::string field_;
};

class DataSelectionSummenDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DataSelectionSummenDialogForm)
  public:
    enum Id { kSummenFelder = 101 };
    explicit DataSelectionSummenDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class DataSelectionSummenDialog : public DataSelectionSummenDialogForm {
    KB_OBJECT(DataSelectionSummenDialog)
  public:
    explicit DataSelectionSummenDialog(core::Args args);
    // The field names offered, in row order.
    const std::vector<std::string>& rows() const { return rows_; }
    void okButton();

  protected:
    void completeCreation() override;

  private:
    DataSelection* model_ = nullptr;
    std::vector<std::string> rows_;
};

// The model of the main dialog that owns a sub-dialog; null when the owner is none.
DataSelection* ownerSelection(gui::Window* owner);

// SELECTLOOKUPSLE in the control factory and the dialogs above by name.
void registerSelectionDialogClasses();

}  // namespace kb::selection
