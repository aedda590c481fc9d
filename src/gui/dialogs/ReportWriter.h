#pragma once

#include <QString>
#include <string>

namespace veltrano {

// Writes a report page to the file the user chose: a name ending in .html or .htm gets the
// page itself, any other a PDF of it (Qt's PDF writer; the desktop's print support is not
// needed). The file is replaced only once the whole document is made.
class ReportWriter {
public:
    static bool isHtml(const QString& path);
    // 0, or the system's error code.
    static int write(const QString& path, const std::string& html, const QString& title);
    // The page as a PDF document, A4.
    static QByteArray pdf(const std::string& html, const QString& title);
};

}  // namespace veltrano
