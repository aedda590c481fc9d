/*
 * Splits the client area into the navigation, page and refresh button rectangles by arithmetic
 * alone, without touching a widget.
 */
#include "MainFrameLayout.h"

namespace veltrano {

MainFrameLayout MainFrameLayout::compute(const QRect& client, int statusBarTop) {
    int left = client.left(), top = client.top();
    // Left plus width, since QRect::right() is one less: from 0, a width of 1000 puts split at
    // 200.
    int right = client.left() + client.width(), bottom = client.top() + client.height();
    int split = left + static_cast<int>(0.2 * (right - left));
    int pageBottom = top + static_cast<int>(0.9 * (bottom - top));
    MainFrameLayout layout;
    layout.page = QRect(split, top, right - split, pageBottom - top);
    layout.navigation = QRect(left, top, split - left, statusBarTop - top);
    layout.refreshButton = QRect(split, pageBottom, right - split, statusBarTop - pageBottom);
    return layout;
}

}  // namespace veltrano
