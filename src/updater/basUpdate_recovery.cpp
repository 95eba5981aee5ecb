// Putting an update right that did not finish: the journal a run writes
// before its swap, the recovery the next run starts with, putting the old
// items back from wherever a swap stopped, and the clean-up once the marker
// reads level 2.

#include "basUpdate_p.h"

#include <QFile>
#include <QHash>

namespace basUpdate::detail {

QByteArray Journal::Serialize() const
{
    QString text = QLatin1String(kHeader) + QLatin1Char('\n');
    text += QStringLiteral("help=%1\n").arg(helpName);
    text += QStringLiteral("databaseFolder=%1\n").arg(databaseFolder);
    text += QStringLiteral("backup=%1\n").arg(backupName);
    text += QStringLiteral("installed=%1\n").arg(QString::fromLatin1(installed));
    text += QStringLiteral("hadHelp=%1\n").arg(hadHelp ? 1 : 0);
    text += QStringLiteral("hadDatabase=%1\n").arg(hadDatabase ? 1 : 0);
    text += QStringLiteral("hadProgram=%1\n").arg(hadProgram ? 1 : 0);
    return text.toUtf8();
}

std::optional<Journal> Journal::Parse(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || (lines.first() != QLatin1String(kHeader) && lines.first() != QLatin1String(kHeader2)))
        return std::nullopt;
    const bool withDigest = lines.first() == QLatin1String(kHeader);
    QHash<QString, QString> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq <= 0)
            return std::nullopt;
        values.insert(lines[i].left(eq), lines[i].mid(eq + 1));
    }
    Journal j;
    j.helpName = values.value(QStringLiteral("help"));
    j.databaseFolder = values.value(QStringLiteral("databaseFolder"));
    j.backupName = values.value(QStringLiteral("backup"));
    j.installed = values.value(QStringLiteral("installed")).toLatin1();
    if (withDigest && (j.installed.size() != 64 || QByteArray::fromHex(j.installed).toHex() != j.installed))
        return std::nullopt;
    auto flag = [&](const char* key, bool* out) {
        const QString v = values.value(QLatin1String(key));
        *out = v == QLatin1String("1");
        return v == QLatin1String("0") || v == QLatin1String("1");
    };
    const auto plainName = [](const QString& name) {
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
               name != QLatin1String("..");
    };
    if (!plainName(j.helpName) || !plainName(j.backupName) || !QDir::isAbsolutePath(j.databaseFolder) ||
        !j.backupName.startsWith(QLatin1String(kDatabaseBackupPrefix)) || !flag("hadHelp", &j.hadHelp) ||
        !flag("hadDatabase", &j.hadDatabase) || !flag("hadProgram", &j.hadProgram))
        return std::nullopt;
    return j;
}

// --- Recovery of an interrupted run -------------------------------------------

bool Updater::Recover()
{
    if (!exists(journal())) {
        // A run stopped before its swap leaves only staged copies.
        QString error;
        if (!RemoveStaged(&error)) {
            warning(tr(T::kStepFailed).arg(tr(T::kStepRecover), sentence(error), tr(T::kNothingChanged)));
            return false;
        }
        return true;
    }

    QFile file(journal());
    std::optional<Journal> j;
    if (file.open(QIODevice::ReadOnly))
        j = Journal::Parse(file.readAll());
    if (!j) {
        warning(tr(T::kStepFailed)
                    .arg(tr(T::kStepRecover),
                         sentence(tr(T::kJournalUnreadable).arg(QDir::toNativeSeparators(journal()))), QString())
                    .trimmed());
        return false;
    }
    // The recovery must follow the journal's help folder, which the setting
    // may no longer name.
    Updater recorded(m_env, m_inst, j->helpName, j->databaseFolder);

    if (m_env.settings->GetValue(QLatin1String(kMarkerKey)) == QLatin1String(kLevel2)) {
        const QStringList left = recorded.Finish();
        if (!left.isEmpty())
            warning(tr(T::kCleanupWarning).arg(left.join(QLatin1Char('\n'))));
        else
            message(tr(T::kRecoveredFinished));
        return true;
    }

    // TALVEN's database is not whole while SQLite has a file beside it.
    if (const auto busy = recorded.DatabaseBusy()) {
        warning(tr(T::kStepFailed)
                    .arg(tr(T::kStepRecover), sentence(tr(T::kDatabaseBusy).arg(QDir::toNativeSeparators(*busy))),
                         tr(T::kRecoverAgain)));
        return false;
    }
    QString error;
    if (!recorded.PutBack(*j, &error)) {
        warning(tr(T::kStepFailed)
                    .arg(tr(T::kStepRecover), sentence(error), recorded.PutBackOutcome(tr(T::kRecoverAgain), *j)));
        return false;
    }
    message(recorded.PutBackOutcome(tr(T::kRecoveredRestored), *j));
    return true;
}

