#pragma once
// A level-1 TALVEN installation in a temporary folder, with the payload
// "Components" beside the updater (by default in the installation folder,
// where the updater is installed), TALVEN's settings in a temporary store,
// its database in its per-user data folder (DBPath empty) or in a folder of
// its own that DBPath names, a recording launcher and a file-operation double
// that can fail or "kill" the k-th operation.
//
//   UpdaterFixture fx;
//   const auto before = fx.snapshot();
//   fx.env.ui.yesNoAnswers << false;
//   const auto r = basUpdate::Run(fx.environment());
//   QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));

#include "FileDb.h"
#include "TestEnv.h"
#include "basUpdate.h"
#include "basUpdateTexts.h"
#include "qorDatabase.h"
#include "qorSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Thrown by the double in place of the k-th operation: the run stops there,
// as if the process had been killed.
struct Killed {};

// The operations of one run, counted over the file double and the settings
// double together.
struct FaultPlan {
    enum Mode { None, Fail, Kill };
    Mode mode = None;
    int at = 0;                                   // the operation (1-based) that fails
    std::function<bool(const QString&)> failWhen; // or every operation it matches
    std::function<bool(const QString&)> killWhen; // or the first operation it matches stops the run
    int count = 0;
    QStringList log;     // the operations, in order
    QStringList watched; // files that must exist at every point
    QStringList missing; // where one did not

    void reset(Mode m = None, int k = 0)
    {
        mode = m;
        at = k;
        failWhen = nullptr;
        killWhen = nullptr;
        count = 0;
        log.clear();
        missing.clear();
    }

    void watch(const QString& where)
    {
        for (const QString& file : watched)
            if (!QFileInfo::exists(file))
                missing << file.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + where;
    }

    // Runs `real` as operation number count+1 unless the plan stops it.
    bool run(const QString& what, QString* error, const std::function<bool()>& real)
    {
        ++count;
        log << what;
        watch(QStringLiteral("before ") + what);
        if (killWhen && killWhen(what))
            throw Killed{};
        if ((mode != None && count == at) || (failWhen && failWhen(what))) {
            if (mode == Kill && count == at)
                throw Killed{};
            if (error)
                *error = QStringLiteral("injected failure");
            return false;
        }
        const bool ok = real();
        watch(QStringLiteral("after ") + what);
        return ok;
    }
};

class FaultyFileOps final : public basUpdate::FileOps {
public:
    FaultyFileOps(FaultPlan& plan, QString root) : m_plan(plan), m_root(std::move(root)) {}

    bool MakeDir(const QString& path, QString* error) override
    {
        return m_plan.run(what("MakeDir", path), error, [&] { return real().MakeDir(path, error); });
    }
    bool CopyFile(const QString& from, const QString& to, QString* error) override
    {
        return m_plan.run(what("CopyFile", from, to), error, [&] { return real().CopyFile(from, to, error); });
    }
    bool Rename(const QString& from, const QString& to, QString* error) override
    {
        return m_plan.run(what("Rename", from, to), error, [&] { return real().Rename(from, to, error); });
    }
    bool Replace(const QString& from, const QString& to, QString* error) override
    {
        return m_plan.run(what("Replace", from, to), error, [&] { return real().Replace(from, to, error); });
    }
    bool RemoveFile(const QString& path, QString* error) override
    {
        return m_plan.run(what("RemoveFile", path), error, [&] { return real().RemoveFile(path, error); });
    }
    bool RemoveTree(const QString& path, QString* error) override
    {
        return m_plan.run(what("RemoveTree", path), error, [&] { return real().RemoveTree(path, error); });
    }
    bool SetPermissions(const QString& path, QFileDevice::Permissions p, QString* error) override
    {
        return m_plan.run(what("SetPermissions", path), error, [&] { return real().SetPermissions(path, p, error); });
    }
    bool WriteFile(const QString& path, const QByteArray& content, QString* error) override
    {
        return m_plan.run(what("WriteFile", path), error, [&] { return real().WriteFile(path, content, error); });
    }
    std::optional<QByteArray> Sha256(const QString& path, QString* error) override
    {
        std::optional<QByteArray> out;
        m_plan.run(what("Sha256", path), error, [&] {
            out = real().Sha256(path, error);
            return out.has_value();
        });
        return out;
    }

private:
    static basUpdate::FileOps& real() { return basUpdate::DiskFileOps(); }
    QString rel(const QString& path) const
    {
        return path.startsWith(m_root + QLatin1Char('/')) ? path.mid(m_root.size() + 1) : path;
    }
    QString what(const char* op, const QString& a, const QString& b = QString()) const
    {
        return QLatin1String(op) + QLatin1Char(' ') + rel(a) +
               (b.isEmpty() ? QString() : QStringLiteral(" -> ") + rel(b));
    }

