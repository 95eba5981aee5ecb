// Merging the reference rows into a database: every row at creation, at a
// later start only what the database lacks (and the superseded texts), and
// the fingerprint that tells whether the files changed since. The files are
// read by qorReferenceData_files.cpp.

#include "qorReferenceData_p.h"

#include "qorErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qorReferenceData {

using namespace detail;

namespace {

// Writes the reference rows. At creation every row goes in, user-interface
// texts numbered from kFirstGuiId. At a later start (sync) only what the
// database lacks goes in, and nothing that exists is changed: an
// administrator may have edited a text in the term editor. A language-1 text
// added then gets a blank row in every other language, as a language made
// by the term editor has, so the fall-backs of the translation work there.
class Writer {
public:
    Writer(QSqlDatabase& db, bool sync)
        : m_db(db), m_sync(sync), m_term(db), m_blank(db), m_termById(db), m_termByKey(db)
    {
    }

    bool start(QString* error)
    {
        if (!m_term.prepare(QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, "
                                           "TE_COMMENT) VALUES (?, 1, ?, ?, ?, ?)")))
            return fail(error, m_term.lastError().text());
        if (!m_sync)
            return true;
        if (!m_blank.prepare(QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, "
                                            "TE_COMMENT) VALUES (?, ?, ?, ' ', ?, ?)")))
            return fail(error, m_blank.lastError().text());
        if (!m_termById.prepare(QStringLiteral("SELECT 1 FROM TERM WHERE TE_ID = ? AND TE_LANGID = ?")))
            return fail(error, m_termById.lastError().text());
        if (!m_termByKey.prepare(QStringLiteral("SELECT 1 FROM TERM WHERE TE_LANGID = 1 AND TE_GUI = ? "
                                                "AND TE_INDEX = ?")))
            return fail(error, m_termByKey.lastError().text());
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT LA_ID FROM LANG WHERE LA_ID <> 1 ORDER BY LA_ID")))
            return fail(error, q.lastError().text());
        while (q.next())
            m_otherLanguages << q.value(0).toLongLong();
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(TE_ID), 0) FROM TERM")) || !q.next())
            return fail(error, q.lastError().text());
        m_nextGuiId = q.value(0).toLongLong() + 1;
        return true;
    }

    bool sync() const { return m_sync; }
    int added() const { return m_added; }
    int replaced() const { return m_replaced; }

    // Notes the language-1 text the files give a key now, whether or not it
    // is written: what a superseded text is replaced with.
    void ship(const QString& gui, int index, const QString& text) { m_shipped.insert(shippedKey(gui, index), text); }
    bool shipped(const QString& gui, int index, QString* text) const
    {
        const auto it = m_shipped.constFind(shippedKey(gui, index));
        if (it == m_shipped.constEnd())
            return false;
        *text = *it;
        return true;
    }

    // Puts the text shipped now in place of a language-1 text that is still
    // exactly the one an earlier build shipped for the key. A text that
    // differs from it was edited, or is already the new one: left alone.
    bool replace(const QString& gui, int index, const QString& earlier, const QString& now, QString* error,
                 const QString& at)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("UPDATE TERM SET TE_TERM = ? WHERE TE_LANGID = 1 AND LOWER(TE_GUI) = LOWER(?) "
                                      "AND COALESCE(TE_INDEX, 0) = ? AND TE_TERM = ?")))
            return fail(error, at + q.lastError().text());
        q.addBindValue(now);
        q.addBindValue(gui);
        q.addBindValue(index);
        q.addBindValue(earlier);
        if (!q.exec())
            return refused(q, error, at);
        m_replaced += std::max(0, q.numRowsAffected());
        return true;
    }

    // A language-1 text with its own id (message, name of a service, cost
    // element or country). In sync, only when the id has no language-1 row.
    bool term(qint64 id, const QString& gui, const QString& text, int index, const QString& comment, QString* error,
              const QString& at)
    {
        ship(gui, index, text);
        if (m_sync) {
            bool found = false;
            if (!exists(m_termById, {id, 1}, &found, error, at))
                return false;
            if (found)
                return true;
        }
        return insertTerm(id, gui, text, index, comment, error, at);
    }

    // A user-interface text by its key. At creation it takes the next id from
    // kFirstGuiId; in sync it goes in only when the key has no language-1 row,
    // with the largest id plus 1, as the program numbers the rows it adds.
    bool guiTerm(const QString& gui, const QString& text, int index, QString* error, const QString& at)
    {
        ship(gui, index, text);
        if (m_sync) {
            bool found = false;
            if (!exists(m_termByKey, {gui, index}, &found, error, at))
                return false;
            if (found)
                return true;
        } else if (m_nextGuiId > kLastGuiId) {
            return fail(error, at + QStringLiteral("too many user-interface texts."));
        }
        return insertTerm(m_nextGuiId++, gui, text, index, QStringLiteral("GUI"), error, at);
    }

    // True (in `found`) when the query with these values finds a row.
    bool exists(const QString& sql, const QVariantList& binds, bool* found, QString* error, const QString& at)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            return fail(error, at + q.lastError().text());
        return exists(q, binds, found, error, at);
    }

    // Runs an insert of a reference table's row.
    bool insert(const QString& sql, const QVariantList& binds, QString* error, const QString& at)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            return fail(error, at + q.lastError().text());
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec())
            return refused(q, error, at);
        ++m_added;
        return true;
    }

    QSqlDatabase& db() { return m_db; }

