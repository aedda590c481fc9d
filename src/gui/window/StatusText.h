#pragma once

#include <QMetaType>
#include <QString>

#include "core/text/CatalogueMessage.h"

namespace veltrano {

// A text for the status pane, kept as its catalogue message so that it can be shown again in
// another language. A fixed text (no message) stays as it is.
class StatusText {
public:
    StatusText() = default;
    explicit StatusText(const QString& fixed) : fixed_(fixed) {}
    explicit StatusText(CatalogueMessage message) : message_(std::move(message)) {}

    // The text in the language in use.
    QString render() const;

private:
    CatalogueMessage message_;
    QString fixed_;
};

}  // namespace veltrano

Q_DECLARE_METATYPE(veltrano::StatusText)
