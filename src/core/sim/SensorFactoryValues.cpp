/*
 * Keeps the factory contents of three sensor types as fixed tables, one giving the field letters
 * in catalogue order, the other the data text for each letter. Both must list the same letters for
 * a type, and an unknown type has no fields in either.
 */
#include "SensorFactoryValues.h"

namespace veltrano {

std::string SensorFactoryValues::fieldIds(int type) {
    switch (type) {
    case 0: return "DALFVUSPZN";
    case 1: return "DALFVUSPZNM";
    case 2: return "DALFVUSPZNMJKO";
    default: return "";
    }
}

// The map sorts by letter, so catalogue order comes from fieldIds alone. N is in counts: 000190 is
// 400, which at 10 um is 4 mm.
std::map<char, std::string> SensorFactoryValues::forType(int type) {
    switch (type) {
    case 0:  // 500 mm rod, 10 um, firmware revision 06
        return {{'D', "020519"}, {'A', "00000010"}, {'L', "R20500"}, {'F', "KS050012"},
                {'V', "061504"},   {'U', "283000"},   {'S', "023600"}, {'P', "0000A3F2"},
                {'Z', "068332"},   {'N', "000190"}};
    case 1:  // 1000 mm rod, 5 um, firmware revision 0A
        return {{'D', "000A18"}, {'A', "00000005"}, {'L', "R21000"}, {'F', "KS100047"},
                {'V', "0A1819"},   {'U', "283000"},   {'S', "046C00"}, {'P', "0000B410"},
                {'Z', "06A932"},   {'N', "0007D0"},   {'M', "06A90C"}};
    case 2:  // 2540 mm profile, 2 um, firmware revision 12
        return {{'D', "000819"}, {'A', "00000002"}, {'L', "P22540"}, {'F', "KS254003"},
                {'V', "121A07"},   {'U', "282500"},   {'S', "0B0900"}, {'P', "0001C2E8"},
                {'Z', "0FAA32"},   {'N', "FFFC18"},   {'M', "0FAA10"}, {'J', "000001"},
                {'K', "000001"},   {'O', "0003E8"}};
    default:
        return {};
    }
}

}  // namespace veltrano