private:
    // A row the database refused for its values is the file's fault and is
    // named by its place; a write the database cannot make (full,
    // read-only, locked) is no row's fault.
    static bool refused(const QSqlQuery& q, QString* error, const QString& at)
    {
        const QSqlError e = q.lastError();
        if (qorErrors::IsDataRefusal(qorErrors::DbErrorNumber(e)))
            return fail(error, at + e.text());
        return fail(error, QStringLiteral("The database could not store the reference rows: ") + e.text());
    }

    static QString shippedKey(const QString& gui, int index)
    {
        // Keys are compared without regard to case, as the lookups do.
        return gui.toLower() + QLatin1Char('\x1f') + QString::number(index);
    }

    bool exists(QSqlQuery& q, const QVariantList& binds, bool* found, QString* error, const QString& at)
    {
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec())
            return fail(error, at + q.lastError().text());
        *found = q.next();
        q.finish();
        return true;
    }

    bool insertTerm(qint64 id, const QString& gui, const QString& text, int index, const QString& comment,
                    QString* error, const QString& at)
    {
        m_term.addBindValue(id);
        m_term.addBindValue(gui);
        m_term.addBindValue(text);
        m_term.addBindValue(index);
        m_term.addBindValue(comment);
        if (!m_term.exec())
            return refused(m_term, error, at);
        ++m_added;
        // "Largest plus 1" counts the rows this run added too.
        if (m_sync && id >= m_nextGuiId)
            m_nextGuiId = id + 1;
        for (const qint64 lang : std::as_const(m_otherLanguages)) {
            bool found = false;
            if (!exists(m_termById, {id, lang}, &found, error, at))
                return false;
            if (found)
                continue;
            m_blank.addBindValue(id);
            m_blank.addBindValue(lang);
            m_blank.addBindValue(gui);
            m_blank.addBindValue(index);
            m_blank.addBindValue(comment);
            if (!m_blank.exec())
                return refused(m_blank, error, at);
            ++m_added;
        }
        return true;
    }

    QSqlDatabase& m_db;
    bool m_sync;
    QSqlQuery m_term;
    QSqlQuery m_blank;
    QSqlQuery m_termById;
    QSqlQuery m_termByKey;
    QList<qint64> m_otherLanguages;
    qint64 m_nextGuiId = kFirstGuiId;
    int m_added = 0;
    int m_replaced = 0;
    QHash<QString, QString> m_shipped;
};

bool loadMessages(Writer& w, const QString& root, QString* error)
{
    QHash<int, QString> seen;
    for (const QString& name : filesIn(root, QStringLiteral("messages"))) {
        TsvFile f;
        if (!readFile(root, name, &f, error))
            return false;
        const int cId = column(f, QStringLiteral("id"), error);
        const int cText = column(f, QStringLiteral("text"), error);
        if (cId < 0 || cText < 0)
            return false;
        for (int r = 0; r < f.rows.size(); ++r) {
            int id = 0;
            if (!toInt(f.rows[r].value(cId), &id) ||
                ((id < kFirstMessageId || id > kLastMessageId) && id != kConfirmationTitleId))
                return fail(error, where(f, r) + QStringLiteral("a message id lies between %1 and %2, or is %3.")
                                                     .arg(kFirstMessageId)
                                                     .arg(kLastMessageId)
                                                     .arg(kConfirmationTitleId));
            const QString text = Unescape(f.rows[r].value(cText));
            if (text.trimmed().isEmpty())
                return fail(error, where(f, r) + QStringLiteral("message %1 has no text.").arg(id));
            if (seen.contains(id))
                return fail(error, where(f, r) + QStringLiteral("message %1 is already in %2.").arg(id).arg(seen[id]));
            seen.insert(id, f.name);
            if (!w.term(id, QStringLiteral("MSG%1").arg(id), text, 0, QStringLiteral("MSG"), error, where(f, r)))
                return false;
        }
    }
    return true;
}

