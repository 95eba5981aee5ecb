#pragma once
// What the benchmarks share: running the sqlite3 tool (or any program) with
// its wall time and peak memory, a database made as at first start, SQL run
// on a database file outside the program's connection, and the one line per
// figure that `make bench` reads.

#include "cConn.h"
#include "qorDatabase.h"
#include "qorSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace bench {

// The sqlite3 tool found at configure time, else the one on the PATH.
inline QString sqlite3Tool()
{
#ifdef TALVEN_SQLITE3_TOOL
    return QStringLiteral(TALVEN_SQLITE3_TOOL);
#else
    return QStringLiteral("sqlite3");
#endif
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0;
};

// Runs a program (its standard input from `input` when given, its output to
// `output` when given) and waits: wall time and peak memory.
inline Run spawn(const QStringList& args, const QString& input = QString(), const QString& output = QString())
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const QByteArray in = input.toLocal8Bit();
    const QByteArray out = output.toLocal8Bit();
    if (!input.isEmpty())
        posix_spawn_file_actions_addopen(&fa, 0, in.constData(), O_RDONLY, 0);
    if (!output.isEmpty())
        posix_spawn_file_actions_addopen(&fa, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return r;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.maxRssKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Opens the database of the folder `dir` through the program's connection
// (made as at first start when missing).
inline bool openDatabase(const QString& dir)
{
    qorModule::gDBPath = dir;
    return gConn.StartConn();
}

// Closes the program's connections and the database under them.
inline void closeDatabase()
{
    gConn.EndConn();
    gSessionConn.EndConn();
    gTransConn.EndConn();
    qorDatabase::CloseShared();
}

// A database made as at first start in `dir`.
inline bool makeDatabase(const QString& dir)
{
    const bool ok = openDatabase(dir);
    closeDatabase();
    return ok;
}

// Runs one statement on a database file through a connection of its own.
inline bool runOnFile(const QString& dbFile, const QString& sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_sql"));
        db.setDatabaseName(dbFile);
        ok = db.open() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_sql"));
    return ok;
}

// The first column of the first row of a query on a database file, -1 when
// it cannot be read.
inline qint64 numberOnFile(const QString& dbFile, const QString& sql)
{
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_check"));
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_check"));
    return n;
}

inline bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// One figure: "<name> <value> (target <= <limit>) PASS|FAIL".
inline bool report(const char* name, double value, double limit, const char* format = "%.2f")
{
    const bool pass = value <= limit;
    char v[32];
    char l[32];
    std::snprintf(v, sizeof v, format, value);
    std::snprintf(l, sizeof l, format, limit);
    std::printf("%s %s (target <= %s) %s\n", name, v, l, pass ? "PASS" : "FAIL");
    return pass;
}

} // namespace bench
