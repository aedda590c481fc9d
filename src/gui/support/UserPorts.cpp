/*
 * Keeps the user's device paths in the profile and combines them with the installation's port map.
 * Everything goes through load, which drops entries that are malformed or clash with the
 * installation; nothing is cached, so each call reads the profile and settings anew.
 */
#include "UserPorts.h"

#include <QRegularExpression>
#include <QStringList>

#include "Profile.h"
#include "core/serial/PortMap.h"
#include "core/serial/PortOpener.h"

namespace veltrano {

namespace {

const QString kSection = QStringLiteral("Ports");

PortMap settingsMap() {
    PortMap map;
    map.loadFromSettings();
    return map;
}

}  // namespace

QMap<int, QString> UserPorts::load(const PortMap& settings) {
    static const QRegularExpression numbered(QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> ports;
    for (const QString& name : Profile::names(kSection)) {
        QRegularExpressionMatch match = numbered.match(name);
        // A name that does not match gives 0, which the range test below rejects.
        int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        QString path = Profile::getString(kSection, name);
        auto target = PortMap::parseTarget(path.toStdString());
        bool device = target && target->kind == PortTarget::Kind::Device;
        if (number < kFirstNumber || number > PortMap::kHighestNumber || !device || settings.assignments().count(number))
            continue;
        ports.insert(number, path);
    }
    return ports;
}

PortMap UserPorts::combinedMap() {
    PortMap map = settingsMap();
    const QMap<int, QString> ports = load(map);
    // The parsed target can be dereferenced unchecked because load kept only paths that parse as a
    // device.
    for (auto it = ports.begin(); it != ports.end(); ++it)
        map.assign(it.key(), *PortMap::parseTarget(it.value().toStdString()));
    return map;
}

void UserPorts::teach(PortOpener& opener) {
    const QMap<int, QString> ports = load(settingsMap());
    for (auto it = ports.begin(); it != ports.end(); ++it) opener.assignPort(it.key(), it.value().toStdString());
}

std::optional<int> UserPorts::numberFor(const QString& path) {
    PortMap map = combinedMap();
    if (auto known = map.numberOf(path.toStdString())) return known;
    for (int number = kFirstNumber; number <= PortMap::kHighestNumber; ++number) {
        // A name in the section counts as taken even if load passed over its entry. With 97 in the
        // map and an unusable COM98 entry, the new path gets 99.
        if (map.assignments().count(number) || Profile::names(kSection).contains(QStringLiteral("COM%1").arg(number)))
            continue;
        Profile::writeString(kSection, QStringLiteral("COM%1").arg(number), path);
        return number;
    }
    return std::nullopt;
}

}  // namespace veltrano