// services.tsv and costelements.tsv: an id and a name.
bool loadNames(Writer& w, const QString& root, const QString& file, const QString& table, const QString& idColumn,
               const QString& termColumn, int base, int maxId, const QString& guiPrefix, const QString& comment,
               QString* error)
{
    TsvFile f;
    if (!readFile(root, file, &f, error))
        return false;
    const int cId = column(f, QStringLiteral("id"), error);
    const int cName = column(f, QStringLiteral("name"), error);
    if (cId < 0 || cName < 0)
        return false;
    QSet<int> seen;
    for (int r = 0; r < f.rows.size(); ++r) {
        int id = 0;
        if (!toInt(f.rows[r].value(cId), &id) || id < 1 || id > maxId)
            return fail(error, where(f, r) + QStringLiteral("an id lies between 1 and %1.").arg(maxId));
        if (seen.contains(id))
            return fail(error, where(f, r) + QStringLiteral("id %1 is listed twice.").arg(id));
        seen.insert(id);
        const QString name = Unescape(f.rows[r].value(cName));
        if (name.trimmed().isEmpty())
            return fail(error, where(f, r) + QStringLiteral("id %1 has no name.").arg(id));
        if (!w.term(base + id, guiPrefix + QString::number(id), name, 0, comment, error, where(f, r)))
            return false;
        bool found = false;
        if (w.sync() && !w.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, idColumn), {id}, &found,
                                  error, where(f, r)))
            return false;
        if (!found &&
            !w.insert(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, idColumn, termColumn),
                      {id, base + id}, error, where(f, r)))
            return false;
    }
    return true;
}

