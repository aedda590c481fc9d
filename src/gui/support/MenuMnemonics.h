#pragma once

#include <QStringList>

namespace veltrano {

// Gives the entries of one menu level keyboard mnemonics ("&Exit") in whatever language their
// texts come in: the first free letter that starts a word, else any free letter, so that no
// two entries of a level share one. A '&' of the text itself is kept as a plain '&'.
class MenuMnemonics {
public:
    static QStringList assign(const QStringList& texts);
};

}  // namespace veltrano
