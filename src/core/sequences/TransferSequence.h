#pragma once

#include <string>

#include "core/files/BackupFile.h"

namespace veltrano {

// One backup or restore of every parameter, one field at a time: which request comes next,
// how long to pause before it, and when the transfer is over. The window program's progress
// dialog and the command line drive the same sequence, each waiting in its own way.
class TransferSequence {
public:
    enum class Mode { Backup, Restore };
    struct Step {
        enum class Kind { Read, Write, Finished, Failed };
        Kind kind = Kind::Finished;
        char field = 0;    // the field to read or write; after a failure, the field that failed
        std::string data;  // what a write sends
        int pauseMs = 0;   // how long to wait first: the sensor's pace between fields
    };

    // A restore takes values that BackupFile::loadForRestore accepted.
    TransferSequence(Mode mode, int sensorType, BackupFile::Values values = {});

    Step start();
    // Called with the result of the request the last step asked for: 1 when it succeeded and
    // the link still stands, and the reply of a read.
    Step advance(int result, const std::string& reply = std::string());

    Mode mode() const { return mode_; }
    // The fields moved (8, 9 or 12; 0 for an unknown type) and how many are done.
    int fieldCount() const { return count_; }
    int fieldsDone() const { return done_; }
    // After a restore's last field the store command 'E' goes out; its completion ends the restore.
    bool storing() const { return storing_; }
    // A restore's fields that reached the sensor so far, and those that did not, as "D, A, L".
    std::string fieldsWritten() const;
    std::string fieldsNotWritten() const;
    // What a backup read, by field id.
    const BackupFile::Values& values() const { return values_; }

private:
    static constexpr int kPauseBetweenFieldsMs = 100;
    char currentField() const;
    std::string fieldList(int from, int to) const;
    Step fieldStep(int pauseMs) const;

    Mode mode_;
    int count_;
    int done_ = 0;
    bool storing_ = false;
    BackupFile::Values values_;
};

}  // namespace veltrano