// Puts the old items back from wherever a swap stopped, and removes the
// staged copies and the journal. Each part looks at the disk, so running it
// again after an interruption goes on where it stopped.
bool Updater::PutBack(const Journal& j, QString* error)
{
    FileOps& f = *m_env.files;

    // The program: its kept copy exists only once the swap reached it.
    if (exists(programOld())) {
        if (!f.Replace(programOld(), program(), error))
            return false;
    } else if (!j.hadProgram && exists(program())) {
        if (!f.RemoveFile(program(), error))
            return false;
    }

    // The database: its kept copy has its dated name only once the swap
    // reached it; it then goes back over the database that is there, which
    // is copied beside first when TALVEN changed it. Before that the
    // database is the old one, untouched by the update.
    const QString backup = inDatabaseFolder(j.backupName);
    const bool restore = exists(backup);
    if (restore || !j.hadDatabase) {
        if (exists(database()) && !KeepIfChanged(j, restore ? backup : QString(), error))
            return false;
        if (restore ? !f.Replace(backup, database(), error) : !RemoveItem(database(), error))
            return false;
    }

    if (exists(helpOld())) {
        if (!RemoveItem(help(), error) || !f.Rename(helpOld(), help(), error))
            return false;
    } else if (!j.hadHelp && !RemoveItem(help(), error)) {
        return false;
    }

    if (!RemoveStaged(error))
        return false;
    return RemoveItem(journal(), error);
}

// The n-th (from 1) name of a copy of a database TALVEN changed while the
// update of the journal `j` was interrupted: named after that update, so
// that a later run finds the copies an interrupted one made.
QString Updater::UsedCopy(const Journal& j, int n) const
{
    const QString name = QLatin1String(kDatabaseUsedPrefix) + j.backupName.mid(qstrlen(kDatabaseBackupPrefix));
    return inDatabaseFolder(n == 1 ? name : name + QStringLiteral(".%1").arg(n));
}

// What putting back became: `outcome`, and where the databases TALVEN
// changed meanwhile are kept.
QString Updater::PutBackOutcome(const QString& outcome, const Journal& j) const
{
    QStringList copies;
    for (int n = 1; exists(UsedCopy(j, n)); ++n)
        copies << QDir::toNativeSeparators(UsedCopy(j, n));
    if (copies.isEmpty())
        return outcome;
    return outcome + QStringLiteral("\n\n") + tr(T::kUsedDatabaseKept).arg(copies.join(QStringLiteral(", ")));
}

// Keeps a copy of TALVEN's database beside it when it is neither the
// database the update installed nor the one it replaced (`backup`, when
// there is one). A copy an interrupted run made already is taken as it is.
bool Updater::KeepIfChanged(const Journal& j, const QString& backup, QString* error)
{
    FileOps& f = *m_env.files;
    const auto current = f.Sha256(database(), error);
    if (!current)
        return false;
    if (!j.installed.isEmpty() && current->toHex() == j.installed)
        return true;
    if (!backup.isEmpty()) {
        const auto old = f.Sha256(backup, error);
        if (!old)
            return false;
        if (*old == *current)
            return true;
    }
    for (int n = 1;; ++n) {
        const QString path = UsedCopy(j, n);
        if (exists(path)) {
            const auto copy = f.Sha256(path, error);
            if (!copy)
                return false;
            if (*copy != *current)
                continue;
        } else if (!CopyVerified(database(), path, error)) {
            return false;
        }
        return true;
    }
}

bool Updater::RemoveStaged(QString* error)
{
    QString first;
    for (const QString& path : stagedItems()) {
        QString e;
        if (!RemoveItem(path, &e) && first.isEmpty())
            first = e;
    }
    if (!first.isEmpty() && error)
        *error = first;
    return first.isEmpty();
}

// The clean-up once the marker reads level 2: the old help folder and
// program, the payload, then the journal. Gives what could not be removed;
// the journal stays while anything does, so that the next run tries again.
QStringList Updater::Finish()
{
    QStringList left;
    for (const QString& path : QStringList{helpOld(), programOld()} + stagedItems() + QStringList{m_payload}) {
        QString e;
        if (!RemoveItem(path, &e))
            left << QDir::toNativeSeparators(path);
    }
    if (left.isEmpty()) {
        QString e;
        if (!RemoveItem(journal(), &e))
            left << QDir::toNativeSeparators(journal());
    }
    return left;
}

} // namespace basUpdate::detail
