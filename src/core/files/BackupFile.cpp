#include "BackupFile.h"

#include <cstdio>

#include "../comm/HexValue.h"
#include "AtomicFileWriter.h"
#include "TextLines.h"

namespace veltrano {

const std::string& BackupFile::fieldOrder() {
    static const std::string order = "DALUSPZNMJKO";
    return order;
}

int BackupFile::stepCount(int sensorType) {
    switch (sensorType) {
    case 0: return 8;
    case 1: return 9;
    case 2: return 12;
    default: return 0;
    }
}

std::string BackupFile::format(const std::map<unsigned char, std::string>& values) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const auto& [id, value] : values) {
        if (value.empty()) continue;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02X:", id);
        text += prefix + value + "\r\n";
    }
    return text;
}

BackupFile::ReadResult BackupFile::parse(const std::string& content, std::map<unsigned char, std::string>* values) {
    TextLines lines(content);
    std::string line;
    if (!lines.next(line) || line != kHeader) return ReadResult::NotABackup;
    values->clear();
    while (lines.next(line)) {
        unsigned char id = static_cast<unsigned char>(hexToValue(line.substr(0, 2)) & 0xFF);
        (*values)[id] = line.size() > 3 ? line.substr(3) : std::string();
    }
    return ReadResult::Ok;
}

BackupFile::ReadResult BackupFile::read(const std::string& path, std::map<unsigned char, std::string>* values, int* error) {
    std::string content;
    if (!TextLines::readFile(path, &content, error)) return ReadResult::CannotOpen;
    return parse(content, values);
}

unsigned char BackupFile::unwritableField(const std::map<unsigned char, std::string>& values, int sensorType) {
    for (int step = 0; step < stepCount(sensorType); ++step) {
        unsigned char id = static_cast<unsigned char>(fieldOrder()[static_cast<size_t>(step)]);
        auto found = values.find(id);
        if (found == values.end()) continue;
        if (found->second.size() > 8) return id;
        for (char c : found->second)
            if (c < 0x20 || c > 0x7E) return id;
    }
    return 0;
}

int BackupFile::write(const std::string& path, const std::map<unsigned char, std::string>& values) {
    return AtomicFileWriter::write(path, format(values));
}

int BackupFile::checkWritable(const std::string& path) { return AtomicFileWriter::checkWritable(path); }

}  // namespace veltrano
