#pragma once

#include <QMenu>

namespace veltrano {

// A popup of the run-time menu; the main window keeps them until it is destroyed.
class BaseMenu : public QMenu {
public:
    using QMenu::QMenu;
};

}  // namespace veltrano