bool loadCountries(Writer& w, const QString& root, QString* error)
{
    TsvFile f;
    if (!readFile(root, QStringLiteral("countries.tsv"), &f, error))
        return false;
    const int cId = column(f, QStringLiteral("id"), error);
    const int cIso2 = column(f, QStringLiteral("iso2"), error);
    const int cIso3 = column(f, QStringLiteral("iso3"), error);
    const int cCcy = column(f, QStringLiteral("currency"), error);
    const int cName = column(f, QStringLiteral("name"), error);
    if (cId < 0 || cIso2 < 0 || cIso3 < 0 || cCcy < 0 || cName < 0)
        return false;
    static const QRegularExpression two(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression three(QStringLiteral("^[A-Z]{3}$"));
    const int maxId = kLastCountryNameId - kCountryNameBase;
    QSet<int> ids;
    QSet<QString> codes;
    for (int r = 0; r < f.rows.size(); ++r) {
        const QStringList& row = f.rows[r];
        int id = 0;
        if (!toInt(row.value(cId), &id) || id < 1 || id > maxId)
            return fail(error, where(f, r) + QStringLiteral("a country id lies between 1 and %1.").arg(maxId));
        const QString iso2 = row.value(cIso2).trimmed();
        const QString iso3 = row.value(cIso3).trimmed();
        const QString ccy = row.value(cCcy).trimmed();
        const QString name = Unescape(row.value(cName)).trimmed();
        if (!two.match(iso2).hasMatch() || !three.match(iso3).hasMatch() || !three.match(ccy).hasMatch())
            return fail(error,
                        where(f, r) + QStringLiteral("codes are two and three capitals, the currency three capitals."));
        if (name.isEmpty())
            return fail(error, where(f, r) + QStringLiteral("the country has no name."));
        if (ids.contains(id) || codes.contains(iso2))
            return fail(error, where(f, r) + QStringLiteral("id %1 or code %2 is listed twice.").arg(id).arg(iso2));
        ids.insert(id);
        codes.insert(iso2);
        const int nameId = kCountryNameBase + id;
        // A country the database knows by its id or its code (the server may
        // have sent it under an id of its own) is left as it is.
        w.ship(QStringLiteral("cntr") + iso2, 0, name);
        bool found = false;
        if (w.sync() && !w.exists(QStringLiteral("SELECT 1 FROM COUNTRY WHERE CO_ID = ? OR CO_ISOID = ?"), {id, iso2},
                                  &found, error, where(f, r)))
            return false;
        if (found)
            continue;
        if (!w.term(nameId, QStringLiteral("cntr") + iso2, name, 0, QStringLiteral("COUNTRY"), error, where(f, r)) ||
            !w.insert(QStringLiteral("INSERT INTO COUNTRY (CO_ID, CO_ISOID, CO_NAMEID, CO_CCYISO, CO_ISO3) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {id, iso2, nameId, ccy, iso3}, error, where(f, r)))
            return false;
    }
    return true;
}

// tables/<TABLE>.tsv: the header names the table's columns; a column whose
// header begins with "#" is a note for the reader and is not loaded.
bool loadTables(Writer& w, const QString& root, QString* error)
{
    for (const QString& name : filesIn(root, QStringLiteral("tables"))) {
        TsvFile f;
        if (!readFile(root, name, &f, error))
            return false;
        const QString table = QFileInfo(name).completeBaseName();
        QStringList existing;
        QStringList primaryKey;
        {
            QSqlQuery q(w.db());
            q.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid"));
            q.addBindValue(table);
            if (q.exec())
                while (q.next()) {
                    existing << q.value(0).toString().toUpper();
                    if (q.value(1).toInt() > 0)
                        primaryKey << existing.last();
                }
        }
        if (existing.isEmpty())
            return fail(error, QStringLiteral("%1: there is no table %2.").arg(name, table));
        QList<int> used;
        QStringList columns;
        for (int i = 0; i < f.header.size(); ++i) {
            const QString c = f.header[i].trimmed();
            if (c.startsWith(QLatin1Char('#')))
                continue;
            if (!existing.contains(c.toUpper()))
                return fail(error, QStringLiteral("%1: the table %2 has no column \"%3\".").arg(name, table, c));
            used << i;
            columns << c;
        }
        if (columns.isEmpty())
            continue;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // A row is known by the table's key when the file gives all of it,
        // else by all the values the file gives.
        QList<int> keyPositions;
        QStringList upperColumns;
        for (const QString& c : std::as_const(columns))
            upperColumns << c.toUpper();
        for (const QString& k : std::as_const(primaryKey))
            keyPositions << upperColumns.indexOf(k);
        if (primaryKey.isEmpty() || keyPositions.contains(-1)) {
            keyPositions.clear();
            for (int i = 0; i < columns.size(); ++i)
                keyPositions << i;
        }
        QStringList conditions;
        for (int k : std::as_const(keyPositions))
            conditions << columns.at(k) + QStringLiteral(" IS ?");
        const QString existsSql =
            QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, conditions.join(QStringLiteral(" AND ")));
        for (int r = 0; r < f.rows.size(); ++r) {
            QVariantList binds;
            for (int i : used) {
                const QString v = Unescape(f.rows[r].value(i)).trimmed();
                binds << (v.isEmpty() ? QVariant() : QVariant(v));
            }
            bool found = false;
            if (w.sync()) {
                QVariantList keys;
                for (int k : std::as_const(keyPositions))
                    keys << binds.at(k);
                if (!w.exists(existsSql, keys, &found, error, where(f, r)))
                    return false;
            }
            if (!found && !w.insert(sql, binds, error, where(f, r)))
                return false;
        }
    }
    return true;
}

bool loadGui(Writer& w, const QString& root, QString* error)
{
    struct Seen {
        QString text;
        QString at;
    };
    QHash<QString, Seen> seen;
    for (const QString& name : filesIn(root, QStringLiteral("gui"))) {
        TsvFile f;
        KeyColumns c;
        if (!readFile(root, name, &f, error) || !keyColumns(f, &c, error))
            return false;
        for (int r = 0; r < f.rows.size(); ++r) {
            QString gui;
            int index = 0;
            if (!rowKey(f, r, c, &gui, &index, error))
                return false;
            // One blank is how the term table stores "no text".
            QString text = Unescape(f.rows[r].value(c.text));
            if (text.isEmpty())
                text = QStringLiteral(" ");
            // Keys are compared without regard to case, as the lookups do.
            const QString key = gui.toLower() + QLatin1Char('\x1f') + QString::number(index);
            const auto it = seen.constFind(key);
            if (it != seen.constEnd()) {
                if (it->text == text)
                    continue; // the same text for a key two forms share
                return fail(error, where(f, r) + QStringLiteral("%1 (%2) already has the text \"%3\" at %4.")
                                                     .arg(gui)
                                                     .arg(index)
                                                     .arg(it->text, it->at));
            }
            seen.insert(key, Seen{text, where(f, r).chopped(2)});
            if (!w.guiTerm(gui, text, index, error, where(f, r)))
                return false;
        }
    }
    return true;
}

// superseded.tsv: language-1 texts that earlier builds shipped and this one
// corrects. Read after every other file, since each row names a key one of
// them ships now; at creation the rows are only checked, in a sync a stored
// text still equal to an earlier one gets the text shipped now.
bool loadSuperseded(Writer& w, const QString& root, QString* error)
{
    const QString name = QStringLiteral("superseded.tsv");
    if (!QFileInfo::exists(QDir(root).filePath(name)))
        return true;
    TsvFile f;
    KeyColumns c;
    if (!readFile(root, name, &f, error) || !keyColumns(f, &c, error))
        return false;
    for (int r = 0; r < f.rows.size(); ++r) {
        QString gui;
        int index = 0;
        if (!rowKey(f, r, c, &gui, &index, error))
            return false;
        const QString earlier = Unescape(f.rows[r].value(c.text));
        if (earlier.isEmpty())
            return fail(error, where(f, r) + QStringLiteral("%1 (%2) has no earlier text.").arg(gui).arg(index));
        QString now;
        if (!w.shipped(gui, index, &now))
            return fail(error,
                        where(f, r) + QStringLiteral("%1 (%2) is not a text of the other files.").arg(gui).arg(index));
        if (now == earlier)
            return fail(error,
                        where(f, r) +
                            QStringLiteral("%1 (%2): the earlier text is the one shipped now.").arg(gui).arg(index));
        if (w.sync() && !w.replace(gui, index, earlier, now, error, where(f, r)))
            return false;
    }
    return true;
}

bool write(Writer& w, const QString& root, QString* error)
{
    return w.start(error) && loadMessages(w, root, error) &&
           loadNames(w, root, QStringLiteral("services.tsv"), QStringLiteral("SERVICE"), QStringLiteral("SR_ID"),
                     QStringLiteral("SR_TERMID"), kServiceNameBase, 99, QStringLiteral("SRV"),
                     QStringLiteral("SERVICE"), error) &&
           loadNames(w, root, QStringLiteral("costelements.tsv"), QStringLiteral("COSTELEMENTS"),
                     QStringLiteral("CE_ID"), QStringLiteral("CE_TERMID"), kCostElementNameBase, 99,
                     QStringLiteral("CE"), QStringLiteral("COSTELEMENT"), error) &&
           loadCountries(w, root, error) && loadTables(w, root, error) && loadGui(w, root, error) &&
           loadSuperseded(w, root, error);
}

bool storedFingerprint(QSqlDatabase& db, QString* value, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT DI_VALUE FROM DBINFO WHERE DI_KEY = ?")))
        return fail(error, q.lastError().text());
    q.addBindValue(QLatin1String(kFingerprintKey));
    if (!q.exec())
        return fail(error, q.lastError().text());
    *value = q.next() ? q.value(0).toString() : QString();
    return true;
}

} // namespace

bool Load(QSqlDatabase& db, const QString& root, QString* error)
{
    Writer w(db, false);
    return write(w, root, error);
}

bool Sync(QSqlDatabase& db, const QString& root, int* added, QString* error, int* replaced)
{
    Writer w(db, true);
    const bool ok = write(w, root, error);
    if (added)
        *added = w.added();
    if (replaced)
        *replaced = w.replaced();
    return ok;
}

bool WriteFingerprint(QSqlDatabase& db, const QString& root, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO DBINFO (DI_KEY, DI_VALUE) VALUES (?, ?)")))
        return fail(error, q.lastError().text());
    q.addBindValue(QLatin1String(kFingerprintKey));
    q.addBindValue(Fingerprint(root));
    if (!q.exec())
        return fail(error, q.lastError().text());
    return true;
}

bool Refresh(QSqlDatabase& db, const QString& root, RefreshReport* report, QString* error)
{
    RefreshReport r;
    QString stored;
    if (!storedFingerprint(db, &stored, error))
        return false;
    r.fingerprintMatched = stored == Fingerprint(root);
    if (!r.fingerprintMatched) {
        // Immediate: no other program may write between the checks of what
        // exists and the inserts.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(error, q.lastError().text());
        const bool ok = Sync(db, root, &r.rowsAdded, error, &r.rowsReplaced) && WriteFingerprint(db, root, error);
        if (!ok || !q.exec(QStringLiteral("COMMIT"))) {
            if (ok && error)
                *error = q.lastError().text();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (report)
        *report = r;
    return true;
}

} // namespace qorReferenceData
