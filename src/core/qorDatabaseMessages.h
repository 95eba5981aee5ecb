#pragma once
// Messages of opening the database: the upgrade of a file made by an earlier
// version of TALVEN, and a file made by a later one.

namespace qorDatabase {

// "Upgrading the database to version %1 failed: %2 ..." (%3 the version the
// file stays at).
inline constexpr long kMsgUpgradeStepFailed = 1116;
// "The database was made by a newer version ..." (%1 the file's version, %2
// the program's).
inline constexpr long kMsgDatabaseTooNew = 1117;
// "... the database must first be copied to %1, and the copy failed: %2".
inline constexpr long kMsgBackupFailed = 1118;

} // namespace qorDatabase
