#pragma once
// The test harness: a fresh database in a temporary folder, created exactly as
// at first start, temporary settings, an error log in the same folder, and the
// recording seam installed as the user interface and the main window.
//
//   TestEnv env;                       // database ready, gConn open
//   env.exec("INSERT INTO ...");       // fixtures
//   QCOMPARE(env.scalar("SELECT ...").toInt(), 3);
//   QCOMPARE(env.ui.messages(), ...);

#include "RecordingUI.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

class TestEnv {
public:
    enum Option {
        WithDatabase, // create the database and open gConn
        NoDatabase,   // settings and seam only; DBPath points at dir()
    };

    explicit TestEnv(Option option = WithDatabase);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString dir() const { return m_dir.path(); }
    QString dbFile() const;
    QString errLogFile() const;

    RecordingUI ui;

    // Reading the database back (through the shared connection).
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;
    int count(const QString& table, const QString& where = QString()) const;
    // Runs a fixture statement; false (with a warning) when it failed.
    bool exec(const QString& sql, const QVariantList& binds = {}) const;
    // Runs several statements separated by ";".
    bool script(const QString& sql) const;

    // Logs in as the login of that id, as the login dialog leaves the program:
    // the user's id, name and roles as stored (login 1 of a fresh database is
    // "admin", an administrator). A missing login fails the test program.
    void logIn(long userId = 1) const;

    // The ids of the sessions the Open dialog lists for the logged-in user,
    // in its order (the dialog itself is answered with Cancel).
    QList<int> openListIds();

    // Column names of a table in their physical order.
    QStringList columns(const QString& table) const;

    // Entries of the error log file as (number, desc, source) triples.
    QList<QStringList> errLogEntries() const;

    // The texts of messages, in the current language, as the program shows
    // them: what the recorded message boxes are compared with.
    static QStringList messageTexts(const QList<long>& ids);

private:
    QTemporaryDir m_dir;
};
