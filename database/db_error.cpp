#include "database/db_error.h"

namespace bv {

const char* DbErrorMessage(int code) {
    switch (code) {
    case DbOk:
        return "";
    case DbBadSignature:
        return "Database has bad signature!";
    case DbBadMajorVersion:
        return "Database has bad major version!";
    case DbBadClassId:
        return "Database has bad Class ID!";
    case DbBadSchemaId:
        return "Database has bad Schema ID!";
    case DbNoProfiles:
        return "Database has no profiles!";
    case DbIoFailure:
        return "Database IO Failure!";
    case DbNotFound:
        return "Database not found!";
    case DbNotImplemented:
        return "Database Feature not yet implemented!";
    case DbNoMemory:
        return "Database memory allocation failed!";
    case DbMissingUser:
        return "Database unknown internal error!";
    case DbBadClassSize:
        return "Database class has bad size!";
    case DbPinwheelMissing:
        return "Brimvault Pinwheel is not installed!";
    case DbBroadcasterMissing:
        return "Brimvault broadcaster is not installed!";
    case DbTsrMissing:
        return "Brimvault DOS TSR is not installed!";
    case DbNoTsrPath:
        return "Can't get Database Path from TSR!";
    case DbBadUserClass:
        return "Bad User Class!";
    case DbNoStartupUser:
        return "No Startup User! Valid DB Must have a startup user in it!";
    case DbNoCurrentUser:
        return "No Current User! Valid DB must have a current user!";
    case DbUserNotFound:
        return "User not found!";
    case DbShellHookMissing:
        return "Shell Hook DLL not Found!";
    case DbNotEnhancedMode:
        return "Windows 3.1 not in 386 Enhanced Mode!";
    case DbNotLocalDatabase:
        return "Database can only update fom Local Machine DB!";
    case DbBadConfigSys:
        return "Your CONFIG.SYS is formatted improperly!  Line length > 255?";
    case DbRemoteWriteFailed:
        return "Error writing to the Remote Database. Brimvault saved changes to the Local Database only.";
    default:
        return "Undefined Internal Database Error!";
    }
}

} // namespace bv
