#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class QTranslator;

#include "core/text/CatalogueMessage.h"
#include "core/files/StringCatalogue.h"

namespace veltrano {

// The language in use and its text catalogue. Each language code (1, 2, 4, 8, 16) has a
// catalogue file "<install path>lang/VeltranoLang<code>.catalogue"; the help file of a code
// is an HTML guide below the install path, shown in the program's help window. Qt's own texts
// (the buttons of message boxes and file dialogs) follow the language too.
class LanguageManager : public QObject {
    Q_OBJECT
public:
    static LanguageManager& instance();

    void init(const QString& installPath, const QString& applicationName);
    // 1 when the catalogue of `code` is loaded and in use for every later look-up.
    int loadLanguage(int code);
    int getCurrentLanguage() const { return current_; }
    // Bit mask of the codes whose catalogue files are installed.
    int getAvailLanguages() const;
    void setHelpFile(int code, const QString& file);
    // 0 when the help file is shown; otherwise an error code, with a detail code (errno of the
    // file check, or 0) in `detail`.
    int displayHelpFile(int code, int& detail);
    // The help file of a code with the install path in front ("" when none is registered).
    QString helpFilePath(int code) const;
    // The file of Qt's own translations in use ("" for English, or when none was found).
    QString qtTranslationFile() const;
    void shutDown();

    // The text of an id in the language in use.
    std::optional<QString> text(int id) const;
    // The text of an id, or "" when the catalogue lacks it.
    QString string(int id) const { return text(id).value_or(QString()); }
    QString catalogueFile(int code) const;
    // A message of catalogue texts, in the language in use.
    QString format(const CatalogueMessage& message) const;

    // Tests replace the help window.
    void setHelpOpener(std::function<bool(const QString& path)> opener) { helpOpener_ = std::move(opener); }

    enum HelpError { kHelpNotRegistered = 1, kHelpFileMissing = 2, kHelpNotOpened = 3 };

signals:
    void languageChanged();

private:
    LanguageManager() = default;
    void loadQtTranslation(int code);

    QString installPath_;
    QString applicationName_;
    int current_ = 1;
    StringCatalogue catalogue_;
    bool loaded_ = false;
    std::map<int, QString> helpFiles_;
    std::function<bool(const QString&)> helpOpener_;
    QTranslator* qtTranslator_ = nullptr;
};

}  // namespace veltrano
