/*
 * Keeps the one process-wide web view maker in a function-local static, ready even for callers
 * that run during static initialisation.
 */
#include "platform/gui/WebView.h"

#include <utility>

namespace kb::gui {

namespace {
WebViewMaker& installedWebViewMaker() {
    static WebViewMaker maker;
    return maker;
}
}  // namespace

WebViewMaker setWebViewMaker(WebViewMaker maker) {
    return std::exchange(installedWebViewMaker(), std::move(maker));
}

const WebViewMaker& webViewMaker() {
    return installedWebViewMaker();
}

}  // namespace kb::gui
