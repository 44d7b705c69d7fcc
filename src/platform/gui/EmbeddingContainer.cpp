/*
 * Hosts a web view inside a plain widget that takes no focus itself, and reports whether embedding
 * worked.
 */
#include "platform/gui/EmbeddingContainer.h"

#include <QWidget>

namespace kb::gui {

KB_DEFINE_CLASS(EmbeddingContainer, Control)

EmbeddingContainer::EmbeddingContainer(Window* owner, int id) : Control(owner, id) {
    auto* w = new QWidget();
    w->setFocusPolicy(Qt::NoFocus);
    setWidget(w);
}

EmbeddingContainer::~EmbeddingContainer() = default;

bool EmbeddingContainer::createEmbedding(const std::string& programmaticId) {
    const WebViewMaker& maker = webViewMaker();
    if (!maker || !widget()) return false;
    std::unique_ptr<WebView> view = maker(programmaticId);
    if (!view || !view->embed(*widget())) return false;
    // Stored only after embed() succeeded; on failure the new view is destroyed and any earlier
    // one stays.
    view_ = std::move(view);
    return true;
}

}  // namespace kb::gui
