/*
 * Shows a centred label whose text and background colours are set from packed colour numbers; each
 * setter stores its colour and reapplies both through the palette.
 */
#include "ColorableTextBox.h"

namespace veltrano {

ColorableTextBox::ColorableTextBox(QWidget* parent) : QLabel(parent) {
    // Without this the label would not paint the palette's Window colour.
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    applyColors();
}

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorableTextBox::fromColorRef(unsigned long colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

void ColorableTextBox::foreColor(unsigned long colorRef) {
    fore_ = fromColorRef(colorRef);
    applyColors();
}

void ColorableTextBox::backColor(unsigned long colorRef) {
    back_ = fromColorRef(colorRef);
    applyColors();
}

void ColorableTextBox::applyColors() {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, fore_);
    colours.setColor(QPalette::Window, back_);
    setPalette(colours);
}

}  // namespace veltrano
