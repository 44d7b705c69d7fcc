/*
 * Shows one page of a document as a cached image on a grey ground and turns keys and wheel turns
 * into paging, scrolling and zooming. Key events are mapped to engine codes and go through
 * sendKey, the same entry a host can call. A change of page, zoom or document first recomputes the
 * scroll ranges and then asks for a repaint, and the page is rendered again only when the paint
 * finds the cache out of date. Closing, replacing or destroying the preview is reported with the
 * document's handle.
 */
#include "platform/print/VpePreview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/print/VpeInfo.h"

namespace kb::print {

namespace {
constexpr int kFrame = 10;  // grey border around the paper, in pixels
// An inch is 254 units and 96 pixels at zoom 1, so a paper 2100 units wide takes 793.7 pixels.
double pixelsPerUnit(double zoom) {
    return zoom * 96.0 / 254.0;
}
}  // namespace

VpePreview::VpePreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so a background fill by Qt beforehand would be
    // wasted.
    viewport()->setAutoFillBackground(false);
}

VpePreview::~VpePreview() {
    if (doc_) vpePostNotification(kVpePreviewDestroyed, doc_->handle());
}

void VpePreview::setDocument(std::shared_ptr<VpeDoc> doc) {
    // The preview of the document shown so far ends here.
    if (doc_ && doc_ != doc) vpePostNotification(kVpePreviewDestroyed, doc_->handle());
    doc_ = std::move(doc);
    page_ = 1;
    // Pages count from 1, so 0 matches none and forces a new rendering. Without it, page 1 of the
    // new document could show the old document's image at the same zoom.
    cachePage_ = 0;
    updateScrollBars();
    viewport()->update();
}

void VpePreview::setPage(int n) {
    if (!doc_) return;
    n = std::clamp(n, 1, doc_->pageCount());
    if (n == page_) return;
    page_ = n;
    // A new page starts at its top; the horizontal position is kept within the new range.
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void VpePreview::setZoom(double z) {
    z = std::clamp(z, 0.1, 8.0);
    // Stepping on at a limit ends here: at 8.0, zooming in asks for 10, is clamped back to 8.0 and
    // causes no repaint.
    if (std::fabs(z - zoom_) < 1e-9) return;
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
}

void VpePreview::fitWidth() {
    if (!doc_) return;
    const double w = doc_->pageAt(page_).width;
    // The page is taller than wide, so the vertical scroll bar will take its room.
    const int room =
        width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - 2 * kFrame - 2;
    // The divisor is the paper's width in pixels at zoom 1: 992 pixels of room for 793.7 of paper
    // give a zoom of 1.25. A widget too narrow for its borders counts as 1 pixel of room, and
    // setZoom raises the result to its lower limit.
    setZoom(std::max(1, room) / (w * pixelsPerUnit(1.0)));
}

bool VpePreview::sendKey(int code) {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    switch (code) {
        case kVpeKeyFirstPage:
            setPage(1);
            return true;
        case kVpeKeyPreviousPage:
            // Paging past either end is harmless because setPage clamps the number; the scroll
            // bars below clamp their values likewise. Such a key still returns true, since the
            // code is known.
            setPage(page_ - 1);
            return true;
        case kVpeKeyNextPage:
            setPage(page_ + 1);
            return true;
        case kVpeKeyLastPage:
            setPage(pageCount());
            return true;
        case kVpeKeyLeft:
            h->setValue(h->value() - h->singleStep());
            return true;
        case kVpeKeyRight:
            h->setValue(h->value() + h->singleStep());
            return true;
        case kVpeKeyUp:
            v->setValue(v->value() - v->singleStep());
            return true;
        case kVpeKeyDown:
            v->setValue(v->value() + v->singleStep());
            return true;
        default:
            return false;
    }
}

void VpePreview::refresh() {
    cachePage_ = 0;
    updateScrollBars();
    viewport()->update();
}

void VpePreview::closePreview() {
    // The document stays set here, so the later destruction or replacement can still report its
    // handle.
    if (doc_) vpePostNotification(kVpePreviewClosed, doc_->handle());
    if (onEvent) onEvent(kVpePreviewClosed);
}

const QImage& VpePreview::pageImage() {
    if (cachePage_ != page_ || std::fabs(cacheZoom_ - zoom_) > 1e-9) {
        // With a device pixel ratio of 2, zoom 1 renders at 192 dpi. Marking the image with the
        // same ratio makes it draw at its 96 dpi size, only sharper.
        const double dpi = 96.0 * zoom_ * devicePixelRatioF();
        cache_ = doc_->renderPage(page_, dpi);
        cache_.setDevicePixelRatio(devicePixelRatioF());
        cachePage_ = page_;
        cacheZoom_ = zoom_;
    }
    return cache_;
}

void VpePreview::updateScrollBars() {
    if (!doc_) return;
    const VpePage& p = doc_->pageAt(page_);
    // At zoom 1 a page 2970 units high takes 1123 pixels, or 1143 with both borders; in a viewport
    // 600 high the bar then runs from 0 to 543.
    const int w = int(std::ceil(p.width * pixelsPerUnit(zoom_))) + 2 * kFrame;
    const int h = int(std::ceil(p.height * pixelsPerUnit(zoom_))) + 2 * kFrame;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void VpePreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
    if (!doc_ || doc_->pageCount() == 0) return;
    const QImage& img = pageImage();
    const QSizeF size = img.deviceIndependentSize();
    double x = kFrame - horizontalScrollBar()->value();
    // Paper narrower than the viewport is centred: 794 pixels in 1000 start at x = 103. Otherwise
    // it begins after the border, shifted by the scroll position.
    if (size.width() + 2 * kFrame < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const double y = kFrame - verticalScrollBar()->value();
    painter.drawImage(QPointF(x, y), img);
}

void VpePreview::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void VpePreview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown:
            sendKey(kVpeKeyNextPage);
            break;
        case Qt::Key_PageUp:
            sendKey(kVpeKeyPreviousPage);
            break;
        case Qt::Key_Home:
            sendKey(kVpeKeyFirstPage);
            break;
        case Qt::Key_End:
            sendKey(kVpeKeyLastPage);
            break;
        case Qt::Key_Left:
            sendKey(kVpeKeyLeft);
            break;
        case Qt::Key_Right:
            sendKey(kVpeKeyRight);
            break;
        case Qt::Key_Up:
            sendKey(kVpeKeyUp);
            break;
        case Qt::Key_Down:
            sendKey(kVpeKeyDown);
            break;
        case Qt::Key_F5:
            refresh();
            break;
        case Qt::Key_Plus:
            zoomIn();
            break;
        case Qt::Key_Minus:
            zoomOut();
            break;
        case Qt::Key_Escape:
            closePreview();
            break;
        default:
            // Other keys go to the base class, and the return skips accept, so this code does not
            // claim them.
            QAbstractScrollArea::keyPressEvent(e);
            return;
    }
    e->accept();
}

void VpePreview::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Control is tested before Shift, so with both held the wheel zooms. One event makes one step,
    // whatever the size of its delta.
    if (ctrl)
        delta > 0 ? zoomIn() : zoomOut();
    else if (shift)
        sendKey(delta < 0 ? kVpeKeyNextPage : kVpeKeyPreviousPage);
    else
        sendKey(delta < 0 ? kVpeKeyDown : kVpeKeyUp);
    e->accept();
}

}  // namespace kb::print
