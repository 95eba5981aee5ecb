#pragma once
// Messages of opening the database: the upgrade of a file made by an earlier
// version of TALVEN, and a file made by a later one.

namespace qorDatabase {

// "The database %4 could not be brought up ... the step to version %1
// failed.\n%2 ..." (%2 the database's reason, %3 the version the file stays
// at, %4 the file).
inline constexpr long kMsgUpgradeStepFailed = 1116;
// "The database %3 was made by a newer version ..." (%1 the file's version,
// %2 the program's, %3 the file).
inline constexpr long kMsgDatabaseTooNew = 1117;
// "... the database must first be copied to %1, and the copy failed: %2".
inline constexpr long kMsgBackupFailed = 1118;

} // namespace qorDatabase
