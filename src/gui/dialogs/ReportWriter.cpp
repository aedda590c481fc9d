/*
 * Makes the complete document in memory, as the HTML itself or as a PDF laid out from it, and only
 * then passes it to AtomicFileWriter, whose result is returned unchanged.
 */
#include "ReportWriter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include "core/files/AtomicFileWriter.h"

namespace veltrano {

// Only the ending counts, in either case: "Setup.HTM" is HTML, while "setup.html.pdf" and a name
// without an ending become PDF.
bool ReportWriter::isHtml(const QString& path) {
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

QByteArray ReportWriter::pdf(const std::string& html, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the document and the writer, in that order, while the buffer they
        // print to is still open, and before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Veltrano"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPointSizeF(9);
        document.setDefaultFont(font);
        document.setHtml(QString::fromStdString(html));
        document.print(&writer);
    }
    return bytes;
}

int ReportWriter::write(const QString& path, const std::string& html, const QString& title) {
    if (isHtml(path)) return AtomicFileWriter::write(path.toStdString(), html);
    QByteArray document = pdf(html, title);
    // The size is passed explicitly because PDF data can contain zero bytes, at which a plain C
    // string would end.
    return AtomicFileWriter::write(path.toStdString(),
                                   std::string(document.constData(), static_cast<size_t>(document.size())));
}

}  // namespace veltrano
