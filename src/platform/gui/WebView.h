#pragma once
// An embeddable web view: the two things a window asks of a browser control, to be shown inside
// a container widget and to go to an address. The layer brings none: an EmbeddingContainer asks
// the installed maker for a view of the programmatic identifier it is given, and without a maker
// (as here, where no browser component is linked) embedding reports failure. A real web view
// plugs in by installing a maker at start; tests install stubs.

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace kb::gui {

class WebView {
  public:
    virtual ~WebView() = default;
    // Puts the view into the host widget, filling it; false when it cannot be shown there.
    virtual bool embed(QWidget& host) = 0;
    virtual void navigate(const std::string& address) = 0;
};

// Makes a view for a programmatic identifier ("Shell.Explorer"); null when it has none.
using WebViewMaker = std::function<std::unique_ptr<WebView>(const std::string& programmaticId)>;
// Installs a maker (an empty one: none); answers the previous one.
WebViewMaker setWebViewMaker(WebViewMaker maker);
const WebViewMaker& webViewMaker();

}  // namespace kb::gui
