/*
 * Reads the sensor and writes its set-up report as an HTML file, with the same report added to the
 * JSON result. The path is checked first, then the replies are gathered, completed with time,
 * version, port and last check, and rendered. The JSON keys are set only after the file is
 * written, so a failure leaves them out.
 */
#include "CliReport.h"

#include <ctime>

#include "CliFieldSteps.h"
#include "ExitCode.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/report/SetupReportHtml.h"
#include "core/report/SetupReportJson.h"
#include "core/sequences/InfoReadSequence.h"
#include "core/text/ProgramVersion.h"
#include "core/files/StringCatalogue.h"

namespace veltrano::cli {

namespace {
std::string englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }
}  // namespace

int CliReport::write(const std::string& path, const std::string& port) {
    // A file that cannot be written is found before the sensor is read.
    if (int error = AtomicFileWriter::checkWritable(path))
        return requests_.fail(kExitFile, FileMessage::of(192, path, error).format(englishText));
    int type = requests_.comm().getSensorType();
    InfoReadSequence reads(type);
    if (int status = CliFieldSteps(requests_, out_).readInfo(&reads)) return status;
    SetupReport report = SetupReport::fromReplies(type, reads.replies(), englishText);
    report.dateTime = SetupReport::localDateTime(std::time(nullptr));
    report.programVersion = ProgramVersion::text();
    report.port = port;
    // This comes from the shared requests object, so it reflects what earlier steps of the run
    // recorded there.
    report.lastCheck = requests_.lastCheck();
    // The early check does not make this one needless: the path can become unwritable while the
    // sensor is read.
    if (int error = AtomicFileWriter::write(path, SetupReportHtml::render(report, englishText)))
        return requests_.fail(kExitFile, FileMessage::of(192, path, error).format(englishText));
    out_ << "report of sensor " << report.factoryText << " written to " << path << "\n";
    requests_.result()["file"] = path;
    requests_.result()["report"] = SetupReportJson::of(report);
    return kExitOk;
}

}  // namespace veltrano::cli
