#pragma once

namespace veltrano {

// Menu command ids of the main window.
enum CommandId {
    ID_SELECT_PORT = 1038,
    ID_ESTABLISH_COMM = 1039,
    ID_REFRESH = 1040,
    ID_VEXAL_INTERFACE = 1041,
    ID_LANGUAGE_1 = 1042,
    ID_LANGUAGE_2 = 1043,
    ID_LANGUAGE_4 = 1044,
    ID_LANGUAGE_8 = 1045,
    ID_LANGUAGE_16 = 1046,
    ID_BACKUP_PARAMS = 1047,
    ID_RESTORE_PARAMS = 1048,
    ID_SENSOR_CMD_E = 1049,
    ID_SENSOR_CMD_Q = 1050,
    ID_MANUAL_COMM = 1051,
    ID_HELP_CONTENTS = 1053,
    ID_ABOUT = 1054,
    ID_EXIT = 1055,
    ID_OPEN_LOG_FOLDER = 1056,
    ID_COMPARE_FILE = 1057,
    ID_SAVE_REPORT = 1058,
};

// Control ids of the main window.
enum MainWindowControl { IDC_NAV_LIST = 1001, IDC_REFRESH_BUTTON = 1002 };

}  // namespace veltrano
