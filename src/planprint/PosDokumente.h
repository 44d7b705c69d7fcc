#pragma once
// POSDOKUMENTE, the plan window's documents page: the documents linked to the plan (kind "PO",
// the plan number) in the document list view DOKUMENTELV, and six buttons: the automatic
// document search, the print order, and adding, opening, editing and removing one document.
// The page works on the plan window's POS server and opens no table of its own; the list view
// and the dialogs of document management do the table work. A System plan keeps only the print
// order usable. The column widths are kept per user in the section POSDOKUMENTE.

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/GeneralDataWindow.h"

namespace kb::data {
class BufferServer;
}
namespace kb::documents {
class DokumenteLV;
}

namespace kb::planprint {

// The layout of the page in pixels from its top-left corner: the list and the six buttons of
// the width and height of the first one, spread over the width with equal gaps.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
struct DokumenteLayout {
    PixelRect list;
    std::vector<PixelRect> buttons;  // SUCHEDOKUMENTE ... DELETEBUTTON
};
DokumenteLayout dokumenteLayout(int width, int height, int buttonWidth, int buttonHeight);

// _POSDOKUMENTE: the controls of the template "_POSDokumente".
class PosDokumenteForm : public ui::GeneralDataWindow {
    KB_OBJECT(PosDokumenteForm)
  public:
    PosDokumenteForm(gui::Window* owner, int id);

    static constexpr int kGrid = 100, kSuche = 101, kOrdnen = 102, kNeu = 103, kView = 104,
                         kDetail = 105, kDelete = 106;

  protected:
    void completeCreation() override;
};

class PosDokumente : public PosDokumenteForm {
    KB_OBJECT(PosDokumente)
  public:
    // (owner window, control id), as the tab control makes it.
    explicit PosDokumente(core::Args args);
    PosDokumente(gui::Window* owner, int id);
    // A page whose plan window ended without closing it keeps its column widths too.
    ~PosDokumente() override;

    void setDokumente();
    void neuButton();
    void viewButton();
    void detailButton();
    void deleteButton();
    core::Value sucheDokumente();
    void ordnenButton();
    documents::DokumenteLV* getDokumenteGrid() const;
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    void cancelButton();
    bool close() override;

  protected:
    void completeCreation() override;
    void resized(gui::ResizeEvent& e) override;

  private:
    void saveColumnWidths();
    data::BufferServer* plan() const;
    bool systemPlan() const;
    bool unsavedPlan() const;
    bool widthsSaved_ = false;
};

void registerPlanDocumentPage();

}  // namespace kb::planprint
