#pragma once
// What the two halves of the updater share (the update's steps in
// basUpdate.cpp, the journal and putting back in basUpdate_recovery.cpp):
// the journal's record, the updater over one installation, and the way both
// speak to the user. Not part of the updater's interface.

#include "basUpdate.h"
#include "basUpdateTexts.h"
#include "qorUI.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

namespace basUpdate::detail {

namespace T = texts;

inline QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

inline void message(const QString& text, const char* title = T::kDefaultTitle,
                    qorUI::Icon icon = qorUI::Icon::Information)
{
    qorUI::MsgBox(text, tr(title), icon);
}

inline void warning(const QString& text)
{
    message(text, T::kDefaultTitle, qorUI::Icon::Warning);
}

// A cause as the first sentence of a paragraph.
inline QString sentence(QString cause)
{
    if (!cause.isEmpty())
        cause[0] = cause[0].toUpper();
    if (!cause.endsWith(QLatin1Char('.')))
        cause += QLatin1Char('.');
    return cause;
}

inline bool exists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// What the journal records: enough to put the old items back, or to finish,
// whatever point a run was stopped at.
struct Journal {
    QString helpName;       // the help folder's name in the installation
    QString databaseFolder; // the folder of the database TALVEN opens
    QString backupName;     // the kept old database, in that folder
    QByteArray installed;   // the SHA-256 (hex) of the database installed
    bool hadHelp = false;   // which items the installation had
    bool hadDatabase = false;
    bool hadProgram = false;

    static constexpr const char* kHeader = "TALVENUpdate journal 3";
    // A journal of an earlier updater, without the installed database's
    // digest: every database but the replaced one is then kept.
    static constexpr const char* kHeader2 = "TALVENUpdate journal 2";

    QByteArray Serialize() const;
    static std::optional<Journal> Parse(const QByteArray& bytes);
};

// The relative folders and files of a payload folder, parents first.
struct Tree {
    QStringList dirs;
    QStringList files;
};

class Updater {
public:
    Updater(const Environment& env, QString folder, QString helpName, QString databaseFolder)
        : m_env(env), m_inst(std::move(folder)), m_helpName(std::move(helpName)),
          m_databaseFolder(std::move(databaseFolder)),
          m_payload(QDir::cleanPath(QDir(env.updaterDir).absoluteFilePath(QLatin1String(kPayloadFolder))))
    {
    }

    bool Recover();
    Result Update();

private:
    QString at(const QString& name) const { return QDir(m_inst).filePath(name); }
    QString help() const { return at(m_helpName); }
    QString helpNew() const { return help() + QStringLiteral(".new"); }
    QString helpOld() const { return help() + QStringLiteral(".old"); }
    QString inDatabaseFolder(const QString& name) const { return QDir(m_databaseFolder).filePath(name); }
    QString database() const { return inDatabaseFolder(QLatin1String(kDatabaseFile)); }
    QString databaseNew() const { return database() + QStringLiteral(".new"); }
    QString databaseOldPart() const { return database() + QStringLiteral(".sp1.part"); }
    QString program() const { return at(QLatin1String(kProgram)); }
    QString programNew() const { return program() + QStringLiteral(".new"); }
    QString programOld() const { return program() + QStringLiteral(".old"); }
    QString programOldPart() const { return program() + QStringLiteral(".old.part"); }
    QString journal() const { return at(QLatin1String(kJournal)); }
    // The copies a run makes before its swap (the database's only when its
    // folder is known).
    QStringList stagedItems() const
    {
        QStringList items{helpNew(), programNew(), programOldPart()};
        if (!m_databaseFolder.isEmpty())
            items << databaseNew() << databaseOldPart();
        return items;
    }
    QString payload(const char* name) const { return m_payload + QLatin1Char('/') + QLatin1String(name); }

    std::optional<QString> Check(Tree* helpTree);
    std::optional<QString> CheckPayloadTree(Tree* helpTree);
    std::optional<QString> CheckDatabase(const QString& file);
    std::optional<QString> DatabaseBusy() const;
    bool Stage(const Tree& helpTree, Journal& j, QString* error);
    bool CopyTree(const QString& from, const QString& to, const Tree& tree, QString* error);
    bool CopyVerified(const QString& from, const QString& to, QString* error, QByteArray* digest = nullptr);
    bool Swap(const Journal& j, QString* error);
    bool PutBack(const Journal& j, QString* error);
    bool KeepIfChanged(const Journal& j, const QString& backup, QString* error);
    QString UsedCopy(const Journal& j, int n) const;
    QString PutBackOutcome(const QString& outcome, const Journal& j) const;
    bool RemoveStaged(QString* error);
    QStringList Finish();

    bool RemoveItem(const QString& path, QString* error)
    {
        if (!exists(path))
            return true;
        const QFileInfo fi(path);
        return fi.isDir() && !fi.isSymLink() ? m_env.files->RemoveTree(path, error)
                                             : m_env.files->RemoveFile(path, error);
    }

    Result Fail(const char* step, const QString& cause, const QString& outcome)
    {
        warning(tr(T::kStepFailed).arg(tr(step), sentence(cause), outcome));
        return Result{Outcome::Failed, 1};
    }

    const Environment& m_env;
    const QString m_inst;
    const QString m_helpName;
    const QString m_databaseFolder;
    const QString m_payload;
};

} // namespace basUpdate::detail
