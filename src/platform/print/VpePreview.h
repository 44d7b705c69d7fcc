#pragma once
// The engine's preview: a plain widget that shows one page of a document at a time, with zoom,
// scrolling and the engine's keys. The program's preview window hosts it and listens for the
// engine's events (kVpePreviewClosed when the user closes the preview from inside it).
#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <memory>

#include "platform/print/VpeDoc.h"

namespace kb::print {

// Engine key codes the host window sends.
enum VpeKey : int {
    kVpeKeyLeft = 0,
    kVpeKeyRight = 2,
    kVpeKeyUp = 4,
    kVpeKeyDown = 6,
    kVpeKeyFirstPage = 17,
    kVpeKeyPreviousPage = 18,
    kVpeKeyNextPage = 19,
    kVpeKeyLastPage = 20,
};

class VpePreview : public QAbstractScrollArea {
  public:
    explicit VpePreview(QWidget* parent = nullptr);
    ~VpePreview() override;

    // The document shown; the preview keeps it alive.
    void setDocument(std::shared_ptr<VpeDoc> doc);
    VpeDoc* document() const { return doc_.get(); }

    int page() const { return page_; }
    int pageCount() const { return doc_ ? doc_->pageCount() : 0; }
    void setPage(int n);

    // Zoom 1.0 shows the paper at its real size on a 96 dpi screen.
    double zoom() const { return zoom_; }
    void setZoom(double z);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void fitWidth();

    // An engine key code (VpeKey); false for a code the engine does not know.
    bool sendKey(int code);
    // Lays the page out again (F5).
    void refresh();
    // Ends the preview from inside: the event handler gets kVpePreviewClosed, and the program
    // the notification kVpePreviewClosed with the document's handle (vpePostNotification);
    // when the preview goes, or shows another document, kVpePreviewDestroyed follows.
    void closePreview();

    std::function<void(int code)> onEvent;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;

  private:
    void updateScrollBars();
    const QImage& pageImage();

    std::shared_ptr<VpeDoc> doc_;
    int page_ = 1;
    double zoom_ = 1.0;
    QImage cache_;
    int cachePage_ = 0;
    double cacheZoom_ = 0;
};

}  // namespace kb::print
