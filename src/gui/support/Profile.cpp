/*
 * Stores values under "section/name" keys. Each call opens its own QSettings and lets it go at the
 * end, so nothing is cached here between calls. The environment variable is read again at each
 * opening, so changing it while the program runs moves later reads and writes to another store.
 */
#include "Profile.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace veltrano {

namespace {

std::unique_ptr<QSettings> openProfile() {
    QString file = qEnvironmentVariable("VELTRANO_PROFILE");
    // A named file is in INI format on every platform; without one, Qt picks the platform's native
    // per-user store.
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"));
}

}  // namespace

int Profile::getInt(const QString& section, const QString& name, int defaultValue) {
    bool ok = false;
    int value = openProfile()->value(section + "/" + name, defaultValue).toInt(&ok);
    // A stored value that is no integer, such as "abc", gives the default as a missing one does.
    return ok ? value : defaultValue;
}

void Profile::writeInt(const QString& section, const QString& name, int value) {
    auto settings = openProfile();
    settings->setValue(section + "/" + name, value);
    // Hands the change to permanent storage now and picks up changes made by other processes.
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

QStringList Profile::getStringList(const QString& section, const QString& name) {
    return openProfile()->value(section + "/" + name).toStringList();
}

void Profile::writeStringList(const QString& section, const QString& name, const QStringList& values) {
    auto settings = openProfile();
    // Reading a missing name gives an empty list, so the round trip holds, and names() no longer
    // reports the entry.
    if (values.isEmpty()) settings->remove(section + "/" + name);
    else settings->setValue(section + "/" + name, values);
    settings->sync();
}

QStringList Profile::names(const QString& section) {
    auto settings = openProfile();
    settings->beginGroup(section);
    // Gives the names without the section in front, and leaves out those in nested groups.
    return settings->childKeys();
}

// A file, or on Windows the registry key, which Qt names with a leading backslash.
QString Profile::location() {
    QString name = openProfile()->fileName();
    return name.startsWith(QStringLiteral("\\HKEY_")) ? name.mid(1) : QDir::toNativeSeparators(name);
}

}  // namespace veltrano
