// The numeric result of every database operation and the message the control program shows for it.
#pragma once

namespace bv {

// A result that must be looked at: ignoring one is a compile-time warning.
enum [[nodiscard]] DbError : int{
    DbOk = 0,
    DbBadSignature = 1,
    DbBadMajorVersion = 2,
    DbBadClassId = 3,
    DbBadSchemaId = 4,
    DbNoProfiles = 5,
    DbIoFailure = 6,
    DbNotFound = 7,
    DbNotImplemented = 8,
    DbNoMemory = 9,
    DbMissingUser = 10,
    DbBadClassSize = 11,
    DbPinwheelMissing = 12,
    DbBroadcasterMissing = 13,
    DbTsrMissing = 14,
    DbNoTsrPath = 15,
    DbBadUserClass = 16,
    DbNoStartupUser = 17,
    DbNoCurrentUser = 18,
    DbUserNotFound = 19,
    DbShellHookMissing = 20,
    DbNotEnhancedMode = 21,
    DbNotLocalDatabase = 22,
    DbBadConfigSys = 23,
    DbDriverRequestFailed = 26,
    DbRemoteWriteFailed = 27,
    DbCipherFailed = 28,
};

// The message of a code: "" for 0, "Undefined Internal Database Error!" for codes without one of their own.
const char* DbErrorMessage(int code);

} // namespace bv