    FaultPlan& m_plan;
    QString m_root;
};

// TALVEN's settings with the writes counted as operations of the plan; `keep`
// false makes the store forget what it was told to write.
class FaultySettings final : public basUpdate::Settings {
public:
    explicit FaultySettings(FaultPlan& plan) : m_plan(plan) {}
    bool keep = true;
    bool usable = true;

    bool KeyExists() override { return real().KeyExists(); }
    QString GetValue(const QString& name) override { return real().GetValue(name); }
    bool SetValue(const QString& name, const QString& value) override
    {
        QString error;
        return m_plan.run(QStringLiteral("SetValue %1=%2").arg(name, value), &error,
                          [&] { return keep ? real().SetValue(name, value) : true; });
    }
    bool Usable() override { return usable && real().Usable(); }

private:
    static basUpdate::Settings& real() { return basUpdate::RegistrySettings(); }
    FaultPlan& m_plan;
};

class RecordingLauncher final : public basUpdate::Launcher {
public:
    QStringList programs;
    QStringList folders;
    bool succeed = true;
    bool Start(const QString& program, const QString& workingDir, QString* error) override
    {
        programs << program;
        folders << workingDir;
        if (!succeed && error)
            *error = QStringLiteral("refused by the test");
        return succeed;
    }
};

class UpdaterFixture {
public:
    struct Snapshot {
        QStringList tree;
        QMap<QString, QString> settings;
    };

    // The time of the update in every run: it names the kept database.
    static QDateTime Clock() { return QDateTime(QDate(2024, 3, 5), QTime(14, 25, 30)); }
    static QString BackupName() { return QStringLiteral("talven.db.sp1-20240305-142530"); }

    // Where TALVEN keeps its database.
    enum class DbPath { Empty, Set };

    TestEnv env{TestEnv::NoDatabase};
    FaultPlan plan;
    RecordingLauncher launcher;

