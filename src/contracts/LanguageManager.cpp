/*
 * Loads one string catalogue at a time from the install folder and answers text lookups from it;
 * help files sit in a separate table by code. init has to come first, since each catalogue path is
 * built from the two strings it stores. A successful load replaces the catalogue before it emits
 * languageChanged, so listeners already read the new texts.
 */
#include "LanguageManager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>

namespace veltrano {

namespace {
// Each code is a single bit, so getAvailLanguages can combine them into one mask: files for 1 and
// 4 give 5.
constexpr int kLanguageCodes[] = {1, 2, 4, 8, 16};
}

LanguageManager& LanguageManager::instance() {
    static LanguageManager manager;
    return manager;
}

void LanguageManager::init(const QString& installPath, const QString& applicationName) {
    installPath_ = installPath;
    applicationName_ = applicationName;
}

QString LanguageManager::catalogueFile(int code) const {
    // No separator is added before "lang/", so a non-empty installPath_ has to end with one.
    return installPath_ + "lang/" + applicationName_ + "Lang" + QString::number(code) + ".catalogue";
}

int LanguageManager::loadLanguage(int code) {
    bool known = false;
    for (int c : kLanguageCodes) known = known || c == code;
    if (!known) return 0;
    // Loading into a local object keeps the current language in place when the file fails to load.
    StringCatalogue catalogue;
    if (!catalogue.loadFile(catalogueFile(code).toStdString())) return 0;
    catalogue_ = std::move(catalogue);
    loaded_ = true;
    current_ = code;
    emit languageChanged();
    return 1;
}

int LanguageManager::getAvailLanguages() const {
    int mask = 0;
    for (int code : kLanguageCodes)
        if (QFileInfo(catalogueFile(code)).isReadable()) mask |= code;
    return mask;
}

void LanguageManager::setHelpFile(int code, const QString& file) { helpFiles_[code] = file; }

int LanguageManager::displayHelpFile(int code, int& detail) {
    detail = 0;
    auto found = helpFiles_.find(code);
    if (found == helpFiles_.end() || found->second.isEmpty()) return kHelpNotRegistered;
    QString path = QFileInfo(found->second).isAbsolute() ? found->second : installPath_ + found->second;
    if (!QFileInfo(path).isReadable()) {
        detail = ENOENT;
        return kHelpFileMissing;
    }
    bool opened = helpOpener_ ? helpOpener_(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return opened ? 0 : kHelpNotOpened;
}

void LanguageManager::shutDown() {
    catalogue_ = StringCatalogue();
    loaded_ = false;
    helpFiles_.clear();
}

std::optional<QString> LanguageManager::text(int id) const {
    if (!loaded_) return std::nullopt;
    auto found = catalogue_.text(id);
    if (!found) return std::nullopt;
    return QString::fromStdString(*found);
}

QString LanguageManager::format(const CatalogueMessage& message) const {
    return QString::fromStdString(message.format([this](int id) { return string(id).toStdString(); }));
}

}  // namespace veltrano
