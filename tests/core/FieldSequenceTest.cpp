#include <gtest/gtest.h>

#include <string>

#include "core/sequences/FieldSequence.h"

using namespace veltrano;
using Kind = FieldSequence::Step::Kind;

// A read or write goes field by field at the sensor's pace; a write ends with the type's store
// command, or says that a type without one keeps the values only until it is switched off;
// the first failure ends it and names what failed.
TEST(FieldSequence, GoesFieldByFieldStoresWritesAndNamesTheFirstFailure) {
    struct Case {
        bool writes;
        int sensorType;
        int failAt;          // the n-th request fails; -1: none
        std::string asked;   // the fields and store command asked for, in order
        Kind end;
        char endField;
        int endMessage;
    } cases[] = {
        {false, 2, -1, "DAUNLK", Kind::Finished, 0, 126},
        {false, 2, 2, "DAU", Kind::Failed, 'U', 123},
        {true, 1, -1, "DASNE", Kind::Finished, 0, 126},
        {true, 2, -1, "DASNC", Kind::Finished, 0, 126},
        {true, 3, -1, "DASN", Kind::Finished, 0, 303},
        {true, 2, 1, "DA", Kind::Failed, 'A', 170},
        {true, 2, 4, "DASNC", Kind::Failed, 'C', 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        FieldSequence sequence = c.writes ? FieldSequence::writing("DASN", c.sensorType) : FieldSequence::reading("DAUNLK");
        std::string asked;
        FieldSequence::Step step = sequence.start();
        while (step.kind == Kind::Read || step.kind == Kind::Write || step.kind == Kind::Store) {
            EXPECT_EQ(step.pauseMs, asked.empty() || step.kind == Kind::Store ? 0 : 100) << step.field;
            EXPECT_EQ(step.kind == Kind::Write, c.writes && step.kind != Kind::Store);
            asked += step.field;
            step = sequence.advance(static_cast<int>(asked.size()) - 1 == c.failAt ? 0 : 1);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(step.kind, c.end);
        EXPECT_EQ(step.field, c.endField);
        EXPECT_EQ(step.messageId, c.endMessage);
    }
}
