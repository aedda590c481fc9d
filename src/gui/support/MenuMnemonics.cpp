/*
 * Serves the entries in order, each letter taken being barred to the later ones: "File" and "Find"
 * become "&File" and "F&ind".
 */
#include "MenuMnemonics.h"

#include <QSet>

namespace veltrano {

namespace {

// Returns a position in the text, or -1 when no letter is free; that entry then gets no mnemonic.
// Case is ignored.
int pickLetter(const QString& text, const QSet<QChar>& taken) {
    auto usable = [&](int at) { return text[at].isLetterOrNumber() && !taken.contains(text[at].toLower()); };
    for (int at = 0; at < text.size(); ++at)
        if ((at == 0 || text[at - 1].isSpace()) && usable(at)) return at;
    for (int at = 0; at < text.size(); ++at)
        if (usable(at)) return at;
    return -1;
}

}  // namespace

QStringList MenuMnemonics::assign(const QStringList& texts) {
    QSet<QChar> taken;
    QStringList marked;
    for (const QString& text : texts) {
        int at = pickLetter(text, taken);
        QString result;
        for (int i = 0; i < text.size(); ++i) {
            if (i == at) result += '&';
            result += text[i];
            // Qt shows a doubled ampersand as one.
            if (text[i] == '&') result += '&';
        }
        if (at >= 0) taken.insert(text[at].toLower());
        marked << result;
    }
    return marked;
}

}  // namespace veltrano
