#pragma once

#include <QIcon>
#include <QPixmap>

namespace veltrano {

// The program's images, drawn at run time: the frame icon, the two navigation item images
// and the three LED states.
class AppIcons {
public:
    static QIcon programIcon();
    static QPixmap infoImage();
    static QPixmap wrenchImage();
    enum class Led { Red, Green, Grey };
    static QPixmap led(Led colour);
};

}  // namespace veltrano
