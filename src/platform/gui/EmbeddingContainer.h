#pragma once

#include <memory>
#include <string>

#include "platform/gui/Control.h"
#include "platform/gui/WebView.h"

namespace kb::gui {

// The container for an embedded foreign control (a web browser). It embeds what the installed
// web-view maker gives (WebView.h); with none, as on this platform, createEmbedding() reports
// failure and the container stays empty, so callers take their fallback (opening an address in
// the desktop browser).
class EmbeddingContainer : public Control {
    KB_OBJECT(EmbeddingContainer)
  public:
    EmbeddingContainer(Window* owner, int id);
    ~EmbeddingContainer() override;
    bool createEmbedding(const std::string& programmaticId);
    // The embedded view; null until an embedding succeeded.
    WebView* webView() const { return view_.get(); }

  private:
    std::unique_ptr<WebView> view_;
};

}  // namespace kb::gui
