#pragma once
// TALVEN's installation as TALVEN and TALVENUpdate both see it: TALVEN's
// folder, from which a relative DBPath or HelpPath setting is read, and the
// record TALVENUpdate keeps in that folder while an update is unfinished.

#include <QString>

namespace qorInstallation {

// The program file of TALVEN, in TALVEN's folder.
inline constexpr const char* kProgram = "talven";
// The record of an update in progress, in TALVEN's folder: written by
// TALVENUpdate before the first installed item changes, removed once the
// update (or putting it back) is complete.
inline constexpr const char* kUpdateJournal = "TALVENUpdate.journal";
// The service-pack level in the setting FirstLaunch.
inline constexpr const char* kLevel1 = "TALVEN_SP1";
inline constexpr const char* kLevel2 = "TALVEN_SP2";

// TALVEN's folder as the running TALVEN finds it: the folder of its own
// program file, whatever the working folder. TALVENUpdate finds the same
// folder as the one it installs the program talven into and starts it from.
QString TalvenFolder();

// A folder setting read the one way both programs read it: an absolute one
// as it stands, a relative one from TALVEN's folder `talvenFolder` (never
// from the working folder); cleaned, so that "db/" and "db" are one folder.
QString FolderOfSetting(const QString& setting, const QString& talvenFolder);

enum class UpdateState {
    None,        // no update is unfinished
    Interrupted, // an update stopped before it was recorded: TALVENUpdate puts the old items back
    CleanupLeft, // the update is recorded; only its clean-up is unfinished
};

// Whether an update is unfinished in `talvenFolder` (its record lies
// there), and how far it went (the level the settings record).
UpdateState UnfinishedUpdate(const QString& talvenFolder);

// The record's path in `talvenFolder`.
QString UpdateJournal(const QString& talvenFolder);

} // namespace qorInstallation
