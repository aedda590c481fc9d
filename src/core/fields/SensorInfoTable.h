#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrano {

// The sensor information table: eighteen rows of label, value and unit, the order in which
// the fields are read, and how each reply fills its rows. Texts come by catalogue id.
class SensorInfoTable {
public:
    using Text = std::function<std::string(int id)>;

    struct Row {
        int labelId;  // 0 for the blank separator row
        int unitId;   // 0 for none
        char field;   // 0 for none
    };
    static constexpr int kRows = 18;
    static const std::vector<Row>& rows();
    // The fields in the order they are read: D A L F V U S P Z N M J K O.
    static const std::string& readOrder();
    // How many reads a sensor type takes before the table is complete (10, 11, or 14).
    static int readsFor(int sensorType);
    // The rows a sensor type lacks, which show "not available" (string 152).
    static std::vector<int> absentRows(int sensorType);
    // The unit of a row for a sensor type: none where the row is absent, so that "not available"
    // stands alone.
    static int unitId(int row, int sensorType);

    // The values a reply of `field` puts into rows: row index → text.
    static std::map<int, std::string> decode(char field, const std::string& reply, const Text& text);
};

}  // namespace veltrano
