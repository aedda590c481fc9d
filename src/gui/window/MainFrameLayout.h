#pragma once

#include <QRect>

namespace veltrano {

// Where the main window puts its parts: the navigation list takes the left fifth down to the
// status bar, the page the upper nine tenths of the client height on the right (measured on
// the whole client height, status bar included), the refresh button the strip between them.
struct MainFrameLayout {
    QRect navigation;
    QRect page;
    QRect refreshButton;

    static MainFrameLayout compute(const QRect& client, int statusBarTop);
};

}  // namespace veltrano
