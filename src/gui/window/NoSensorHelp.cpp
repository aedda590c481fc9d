/*
 * Shows a help text with two buttons, built empty and hidden. showFor() keeps the port and device,
 * then lets retranslate() write all the texts, so a language change can call retranslate() alone
 * and still name the port last tried.
 */
#include "NoSensorHelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"
#include "core/text/TextFormat.h"

namespace veltrano {

NoSensorHelp::NoSensorHelp(QWidget* parent, std::function<void()> choosePort, std::function<void()> tryAgain)
    : QWidget(parent) {
    setObjectName(QStringLiteral("noSensorHelp"));
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    // The text includes the device name, which plain text shows as it is, even if it holds
    // characters that look like markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = text_->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    text_->setFont(font);
    choosePort_ = new QPushButton(this);
    tryAgain_ = new QPushButton(this);
    // With this widget as context, the connection ends when the widget is destroyed, so the
    // callback cannot run after that.
    connect(choosePort_, &QPushButton::clicked, this, std::move(choosePort));
    connect(tryAgain_, &QPushButton::clicked, this, std::move(tryAgain));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choosePort_);
    buttons->addWidget(tryAgain_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(text_);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch();
    hide();
}

void NoSensorHelp::showFor(int port, const QString& device) {
    port_ = port;
    device_ = device;
    retranslate();
    show();
    // Siblings in the same parent can overlap this widget, so it must come to the top.
    raise();
}

void NoSensorHelp::retranslate() {
    LanguageManager& language = LanguageManager::instance();
    text_->setText(QString::fromStdString(TextFormat::format(language.string(504).toStdString(),
                                                             {(long long)port_, device_.toStdString()})));
    choosePort_->setText(language.string(107));
    choosePort_->setToolTip(language.string(473));
    tryAgain_->setText(language.string(109));
    tryAgain_->setToolTip(language.string(474));
}

QString NoSensorHelp::text() const { return text_->text(); }

}  // namespace veltrano
