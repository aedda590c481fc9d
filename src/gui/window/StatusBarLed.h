#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace veltrano {

// The main window's status bar: the connection LED (grey until known, green, or red
// flashing every 500 ms), the message pane and the port pane.
class StatusBarLed : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarLed(QWidget* parent);

    void setPort(int port);
    void setMessage(const QString& text);
    // -1 grey, 1 green, any other value red flashing.
    void setLed(int state);
    void retranslate();

    int ledState() const { return ledState_; }
    bool flashing() const { return flashTimer_.isActive(); }
    enum class Shown { None, Red, Green, Grey };
    Shown shownImage() const { return shown_; }
    QString message() const { return message_->text(); }
    QString portText() const { return port_->text(); }
    // Pane widths for a status bar `width` pixels wide: 2 %, 85 %, 13 %, truncated.
    static QList<int> paneWidths(int width);
    int flashInterval() const { return flashTimer_.interval(); }
    // One tick of the flash timer: red and grey take turns.
    void flashTick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(Shown image);

    QLabel* led_;
    QLabel* message_;
    QLabel* port_;
    QTimer flashTimer_;
    int portNumber_ = 0;
    int ledState_ = -1;
    int flashPhase_ = 0;
    Shown shown_ = Shown::None;
};

}  // namespace veltrano
