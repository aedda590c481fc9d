#include <gtest/gtest.h>

#include <string>

#include "core/sequences/InfoReadSequence.h"

using namespace veltrano;
using Kind = InfoReadSequence::Step::Kind;

namespace {
std::string textOf(int id) { return "#" + std::to_string(id); }
}  // namespace

// Each type reads its own fields in the table's order at the sensor's pace; a failed read
// names its field and ends the reading; rows the type lacks are marked only once all is read.
TEST(InfoReadSequence, ReadsTheFieldsOfItsTypeInOrderAndNamesTheOneThatFailed) {
    struct Case {
        int type;
        std::string fields;
        int failAt;  // -1: no read fails
    } cases[] = {
        {0, "DALFVUSPZN", -1},
        {1, "DALFVUSPZNM", -1},
        {2, "DALFVUSPZNMJKO", -1},
        {2, "DALFVUSPZNMJKO", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        InfoReadSequence reads(c.type);
        std::string asked;
        InfoReadSequence::Step step = reads.start();
        EXPECT_EQ(step.pauseMs, 0);
        while (step.kind == Kind::Read) {
            if (!asked.empty()) {
                EXPECT_EQ(step.pauseMs, 100);
            }
            asked += step.field;
            bool fails = static_cast<int>(asked.size()) - 1 == c.failAt;
            step = reads.advance(fails ? 0 : 1, step.field == 'D' ? "000819" : "1");
            if (fails) {
                EXPECT_FALSE(reads.finished());
            }
        }
        if (c.failAt >= 0) {
            EXPECT_EQ(step.kind, Kind::Failed);
            EXPECT_EQ(step.field, c.fields[static_cast<size_t>(c.failAt)]);
            EXPECT_EQ(asked, c.fields.substr(0, static_cast<size_t>(c.failAt) + 1));
            continue;
        }
        EXPECT_EQ(step.kind, Kind::Finished);
        EXPECT_EQ(asked, c.fields);
        auto values = reads.values(textOf, "absent");
        for (int row : SensorInfoTable::absentRows(c.type)) EXPECT_EQ(values[row], "absent") << row;
    }
}
