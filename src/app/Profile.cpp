#include "Profile.h"

#include <QSettings>

namespace veltrano {

#define VELTRANO_PROFILE QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano")

int Profile::getInt(const QString& section, const QString& name, int defaultValue) {
    QSettings settings(VELTRANO_PROFILE);
    bool ok = false;
    int value = settings.value(section + "/" + name, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

void Profile::writeInt(const QString& section, const QString& name, int value) {
    QSettings settings(VELTRANO_PROFILE);
    settings.setValue(section + "/" + name, value);
    settings.sync();
}

}  // namespace veltrano