    explicit UpdaterFixture(const QString& helpName = QStringLiteral("help"), bool payloadInInstallation = true,
                            DbPath dbPath = DbPath::Empty)
        : m_helpName(helpName)
    {
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
        inst = m_root + QStringLiteral("/TALVEN");
        dataDir = m_root + QStringLiteral("/home/Price Wright");
        databaseFolder = dbPath == DbPath::Set ? m_root + QStringLiteral("/studies") : dataDir;
        updaterDir = payloadInInstallation ? inst : m_root + QStringLiteral("/media");
        payload = updaterDir + QStringLiteral("/Components");
        QDir().mkpath(inst);
        QDir().mkpath(payload);
        makeInstallation();
        makePayload();
        qorSettings::SaveSetting(QStringLiteral("HelpPath"), inst + QLatin1Char('/') + helpName + QLatin1Char('/'));
        qorSettings::SaveSetting(QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP1"));
        qorSettings::SaveSetting(QStringLiteral("LangID"), QStringLiteral("1"));
        qorSettings::SaveSetting(QStringLiteral("DBPath"), dbPath == DbPath::Set ? databaseFolder : QString());
        // The program and the database TALVEN opens.
        plan.watched = QStringList{inst + QStringLiteral("/talven"), database()};
    }

    explicit UpdaterFixture(DbPath dbPath) : UpdaterFixture(QStringLiteral("help"), true, dbPath) {}

    QString root() const { return m_root; }
    QString inst;
    QString updaterDir;
    QString payload;
    QString dataDir;        // TALVEN's per-user data folder
    QString databaseFolder; // the folder of the database TALVEN opens
    QString database() const { return databaseFolder + QStringLiteral("/talven.db"); }

    // --- The fixtures' contents ----------------------------------------------
    static void write(const QString& path, const QByteArray& content, bool executable = false)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                             QFileDevice::ExeOther);
    }

    // Data rows: the file SQLite keeps beside a database it has not finished
    // with ("beside": its suffix).
    static void sqliteFileBesideRows()
    {
        QTest::addColumn<QString>("beside");
        QTest::newRow("rollback journal") << "-journal";
        QTest::newRow("write-ahead log") << "-wal";
    }

    // An SQLite database of `rows` rows of 200 bytes.
    static void makeDatabase(const QString& path, int rows)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        FileDb file(path);
        QSqlQuery q(file.db());
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE T_SESSION (SE_ID INTEGER PRIMARY KEY, SE_NAME TEXT)")));
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= rows; ++i)
            q.exec(QStringLiteral("INSERT INTO T_SESSION VALUES (%1, '%2')")
                       .arg(i)
                       .arg(QString(200, QLatin1Char('a' + i % 26))));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }

    // A database of TALVEN, as it makes one, whose session 1 is named
    // `session`; of `version` when not 0.
    static void makeTalvenDatabase(const QString& path, const QString& session, int version = 0)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        QString error;
        QVERIFY2(qorDatabase::CreateDatabase(path, qorDatabase::FillDefault, &error), qPrintable(error));
        FileDb file(path);
        QSqlQuery q(file.db());
        QVERIFY(q.prepare(QStringLiteral("UPDATE T_SESSION SET SE_NAME = ? WHERE SE_ID = 1")));
        q.addBindValue(session);
        QVERIFY(q.exec());
        if (version > 0)
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    }

    // A session added to a database, as TALVEN's connection adds one.
    static void addSession(const QString& path, const QString& session)
    {
        FileDb file(path);
        QSqlQuery q(file.db());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_SESSION (SE_NAME) VALUES (?)")));
        q.addBindValue(session);
        QVERIFY(q.exec());
    }

    // The names of the sessions in a database file, by id.
    static QStringList sessionNames(const QString& path)
    {
        QStringList names;
        FileDb file(path);
        QSqlQuery q(file.db());
        if (q.exec(QStringLiteral("SELECT SE_NAME FROM T_SESSION ORDER BY SE_ID")))
            while (q.next())
                names << q.value(0).toString();
        return names;
    }

    void makeInstallation()
    {
        write(inst + QLatin1Char('/') + m_helpName + QStringLiteral("/1/guide.html"), "<p>old guide</p>");
        write(inst + QLatin1Char('/') + m_helpName + QStringLiteral("/old-only.html"), "<p>only in SP1</p>");
        write(inst + QStringLiteral("/database/talven.db"), "the analyst's sessions");
        write(inst + QStringLiteral("/database/notes.txt"), "kept with the database");
        write(inst + QStringLiteral("/talven"),
              QByteArrayLiteral("\x7F"
                                "ELF old program"),
              true);
        write(inst + QStringLiteral("/errLog.xml"), "<log/>");
        write(database(), "the analyst's sessions, in use");
        write(databaseFolder + QStringLiteral("/notes.txt"), "beside the database");
    }

    void makePayload()
    {
        write(payload + QStringLiteral("/help/1/guide.html"), "<p>new guide</p>");
        write(payload + QStringLiteral("/help/1/more.html"), "<p>a new page</p>");
        QDir().mkpath(payload + QStringLiteral("/help/empty"));
        makeDatabase(payload + QStringLiteral("/mabase/talven.db"), 3);
        write(payload + QStringLiteral("/nevlat.upd"), QByteArrayLiteral("\x7F"
                                                                         "ELF new program of SP2"));
    }

    basUpdate::Environment environment(basUpdate::FileOps* files = nullptr, basUpdate::Settings* settings = nullptr)
    {
        basUpdate::Environment e;
        e.updaterDir = updaterDir;
        e.settings = settings ? settings : &basUpdate::RegistrySettings();
        e.files = files ? files : &basUpdate::DiskFileOps();
        e.launcher = &launcher;
        e.talvenDataDir = dataDir;
        e.now = &Clock;
        return e;
    }

    // --- What is on disk and in the settings ------------------------------------
    // One line per entry under `dir`: path, kind, executable bit, content.
    static QStringList treeOf(const QString& dir)
    {
        QStringList lines;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo fi(path);
            const QString rel = path.mid(dir.size() + 1);
            if (fi.isSymLink()) {
                lines << rel + QStringLiteral("|l|") + fi.symLinkTarget();
            } else if (fi.isDir()) {
                lines << rel + QStringLiteral("|d");
            } else {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                const QByteArray sha =
                    QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().left(16);
                lines << rel + QStringLiteral("|f|") + (fi.isExecutable() ? QLatin1Char('x') : QLatin1Char('-')) +
                             QLatin1Char('|') + QString::fromLatin1(sha);
            }
        }
        lines.sort();
        return lines;
    }

    QStringList tree() const { return treeOf(m_root); }

    static QMap<QString, QString> settings()
    {
        QMap<QString, QString> out;
        QSettings s(qorSettings::SettingsFilePath(), QSettings::IniFormat);
        for (const QString& key : s.allKeys())
            out.insert(key, s.value(key).toString());
        return out;
    }

    Snapshot snapshot() const { return Snapshot{tree(), settings()}; }

    QString marker() const { return qorSettings::GetSetting(QStringLiteral("FirstLaunch")); }

    // The tree of an update that went through: help from the payload, the
    // database TALVEN opens from the payload's talven.db with the one it
    // replaces kept beside it, the program from nevlat.upd (made
    // executable), the payload gone, everything else as it was.
    QStringList expectedUpdatedTree(const Snapshot& before) const
    {
        const QString instRel = inst.mid(m_root.size() + 1);
        const QString payloadRel = payload.mid(m_root.size() + 1);
        const auto under = [](const QString& line, const QString& item) {
            return line.startsWith(item + QLatin1Char('|')) || line.startsWith(item + QLatin1Char('/'));
        };
        const QString help = instRel + QLatin1Char('/') + m_helpName;
        const QString database = this->database().mid(m_root.size() + 1);
        const QString kept = databaseFolder.mid(m_root.size() + 1) + QLatin1Char('/') + BackupName();
        const QString program = instRel + QStringLiteral("/talven");
        QStringList out;
        for (const QString& line : before.tree) {
            if (under(line, payloadRel) || under(line, help) || under(line, program))
                continue;
            if (under(line, database))
                out << kept + line.mid(database.size());
            else
                out << line;
        }
        for (const QString& line : before.tree) {
            if (under(line, payloadRel + QStringLiteral("/help")))
                out << help + line.mid(payloadRel.size() + 5);
            else if (under(line, payloadRel + QStringLiteral("/mabase/talven.db")))
                out << database + line.mid(payloadRel.size() + 17);
            else if (under(line, payloadRel + QStringLiteral("/nevlat.upd")))
                out << program + QStringLiteral("|f|x|") + line.section(QLatin1Char('|'), 3);
        }
        out.sort();
        return out;
    }

    static QMap<QString, QString> expectedUpdatedSettings(const Snapshot& before)
    {
        QMap<QString, QString> out = before.settings;
        out.insert(QStringLiteral("Config/FirstLaunch"), QStringLiteral("TALVEN_SP2"));
        return out;
    }

private:
    QTemporaryDir m_tmp;
    QString m_root;
    QString m_helpName;
};
