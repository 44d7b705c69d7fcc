#pragma once
// The program's preview window for documents of the print engine. The engine never shows a
// document itself: installPreviewHandler() makes the engine's hand-over create VPEPREVIEW by
// class name and drive it through its hooks (construction, PREVIEW, VPEPREVIEWHANDLE, VPEDOC,
// VPEDOCHANDLE, EMAIL, SENDZIPPED, SHOW). The window is modeless; it keeps itself alive while
// it is open.
//
// VPECONTROL hosts the engine's page view (print::VpePreview). Key presses go to the page view,
// which moves by the engine's keys; key releases of other keys than 33-40 and 116 run the
// window's bindings; the wheel pages (with Shift) or scrolls a line through the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CustomControl.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpePreview.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::printing {

class VpeControl : public gui::CustomControl {
    KB_OBJECT(VpeControl)
  public:
    VpeControl(gui::Window* owner, int id);
    // The engine's page view placed in the control (null until the hook sets it).
    print::VpePreview* vpePreviewHandle() const { return view_; }
    void setVpePreviewHandle(print::VpePreview* view);
    // The page view the engine places in this control; made on first use.
    print::VpePreview* makeView();

    bool keyUp(gui::KeyEvent& e) override;
    void resized(gui::ResizeEvent& e) override;
    // The wheel rule: negative delta WEITERBUTTON with Shift, else LINEDOWN; positive
    // ZURUECKBUTTON with Shift, else LINEUP. True when it ran an operation.
    bool wheel(int delta, bool shift);

  private:
    void callOwner(const char* operation);
    print::VpePreview* view_ = nullptr;
    std::unique_ptr<QObject> wheelFilter_;
};

// The layout of the preview on a canvas, y up from the lower-left corner, in pixels.
struct PreviewLayout {
    gui::BoundingBox preview;
    int buttonWidth = 0, buttonHeight = 0, gap = 0;
    std::vector<gui::Point> buttons;  // DRUCKBUTTON .. CANCELBUTTON
};
// a(n) is ADJUSTSCREENPIXEL.
PreviewLayout previewLayout(gui::Dimension canvas, const std::function<int(int)>& a);

class VpePreviewWindow : public ui::GeneralDialogWindow {
    KB_OBJECT(VpePreviewWindow)
  public:
    // {oOwner, lScreenSize}
    explicit VpePreviewWindow(core::Args args);
    VpePreviewWindow(gui::Window* owner, bool screenSize);

    // Hooks of the engine.
    core::Value preview();
    VpeControl* previewControl() const;
    void setVpePreviewHandle(print::VpePreview* view);
    void setVpeDoc(std::shared_ptr<print::VpeDoc> doc) { doc_ = std::move(doc); }
    void setVpeDocHandle(const core::Value& handle);
    void setEmail(const core::Value& v);
    void setSendZipped(const core::Value& v);
    bool sendZipped() const { return sendZipped_; }
    core::Value execModal() { return {}; }
    void show(int showState = gui::SHOW_NORMAL) override;
    int vpeMapMessage(int message) const;

    // Operations.
    void druckButton();
    void gotopButton() { engineKey(print::kVpeKeyFirstPage); }
    void zurueckButton() { engineKey(print::kVpeKeyPreviousPage); }
    void weiterButton() { engineKey(print::kVpeKeyNextPage); }
    void gobottomButton() { engineKey(print::kVpeKeyLastPage); }
    void scrollLeft() { engineKey(print::kVpeKeyLeft); }
    void scrollRight() { engineKey(print::kVpeKeyRight); }
    void lineUp() { engineKey(print::kVpeKeyUp); }
    void lineDown() { engineKey(print::kVpeKeyDown); }
    void redraw() { resizeWindow(); }
    void cancelButton() override;
    // Saving and mailing the document (PreviewExport.h); FALSE when the file cannot be written.
    core::Value speichernButton();
    core::Value emailButton();
    // The archive that now holds the file, or the file when it cannot be zipped.
    std::string packToZip(const std::string& file);
    // An engine notification or window message: 3330 and 3336 end the dialog with 1.
    bool dispatchMessage(int message);

    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;

    print::VpeDoc* document() const { return doc_.get(); }
    long docHandle() const { return ptrHandle_ ? pDocHandle_ : nDocHandle_; }
    const std::string& email() const { return email_; }
    bool screenSize() const { return screenSize_; }
    bool saveDisabled() const { return saveDisabled_; }
    gui::BoundingBox area() const { return area_; }

    // The windows open now (the hand-over keeps them alive until they close).
    static const std::vector<std::shared_ptr<VpePreviewWindow>>& openWindows();

  protected:
    std::shared_ptr<gui::Control> createControl(const gui::TemplateItem& item) override;
    void postInit() override;
    void resized(gui::ResizeEvent& e) override;
    void closed() override;

  private:
    void construct(gui::Window* owner, bool screenSize);
    void engineKey(int code);

    long nDocHandle_ = 0;
    long pDocHandle_ = 0;
    print::VpePreview* hPreview_ = nullptr;
    std::shared_ptr<print::VpeDoc> doc_;
    std::string email_;
    bool screenSize_ = false;
    bool ptrHandle_ = false;
    bool sendZipped_ = false;
    bool saveDisabled_ = false;
    gui::BoundingBox area_;
    bool closedOnce_ = false;
};

// The owner chain's first window that is neither a data window nor a dialog, or the modal
// dialog that runs at the moment: a window behind a running modal dialog cannot be used until
// it ends, so the preview of a modal dialog's list belongs to that dialog.
gui::Window* previewOwner(gui::Window* w);

// Prints a document where the user chooses in the printer dialog (a printer or a PDF file),
// over the owner's window. A printer that cannot be used, or that refuses the document, gives a
// message saying so; true when the document was printed (false also when the user cancelled).
bool printDocument(gui::Window* owner, print::VpeDoc& doc);
// The message of a print that has no printer to go to.
void noPrinterBox(const core::Value& owner);

// Registers VPECONTROL and VPEPREVIEW, and installs the engine's hand-over: a previewed
// document opens in a new VPEPREVIEW owned by the window `owner` gives (may give null; an empty
// provider takes the active window); a document not to be previewed goes through
// printDocument over that window.
void installPreviewHandler(std::function<gui::Window*()> owner);
void registerPrintingClasses();

}  // namespace kb::printing
