/*
 * Lays out three label panes and drives the LED picture in the first. setLed() chooses the state
 * and starts or stops the timer, whose ticks swap red and grey through flashPhase_. Resizing
 * recomputes the pane geometry and paints the first grey picture.
 */
#include "StatusBarLed.h"

#include <QResizeEvent>

#include "gui/support/AppIcons.h"
#include "gui/support/LanguageManager.h"
#include "core/text/TextFormat.h"

namespace veltrano {

StatusBarLed::StatusBarLed(QWidget* parent) : QWidget(parent) {
    led_ = new QLabel(this);
    led_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel(this);
    port_ = new QLabel(this);
    for (QLabel* pane : {led_, message_, port_}) {
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setIndent(4);
    }
    setFixedHeight(fontMetrics().height() + 10);
    flashTimer_.setInterval(500);
    connect(&flashTimer_, &QTimer::timeout, this, &StatusBarLed::flashTick);
}

QList<int> StatusBarLed::paneWidths(int width) {
    return {static_cast<int>(0.02 * width), static_cast<int>(0.85 * width), static_cast<int>(0.13 * width)};
}

void StatusBarLed::resizeEvent(QResizeEvent* event) {
    int width = event->size().width();
    if (width == 0) return;
    QList<int> panes = paneWidths(width);
    // The two text panes stretch over what the truncation left.
    int spare = width - panes[0] - panes[1] - panes[2];
    int height = event->size().height();
    // The LED pane keeps at least 17 pixels, taken from the message pane. At width 640 the shares
    // are 12, 544 and 83 with 1 spare: the LED gets 17, the message 544 + 1 - 5 = 540, and the
    // port the 83 left from x = 557.
    int ledWidth = std::max(panes[0], 17);
    led_->setGeometry(0, 0, ledWidth, height);
    message_->setGeometry(ledWidth, 0, panes[1] + spare - (ledWidth - panes[0]), height);
    port_->setGeometry(message_->geometry().right() + 1, 0, width - message_->geometry().right() - 1, height);
    // In state -1 this paints grey again; in any other state setLed() returns at once, so a resize
    // does not restart the flashing.
    setLed(ledState_);
}

void StatusBarLed::setPort(int port) {
    portNumber_ = port;
    retranslate();
}

void StatusBarLed::retranslate() {
    const auto& language = LanguageManager::instance();
    if (portNumber_ == 0) {
        port_->setText(language.string(115));
    } else {
        port_->setText(QString::fromStdString(
            TextFormat::format(language.string(114).toStdString(), {static_cast<long long>(portNumber_)})));
    }
}

void StatusBarLed::setMessage(const QString& text) { message_->setText(text); }

// This overload hides QWidget::show() within the class, so a plain show() on a StatusBarLed does
// not compile.
void StatusBarLed::show(Shown image) {
    shown_ = image;
    AppIcons::Led colour = image == Shown::Red ? AppIcons::Led::Red : image == Shown::Green ? AppIcons::Led::Green
                                                                                           : AppIcons::Led::Grey;
    led_->setPixmap(AppIcons::led(colour));
}

void StatusBarLed::setLed(int state) {
    // Handled before the comparison below because ledState_ starts at -1: the first grey would
    // otherwise count as no change and not be painted.
    if (state == -1) {
        show(Shown::Grey);
        ledState_ = -1;
        return;
    }
    if (state == ledState_) return;
    if (state == 1) {
        flashTimer_.stop();
        show(Shown::Green);
    } else {
        flashPhase_ = 0;
        show(Shown::Red);
        flashTimer_.start();
    }
    ledState_ = state;
}

// flashPhase_ tells which picture is up: 0 for red, 2 for grey. setLed() starts at 0 with red
// showing, so the first tick turns it grey.
void StatusBarLed::flashTick() {
    if (flashPhase_ != 0) {
        flashPhase_ = 0;
        show(Shown::Red);
    } else {
        flashPhase_ = 2;
        show(Shown::Grey);
    }
}

}  // namespace veltrano
