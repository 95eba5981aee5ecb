#pragma once
// Files of the tests' own: a connection to a database file besides the
// program's (another program, or the test looking at what a start left), and
// a file's bytes read and written whole.

#include "qorDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtGlobal>

// A connection of the test's own to a database file, closed at scope end.
class FileDb {
public:
    explicit FileDb(const QString& file) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            qWarning("FileDb: %s", qPrintable(db.lastError().text()));
    }
    ~FileDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileDb(const FileDb&) = delete;
    FileDb& operator=(const FileDb&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs statements separated by ";"; false (with a warning) when one
    // failed.
    bool script(const QString& sql) const
    {
        QString error;
        QSqlDatabase d = db();
        if (!qorDatabase::RunScript(d, sql, &error)) {
            qWarning("FileDb::script: %s", qPrintable(error));
            return false;
        }
        return true;
    }

    QList<QStringList> rows(const QString& sql) const
    {
        QList<QStringList> out;
        QSqlQuery q(db());
        if (!q.exec(sql)) {
            qWarning("FileDb::rows: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
            return out;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull()
                            ? QStringLiteral("<null>")
                            : q.value(i).toString() + QLatin1Char('/') + QString::fromLatin1(q.value(i).typeName()));
            out << row;
        }
        return out;
    }

    QVariant scalar(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    QStringList tables() const
    {
        QStringList out;
        for (const QStringList& r : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
            out << r.first().section('/', 0, 0);
        return out;
    }

    // Everything the file holds: version, schema and every row.
    QStringList dump() const
    {
        QStringList out{"version " + scalar("PRAGMA user_version").toString()};
        for (const QStringList& r : rows("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
            out << r.join(" | ");
        for (const QString& t : tables())
            for (const QStringList& r : rows("SELECT * FROM \"" + t + "\" ORDER BY rowid"))
                out << t + ": " + r.join(" | ");
        return out;
    }

    // What a schema is made of: tables, columns with their types, defaults
    // and keys, indexes with their columns, triggers, and each object's
    // definition (quotes and spacing aside).
    QStringList schema() const
    {
        QStringList out;
        const auto objects = rows("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
        for (const QStringList& o : objects) {
            const QString type = o[0].section('/', 0, 0);
            const QString name = o[1].section('/', 0, 0);
            QString sql = o[3].section('/', 0, -2);
            sql.remove('"');
            sql = sql.simplified();
            out << QStringList{type, name, o[2].section('/', 0, 0), sql}.join(" | ");
            if (type == "table") {
                for (const QStringList& c : rows("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                                 "FROM pragma_table_info('" +
                                                 name + "')"))
                    out << name + " column " + c.join(" ");
            } else if (type == "index") {
                for (const QStringList& c : rows("SELECT seqno, name FROM pragma_index_info('" + name + "')"))
                    out << name + " on " + c.join(" ");
            }
        }
        out.sort();
        return out;
    }

private:
    QString m_name;
};

inline QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
