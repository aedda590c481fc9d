/*
 * Reads and writes single settings values under a "section/name" key. Each call opens its own
 * settings object and drops it on return, so no state is shared between calls. The environment is
 * consulted every time: a variable naming a file selects that INI file, otherwise the platform's
 * per-user store is used.
 */
#include "Profile.h"

#include <QSettings>
#include <memory>

namespace veltrano {

namespace {

std::unique_ptr<QSettings> openProfile() {
    QString file = qEnvironmentVariable("VELTRANO_PROFILE");
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"));
}

}  // namespace

int Profile::getInt(const QString& section, const QString& name, int defaultValue) {
    bool ok = false;
    int value = openProfile()->value(section + "/" + name, defaultValue).toInt(&ok);
    // Text that is not a number also falls back to the default: a stored "abc" with default 1
    // gives 1.
    return ok ? value : defaultValue;
}

void Profile::writeInt(const QString& section, const QString& name, int value) {
    auto settings = openProfile();
    settings->setValue(section + "/" + name, value);
    settings->sync();
}

QString Profile::getString(const QString& section, const QString& name, const QString& defaultValue) {
    return openProfile()->value(section + "/" + name, defaultValue).toString();
}

void Profile::writeString(const QString& section, const QString& name, const QString& value) {
    auto settings = openProfile();
    settings->setValue(section + "/" + name, value);
    settings->sync();
}

QString Profile::location() { return openProfile()->fileName(); }

}  // namespace veltrano
