/*
 * Builds the salted SHA-256 settings line for a password and checks an entry against the stored
 * one; both go through digest(), so a change there stops existing lines from matching.
 */
#include "UnlockPassword.h"

#include <QCryptographicHash>
#include <QStringList>

#include "core/config/RegistryConfig.h"

namespace veltrano {

namespace {
QByteArray digest(const QString& salt, const QString& password) {
    return QCryptographicHash::hash((salt + password.toUpper()).toUtf8(), QCryptographicHash::Sha256).toHex();
}
}  // namespace

QString UnlockPassword::settingFor(const QString& password, const QString& salt) {
    // The salt must not contain a colon, since check() splits the line on colons and expects
    // exactly three parts.
    return QStringLiteral("sha256:%1:%2").arg(salt, QString::fromLatin1(digest(salt, password)));
}

UnlockPassword::Result UnlockPassword::check(const QString& entered) {
    RegistryConfig config;
    if (config.setStorage(RegistryConfig::kProductKey, 0) != 1) return Result::NotConfigured;
    QStringList parts = QString::fromStdString(config.getValue("UnlockPassword", std::string())).split(':');
    // SHA-256 gives 32 bytes, hence 64 hex digits.
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256") || parts[2].size() != 64) return Result::NotConfigured;
    // toHex() writes lower case, so the stored digest is lowered before comparing.
    return digest(parts[1], entered) == parts[2].toLower().toLatin1() ? Result::Match : Result::Mismatch;
}

}  // namespace veltrano
