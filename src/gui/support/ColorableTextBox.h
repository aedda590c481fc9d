#pragma once

#include <QLabel>

namespace veltrano {

// A text field drawn in colours of the caller's choice (colours as 0x00BBGGRR).
class ColorableTextBox : public QLabel {
    Q_OBJECT
public:
    explicit ColorableTextBox(QWidget* parent = nullptr);
    void foreColor(unsigned long colorRef);
    void backColor(unsigned long colorRef);
    static QColor fromColorRef(unsigned long colorRef);

private:
    void applyColors();
    QColor fore_{Qt::black};
    QColor back_{Qt::white};
};

}  // namespace veltrano
