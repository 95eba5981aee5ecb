#pragma once
// The texts TALVENUpdate shows. The updater has no database, so its texts are
// fixed here, word for word as the program has always shown them ("loose" and
// the double blank after "SP1" included).

namespace basUpdate::texts {

// The title of a message box that names none.
inline constexpr const char* kDefaultTitle = "TALVENUpdate";

inline constexpr const char* kMainNotInstalled =
    "TALVEN is not installed on this computer. Please install TALVEN before you run this service pack.";
inline constexpr const char* kAlreadyUpgraded = "You have already upgraded the TALVEN with Service Pack 2.";
inline constexpr const char* kSp1NotInstalled =
    "TALVEN SP1  is not installed on your computer. Please install it first";
inline constexpr const char* kSp1NotInstalledTitle = "TALVEN UPDATE WARNING";
inline constexpr const char* kExportFirst =
    "In order not to loose the data in your present TALVEN database, you need to EXPORT them first. "
    "Do you want to export your data now?";
inline constexpr const char* kExportFirstTitle = "TALVEN - SAVE YOUR SESSIONS FIRST!";

// The form, as designed and after a finished update.
inline constexpr const char* kFormCaption = "TALVEN Service Pack 1";
inline constexpr const char* kFormLabel = "TALVEN SP1 installation completed.";
inline constexpr const char* kFormFinish = "Finish";
inline constexpr const char* kUpdatedCaption = "TALVEN SP2";
inline constexpr const char* kUpdatedLabel = "TALVEN is now updated with Service Pack 2";
// Below it, where the databases are: %1 the new one, and the one it replaced.
inline constexpr const char* kUpdatedDatabase = "TALVEN's new database:\n%1";
inline constexpr const char* kUpdatedKept = "The database it replaces is kept as:\n%1";

// The help folder setting does not lead to an installation: %1 the value,
// %2 why.
inline constexpr const char* kBadHelpPath =
    "The setting HelpPath (\"%1\") does not lead to the TALVEN installation: %2.\n"
    "Nothing was changed.";
inline constexpr const char* kHelpPathEmpty = "it is empty";
inline constexpr const char* kHelpPathNotHelp = "its last folder is not \"help\"";
inline constexpr const char* kHelpPathNoParent = "the folder above it, %1, does not exist";

// TALVEN could not be started (Yes to the question): %1 the program, %2 why.
inline constexpr const char* kStartFailed = "TALVEN could not be started (%1): %2";

// A step that failed: %1 the step, %2 the cause, %3 what became of the
// installation.
inline constexpr const char* kStepFailed = "The update to Service Pack 2 failed while %1.\n\n%2\n\n%3";
inline constexpr const char* kNothingChanged = "TALVEN is unchanged and still at Service Pack 1.";
inline constexpr const char* kRolledBack =
    "The files already replaced were put back: TALVEN is unchanged and still at Service Pack 1.";
inline constexpr const char* kRollbackFailed =
    "Putting the old files back failed as well (%1). Run TALVENUpdate again: it finishes putting "
    "them back before anything else.";

// Staging failed and some of the copies could not be removed: %1 why.
inline constexpr const char* kStagedLeft =
    "Some of the copied files could not be removed (%1); the next run of TALVENUpdate removes them.";
// The record of an interrupted update cannot be read: %1 the file.
inline constexpr const char* kJournalUnreadable =
    "the record %1 of an interrupted update cannot be read; nothing was changed";
// An item of the installation's folder is in the way of the update: %1 it.
inline constexpr const char* kInTheWay = "%1 is in the way; remove or rename it and run TALVENUpdate again";

// Causes found by the check, and by the copies.
inline constexpr const char* kPayloadMissing = "the folder %1 of the update is missing";
inline constexpr const char* kPayloadItemMissing = "%1 is missing from the update";
inline constexpr const char* kPayloadLink = "the update holds a symbolic link, %1";
inline constexpr const char* kPayloadOdd = "the update holds %1, which is neither a file nor a folder";
inline constexpr const char* kPayloadUnreadable = "%1 cannot be read";
inline constexpr const char* kPayloadOutside = "%1 would be written outside the installation folder %2";
inline constexpr const char* kPayloadInside = "the folder %1 of the update lies inside %2, which the update replaces";
inline constexpr const char* kProgramEmpty = "%1 is empty";
inline constexpr const char* kProgramForeign = "%1 is not a program for this computer";
inline constexpr const char* kDatabaseBad = "%1 is not a sound SQLite database (%2)";
inline constexpr const char* kFolderNotWritable = "the installation folder %1 cannot be written";
inline constexpr const char* kDatabaseFolderMissing =
    "the database folder %1 (setting DBPath) does not exist, so TALVEN could not open a database there";
inline constexpr const char* kDatabaseFolderNotWritable = "the database folder %1 cannot be written";
// TALVEN's database is in use, or TALVEN stopped while writing it: %1 the
// file SQLite keeps beside it.
inline constexpr const char* kDatabaseBusy =
    "%1 shows that TALVEN is open or was stopped while writing its database; close TALVEN (start it once "
    "and close it when it was stopped) and run TALVENUpdate again";
inline constexpr const char* kSettingsUnusable = "TALVEN's settings cannot be read and written";
inline constexpr const char* kCopyDiffers = "the copy %1 differs from %2";
inline constexpr const char* kMarkerNotKept = "the settings did not keep FirstLaunch = %1";

// Putting an interrupted update right failed.
inline constexpr const char* kRecoverAgain =
    "Run TALVENUpdate again once the cause is removed: it goes on putting the installation right before "
    "anything else.";

// The names of the steps, as they complete "failed while ...".
inline constexpr const char* kStepRecover = "finishing an interrupted update";
inline constexpr const char* kStepCheck = "checking the update";
inline constexpr const char* kStepStage = "copying the new files beside the installed ones";
inline constexpr const char* kStepSwap = "putting the new files in place of the old ones";
inline constexpr const char* kStepMarker = "recording Service Pack 2 in the settings";

// A finished update whose clean-up left something behind: %1 the items.
inline constexpr const char* kCleanupWarning =
    "TALVEN is updated with Service Pack 2, but these could not be removed:\n%1\n"
    "Run TALVENUpdate again to remove them.";

// The next run after an interrupted one.
inline constexpr const char* kRecoveredRestored =
    "An update to Service Pack 2 was interrupted. The files it had replaced were put back: TALVEN is "
    "as it was before, at Service Pack 1.";
// TALVEN's database had changed since the update installed it: %1 the copy
// kept before the old one was put back.
inline constexpr const char* kUsedDatabaseKept =
    "TALVEN's database had been changed since the update was interrupted. Before the old one was put back, "
    "a copy of it with those changes was kept as %1.";
inline constexpr const char* kRecoveredFinished =
    "An update to Service Pack 2 was interrupted after it was recorded. Its clean-up is now finished: "
    "TALVEN is updated with Service Pack 2.";

} // namespace basUpdate::texts
