#pragma once
// The two modal dialogs of a plan's documents: DOKUMENTELISTEDIALOG, documents given by number
// as a list with check boxes (all ticked at the start) that answers the numbers still ticked,
// and DOKUMENTEORDNENDIALOG, the print order of the plan's documents (REIHENF of DOKULINK),
// moved row by row and written back on OK.
//
// The order moves exchange the two rows' numbers, so gapped numbers never end up shared; OK
// writes every row under its lock and names the documents whose row could not be written in
// one error box, after writing the others.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/DocumentRegister.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/framework/QzDataDialog.h"

namespace kb::documents {

// _DOKUMENTELISTEDIALOG: the form (template _DokumenteListeDialog).
class DokumenteListeDialogForm : public ui::QzDataDialog {
    KB_OBJECT(DokumenteListeDialogForm)
  public:
    explicit DokumenteListeDialogForm(gui::Window* owner);
    ui::EnhListView* listView() const { return controlAs<ui::EnhListView>(101); }

  protected:
    void postInit() override;
};

class DokumenteListeDialog : public DokumenteListeDialogForm {
    KB_OBJECT(DokumenteListeDialog)
  public:
    // (owner, document numbers: numbers or lists whose first value is one)
    explicit DokumenteListeDialog(core::Args args);
    DokumenteListeDialog(gui::Window* owner, core::Value docNrs);
    ~DokumenteListeDialog() override;

    void setDokText(const core::Value& text);
    // The chosen numbers after OK; NIL before and after cancel.
    core::Value selected() const;
    const std::optional<std::vector<double>>& chosen() const { return chosen_; }
    void okButton();
    // Forgets the chosen numbers and closes the document table.
    void cleanup();

  protected:
    void completeCreation() override;

  private:
    core::Value docNrs_;
    std::shared_ptr<data::Dokument> docs_;
    std::optional<std::vector<double>> chosen_;
};

// _DOKUMENTEORDNENDIALOG: the form (template _DokumenteOrdnenDialog).
class DokumenteOrdnenDialogForm : public ui::QzDataDialog {
    KB_OBJECT(DokumenteOrdnenDialogForm)
  public:
    explicit DokumenteOrdnenDialogForm(gui::Window* owner);
    ui::EnhListView* listView() const { return controlAs<ui::EnhListView>(100); }

  protected:
    void postInit() override;
};

class DokumenteOrdnenDialog : public DokumenteOrdnenDialogForm {
    KB_OBJECT(DokumenteOrdnenDialog)
  public:
    // (owner, the caller's DOKULINK server, rows {link record, description, file name})
    explicit DokumenteOrdnenDialog(core::Args args);
    DokumenteOrdnenDialog(gui::Window* owner, std::shared_ptr<data::DokuLink> links,
                          core::Value docs);

    void fillData();
    void obenButton();
    void untenButton();
    void okButton();
    void cancelButton() override;
    const std::vector<OrderRow>& rows() const { return rows_; }

  protected:
    void completeCreation() override;

  private:
    void move(int step);

    std::shared_ptr<data::DokuLink> links_;
    core::Value docsArg_;
    std::vector<OrderRow> rows_;
};

}  // namespace kb::documents
