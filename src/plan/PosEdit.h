#pragma once
// The plan window: one plan (a record of POS) in a tab control whose pages are made on demand
// from their class names, with OK, Cancel and print, the document buttons, and back and next
// walking the pages in a fixed order. POSADD (a new plan) and POSDUPLICATE (a copy) derive from
// it.
//
// Page protocol: a page is a window of its own class, made by the tab control with the plan
// window as owner; it edits the owner's server. The window asks PERFORMVALIDATIONS of the pages
// in a fixed order before every save, calls RESIZEWINDOW after each layout, DISABLE or
// DISABLEALLCONTROLS to lock a system plan, GRIDREFRESH on the dates-and-hazards page when it
// is selected, SETDOKUMENTE on the documents page after a new plan's first save, and
// SETFOCUSTOCONTROL on the selected page when it opens. A page whose class is not registered
// leaves its tab empty and is skipped by validation and layout.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/BufferServer.h"
#include "data/PlanRows.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::ui {
class DynamicTabControl;
}
namespace kb::documents {
class DokumenteLV;
}
namespace kb::gui {
class ListViewItem;
}

namespace kb::plan {

// The form: the controls of the template "_POSEdit".
class PosEditForm : public ui::GeneralDataWindow {
    KB_OBJECT(PosEditForm)
  public:
    PosEditForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server,
                core::Value caller);

    static constexpr int kTabControl = 100, kOk = 101, kPrint = 102, kDruckDok = 103,
                         kListeDok = 104, kZusFassen = 105, kCancel = 106, kPrevious = 107,
                         kNext = 108;

  protected:
    void completeCreation() override;
};

class PosEdit : public PosEditForm {
    KB_OBJECT(PosEdit)
  public:
    // (owner, source, server, caller), as the plan list creates it.
    explicit PosEdit(core::Args args);
    PosEdit(gui::Window* owner, std::shared_ptr<data::BufferServer> server, core::Value caller,
            bool duplicateMode = false);

    virtual bool okButton();
    virtual void cancelButton();
    bool printButton();
    // The standard work descriptions of the plan's category for the site-data page's "..."
    // button (PosPage1.cpp); true when a text was chosen and handed to the current page.
    bool searchBBeschr();
    bool performValidations() override;
    // The page of that class, made when it does not exist yet; null when its class is unknown.
    gui::Window* getPage(const core::Symbol& page);
    void tabSelect(const core::Value& control, const core::Value& tab);
    void nextTab();
    void previousTab();
    void selectNextTab();
    void selectPreviousTab();
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;

    // The document commands. GETDOKUMENTEGRID: the documents page's list, the page made
    // without selecting its tab when it does not exist yet (NIL without the page). On a plan
    // not saved yet the commands and a drop show 1460 and change nothing.
    core::Value getDokumenteGrid();
    void druckDokButton();
    // With an array: those entries, without notice, template check and choice; with a file
    // name: the list is saved there instead of being shown.
    core::Value listeDokButton(const core::Value& entries = {}, const core::Value& file = {});
    void zusFassenButton();
    void drop(const std::vector<std::string>& files) override;

    bool duplicateMode() const { return duplicateMode_; }
    bool lPage5Selected() const { return lPage5Selected_; }
    bool lPage6Selected() const { return lPage6Selected_; }
    const std::vector<core::Symbol>& aPageList() const { return aPageList_; }
    bool lDocumentsPage() const { return lDocumentsPage_; }
    bool lMergePdf() const { return lMergePdf_; }
    ui::DynamicTabControl* tabControl() const;
    const std::shared_ptr<data::BufferServer>& posServer() const { return server_; }
    // A row of the plan that a page of this window deleted: a plan stored anew after another
    // workstation deleted it does not take that row along.
    void planRowDropped(const std::string& table, uint32_t recNo) {
        rowsSeen_.dropped(table, recNo);
    }
    // The pages that the validation asks, in its order, among those of the window.
    std::vector<core::Symbol> validationOrder() const;
    // The pages after the first two (the tabs a new plan keeps disabled until its first save).
    std::vector<core::Symbol> laterPages() const;

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;
    // The pages close with the window: each created page's CLOSE releases what it opened.
    void closed() override;
    // Locks, commits and unlocks the plan, then has the owner broadcast POS. False (after its
    // message) when the lock is refused or the commit fails; nothing is broadcast then.
    bool savePlan();
    void broadcastPos();
    void enableNavigation(int position);

    std::shared_ptr<data::BufferServer> server_;
    bool duplicateMode_ = false;

  private:
    documents::DokumenteLV* dokumenteGrid();
    bool planSavedForDocuments();
    void missingFilesNotice(documents::DokumenteLV& grid);
    // The ticked entries after OK, none otherwise; merge: the plan and list entries first, then
    // the PDF documents only.
    std::vector<std::shared_ptr<gui::ListViewItem>> chooseDocuments(documents::DokumenteLV& grid,
                                                                    const std::string& caption,
                                                                    bool merge);
    void saveChoice(const std::vector<std::shared_ptr<gui::ListViewItem>>& chosen);
    void lockSystemPlan();
    // Back (-1) or next (+1): the neighbouring page of the list, the same at either end.
    void stepTab(int step);
    void placePage(gui::Window& page, gui::Point origin);
    data::PlanRowsSeen rowsSeen_;
    bool lPage5Selected_ = false;
    bool lPage6Selected_ = false;
    std::vector<core::Symbol> aPageList_;
    bool lDocumentsPage_ = false;
    bool lMergePdf_ = false;
    bool lInResize_ = false;
    bool pagesClosed_ = false;
};

// The new-plan window: opens on an appended record; the first save gives the plan its number,
// its category and its standard texts.
class PosAdd : public PosEdit {
    KB_OBJECT(PosAdd)
  public:
    explicit PosAdd(core::Args args);
    PosAdd(gui::Window* owner, std::shared_ptr<data::BufferServer> server, core::Value caller,
           bool duplicateMode = false);

    bool okButton() override;
    void cancelButton() override;
    bool lFirstSaved() const { return lFirstSaved_; }
    uint32_t nOldRecNo() const { return nOldRecNo_; }

  protected:
    void completeCreation() override;
    // The first save; false when a page refused, the number could not be drawn, the category
    // question was answered No or the plan could not be written.
    bool firstSave();

  private:
    uint32_t nOldRecNo_ = 0;
    bool lFirstSaved_ = false;
    bool lTextsCopied_ = false;
};

// The copy window: the new record takes the source plan's values, and after the first save
// every row of the source is copied to the new number, once.
class PosDuplicate : public PosAdd {
    KB_OBJECT(PosDuplicate)
  public:
    explicit PosDuplicate(core::Args args);
    PosDuplicate(gui::Window* owner, std::shared_ptr<data::BufferServer> server,
                 core::Value caller);

    bool okButton() override;
    double nSourceBaustNr() const { return nSourceBaustNr_; }

  protected:
    void completeCreation() override;

  private:
    core::Value sourceValues_;
    double nSourceBaustNr_ = 0;
    bool rowsCopied_ = false;
};

}  // namespace kb::plan
