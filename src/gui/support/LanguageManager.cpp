/*
 * Holds one text catalogue at a time and answers look-ups by id from it. init() has to come first,
 * because the catalogue paths are built from what it stores. loadLanguage() then swaps the
 * catalogue, switches Qt's own translation and emits languageChanged, on which windows fetch their
 * texts again. Help files are registered separately for each code and do not depend on the
 * language loaded.
 */
#include "LanguageManager.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "HelpBrowser.h"
#include <cerrno>

namespace veltrano {

namespace {
// Each code is a bit of its own, so getAvailLanguages() can combine them: catalogues 1 and 4 give
// the mask 5.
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
    // No separator is added after the install path, so it must end in one: "/opt/app/" with code 2
    // gives "/opt/app/lang/...Lang2.catalogue".
    return installPath_ + "lang/" + applicationName_ + "Lang" + QString::number(code) + ".catalogue";
}

int LanguageManager::loadLanguage(int code) {
    bool known = false;
    for (int c : kLanguageCodes) known = known || c == code;
    if (!known) return 0;
    // Loaded into a local object first, so a failed load leaves the language in use untouched.
    StringCatalogue catalogue;
    if (!catalogue.loadFile(catalogueFile(code).toStdString())) return 0;
    catalogue_ = std::move(catalogue);
    loaded_ = true;
    current_ = code;
    loadQtTranslation(code);
    // Emitted last, so that slots which call string() already get the new texts.
    emit languageChanged();
    return 1;
}

void LanguageManager::loadQtTranslation(int code) {
    if (!QCoreApplication::instance()) return;
    if (!qtTranslator_) qtTranslator_ = new QTranslator(this);
    // Removed before the look-up, so that English, or a language without a Qt file, does not keep
    // the previous language's texts.
    QCoreApplication::removeTranslator(qtTranslator_);
    static const std::map<int, QString> kLocales = {{2, QStringLiteral("de")}, {4, QStringLiteral("fr")},
                                                    {8, QStringLiteral("es")}, {16, QStringLiteral("it")}};
    auto locale = kLocales.find(code);
    if (locale == kLocales.end()) return;  // English: Qt's texts as they are
    if (qtTranslator_->load(QStringLiteral("qtbase_") + locale->second, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator_);
}

QString LanguageManager::qtTranslationFile() const {
    // The check for code 1 is needed because a switch to English removes the translator but does
    // not unload it, so it would still name the earlier file.
    return qtTranslator_ && !qtTranslator_->isEmpty() && current_ != 1 ? qtTranslator_->filePath() : QString();
}

int LanguageManager::getAvailLanguages() const {
    int mask = 0;
    for (int code : kLanguageCodes)
        if (QFileInfo(catalogueFile(code)).isReadable()) mask |= code;
    return mask;
}

void LanguageManager::setHelpFile(int code, const QString& file) { helpFiles_[code] = file; }

QString LanguageManager::helpFilePath(int code) const {
    auto found = helpFiles_.find(code);
    if (found == helpFiles_.end() || found->second.isEmpty()) return QString();
    return QFileInfo(found->second).isAbsolute() ? found->second : installPath_ + found->second;
}

int LanguageManager::displayHelpFile(int code, int& detail) {
    detail = 0;
    QString path = helpFilePath(code);
    if (path.isEmpty()) return kHelpNotRegistered;
    if (!QFileInfo(path).isReadable()) {
        detail = QFileInfo::exists(path) ? EACCES : ENOENT;
        return kHelpFileMissing;
    }
    bool opened = helpOpener_ ? helpOpener_(path) : HelpBrowser::showGuide(path, QApplication::activeWindow()) != nullptr;
    return opened ? 0 : kHelpNotOpened;
}

void LanguageManager::shutDown() {
    catalogue_ = StringCatalogue();
    // From here text() returns nothing and string() returns "", until loadLanguage() succeeds
    // again.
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
