/*
 * Turns a password into its stored setting and checks an entered one against it. The check reads
 * the setting, validates its fields, repeats the derivation with the stored salt and iteration
 * count and compares the hex text. Writing and checking both upper-case the password; changing
 * that on one side only would stop stored settings from matching.
 */
#include "UnlockPassword.h"

#include <QCryptographicHash>
#include <QStringList>

#include "core/config/RegistryConfig.h"
#include "core/config/UnlockSetting.h"

namespace veltrano {

namespace {

constexpr int kKeyBytes = 32;
// Far beyond any value written by hand; bounds the time a faulty settings file can cost.
constexpr long long kMaxIterations = 100000000;

// Two digits make a byte, so empty or odd-length text fails: "a1" passes, "a1b" does not.
bool isHex(const QString& text) {
    if (text.isEmpty() || text.size() % 2 != 0) return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return false;
    return true;
}

// The one derivation the command line's `password` writes with: the password in capitals (every
// letter, as Qt knows them), as UTF-8.
QByteArray derivedKey(const QString& password, const QString& saltHex, int iterations) {
    return QByteArray::fromStdString(
        UnlockSetting::derivedKeyHex(password.toUpper().toStdString(), saltHex.toStdString(), iterations));
}

QByteArray legacyDigest(const QString& salt, const QString& password) {
    return QCryptographicHash::hash((salt + password.toUpper()).toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Compares in a time that does not depend on where the first difference is.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differing bits are gathered over the full length with no early exit: 0x61 ^ 0x62 gives 0x03,
    // which stays set whatever follows.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

UnlockPassword::Result matchOf(bool same) {
    return same ? UnlockPassword::Result::Match : UnlockPassword::Result::Mismatch;
}

}  // namespace

QString UnlockPassword::settingFor(const QString& password, const QString& salt, int iterations) {
    return QStringLiteral("pbkdf2-sha256:%1:%2:%3")
        .arg(QString::number(iterations), salt.toLower(), QString::fromLatin1(derivedKey(password, salt, iterations)));
}

QString UnlockPassword::settingFor(const QString& password) {
    std::string line = UnlockSetting::lineFor(password.toUpper().toStdString());
    // Keeps what follows the first '='. If there were none, npos + 1 would wrap to 0 and the whole
    // line would be returned.
    return QString::fromStdString(line.substr(line.find('=') + 1));
}

UnlockPassword::Result UnlockPassword::check(const QString& entered) {
    RegistryConfig config;
    if (config.setStorage(RegistryConfig::kProductKey, 0) != 1) return Result::NotConfigured;
    QStringList parts = QString::fromStdString(config.getValue("UnlockPassword", std::string())).trimmed().split(':');
    if (parts.size() == 4 && parts[0] == QLatin1String("pbkdf2-sha256")) {
        bool number = false;
        long long iterations = parts[1].toLongLong(&number);
        // A malformed field gives NotConfigured, not Mismatch, before any derivation is run. The
        // upper limit also keeps the count within an int for the cast below.
        if (!number || iterations < 1 || iterations > kMaxIterations || !isHex(parts[2]) || parts[3].size() != 2 * kKeyBytes ||
            !isHex(parts[3]))
            return Result::NotConfigured;
        QByteArray key = derivedKey(entered, parts[2], static_cast<int>(iterations));
        return matchOf(sameBytes(key, parts[3].toLower().toLatin1()));
    }
    // The older form uses the salt as plain text, so its letter case counts. A salt containing a
    // colon would make more than three parts and end as NotConfigured.
    if (parts.size() == 3 && parts[0] == QLatin1String("sha256") && parts[2].size() == 64 && isHex(parts[2]))
        return matchOf(sameBytes(legacyDigest(parts[1], entered), parts[2].toLower().toLatin1()));
    return Result::NotConfigured;
}

}  // namespace veltrano
