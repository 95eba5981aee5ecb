/*
 * Builds and tears down the test harness around the program's global connections and hooks, and
 * gives fixture helpers that read and write the database through the shared connection. The
 * constructor points settings, the database path and the error log at the temporary folder, resets
 * global state and installs the recording seam; with WithDatabase it also opens gConn. The
 * destructor closes the three connections and undoes each hook. rows is the one reading path that
 * scalar, count, columns and logIn build on; exec and script write.
 */
#include "TestEnv.h"

#include "cConn.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"
#include "TalvenForm.h"
#include "qorSession.h"
#include "qorSimulation.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

TestEnv::TestEnv(Option option)
{
    // The INI user scope is redirected into the temporary folder before SaveSetting below writes
    // the database path there.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/settings"));
    qorUI::ResetEndRequest();
    // No test inherits another's session, user, model or settings values.
    qorModule::ResetGlobalState();
    qorSession::ResetState();
    qorSimulation::ResetState();
    // A misspelt property of a form shown by name fails the test.
    qorForms::SetPropertyErrorHook([](const QString& form, const QString& property) {
        // qFail marks the running test as failed from inside the hook.
        QTest::qFail(qPrintable(QStringLiteral("%1 has no property %2").arg(form, property)), __FILE__, __LINE__);
    });
    qorUI::SetUserInteraction(&ui);
    qorUI::SetMainWindow(&ui);
    qorErrors::OpenErrLog(m_dir.path());

    // Fixed values in every test: language 1, "." as decimal and "," as thousands separator, debug
    // off as "0".
    qorModule::gDBPath = m_dir.path();
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    qorModule::gDecimalSep = QStringLiteral(".");
    qorModule::gThousandSep = QStringLiteral(",");
    qorSettings::SaveSetting(QLatin1String(qorSettings::kDBPath), m_dir.path());

    if (option == WithDatabase) {
        // qFatal ends the whole test program, not just the current test.
        if (!gConn.StartConn())
            qFatal("TestEnv: cannot create the test database: %s", qPrintable(gConn.LastError().description));
    }
}

TestEnv::~TestEnv()
{
    // The main connection closes last; error propagation is then turned off on each connection
    // before the shared handle closes.
    gTransConn.EndConn();
    gSessionConn.EndConn();
    gConn.EndConn();
    gConn.PropErr(false);
    gSessionConn.PropErr(false);
    gTransConn.PropErr(false);
    qorDatabase::CloseShared();
    qorErrors::CloseErrLog();
    qorUI::SetUserInteraction(nullptr);
    qorUI::SetMainWindow(nullptr);
    qorUI::ResetEndRequest();
    qorForms::SetPropertyErrorHook(nullptr);
}

QString TestEnv::dbFile() const
{
    return QDir(m_dir.path()).filePath(QLatin1String(qorDatabase::kFileName));
}

QString TestEnv::errLogFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("errLog.xml"));
}

QList<QVariantList> TestEnv::rows(const QString& sql, const QVariantList& binds) const
{
    QList<QVariantList> out;
    QSqlQuery q(qorDatabase::Shared());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    // A failing prepare shows up here as a failed exec; the caller gets an empty list, the same as
    // for no rows, with only the warning telling them apart.
    if (!q.exec()) {
        qWarning("TestEnv::rows failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant TestEnv::scalar(const QString& sql, const QVariantList& binds) const
{
    const auto r = rows(sql, binds);
    // No row, or a row with no column, gives an invalid QVariant, which count turns into 0 through
    // toInt.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

void TestEnv::logIn(long userId) const
{
    const auto r = rows(QStringLiteral("SELECT U_NAME, U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_ID = ?"),
                        {qlonglong(userId)});
    // Exactly one row is needed; no row ends the test program.
    if (r.size() != 1)
        qFatal("TestEnv: no login %ld", userId);
    qorSession::gUserID = userId;
    qorSession::gUserName = r[0][0].toString();
    qorSession::gUserAdmin = r[0][1].toInt() != 0;
    qorSession::gUserResponsible = r[0][2].toInt() != 0;
}

QList<int> TestEnv::openListIds()
{
    QList<int> ids;
    const QString form = QStringLiteral("frmOpenSession");
    // The handler for frmOpenSession is swapped for one that copies the ids of gSessionList when
    // the dialog would open and answers 0; the earlier handler is put back, or the entry removed,
    // before ids is returned, so the captured reference is not used after this call.
    const RecordingUI::FormHandler before = ui.formHandlers.value(form);
    ui.formHandlers[form] = [&ids](const QString&, const QVariantMap&) {
        for (const qorSession::SessionListItem& item : std::as_const(qorSession::gSessionList))
            ids << item.id;
        return 0;
    };
    qorSession::OpenSession();
    if (before)
        ui.formHandlers[form] = before;
    else
        ui.formHandlers.remove(form);
    return ids;
}

int TestEnv::count(const QString& table, const QString& where) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql).toInt();
}

bool TestEnv::exec(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q(qorDatabase::Shared());
    // When prepare fails, ok stays false and exec is not attempted.
    bool ok = q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    ok = ok && q.exec();
    if (!ok)
        qWarning("TestEnv::exec failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
    return ok;
}

bool TestEnv::script(const QString& sql) const
{
    // Stops at the first failing statement; the statements before it stay applied.
    for (const QString& stmt : qorDatabase::SplitSqlScript(sql))
        if (!exec(stmt))
            return false;
    return true;
}

QStringList TestEnv::columns(const QString& table) const
{
    QStringList out;
    for (const QVariantList& r : rows(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        out << r.first().toString();
    return out;
}

QList<QStringList> TestEnv::errLogEntries() const
{
    QList<QStringList> out;
    QFile f(errLogFile());
    // A missing or unparsable log gives an empty list. Only direct "error" children of the root
    // count, and an absent attribute gives an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QDomDocument doc;
    if (!doc.setContent(&f))
        return out;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("error")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("error")))
        out << QStringList{e.attribute(QStringLiteral("number")), e.attribute(QStringLiteral("desc")),
                           e.attribute(QStringLiteral("source"))};
    return out;
}

QStringList TestEnv::messageTexts(const QList<long>& ids)
{
    QStringList out;
    for (const long id : ids)
        out << qorTrans::GetMessage(id);
    return out;
}
