/*
 * Reads user-interface texts, messages and language names from the TERM and lang tables, and
 * writes TERM rows. A caption lookup goes through LookUpTerm: it reads the row of the requested
 * language and, when that text is blank in a language other than 1, reads the language-1 row and
 * reports that it stood in. GetTermValue turns that report into the global gUntranslated flag.
 * Messages and languages are read through gConn, and new rows are written through gTransConn.
 * Failures are logged through qorErrors and answered with an empty or default value rather than
 * thrown.
 */
#include "qorTrans.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorSettings.h"

namespace qorTrans {

namespace {

// Set through SetLookupObserver and called on each LookUpTerm; while it is empty, no one is told.
LookupObserver g_observer;
// Holds what SetHelpFile last stored, and is empty until then.
QString g_helpFile;

// The one text of a query, null when there is no row; false when it failed.
bool readText(cConn& conn, const QString& sql, const QVariantList& binds, QVariant* value)
{
    return conn.GetValue(sql, *value, binds);
}

// A number given as text, bound as a number when it is one.
QVariant numberOrText(const QString& text)
{
    // For example, "  12 " trims to "12" and is bound as the number 12, while "12a" fails
    // toLongLong and is bound as the original, untrimmed text.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

} // namespace

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The first subquery gives the bound language's text only when it is not whitespace alone;
// otherwise CASE gives NULL, as a missing row does. COALESCE then takes language 1's text, and ''
// when that row is missing too. %1 is spliced into both subqueries, so idColumn must be an SQL
// column expression.
QString NameSql(const QString& idColumn)
{
    // SQLite's TRIM takes only spaces away unless told which characters.
    return QStringLiteral("COALESCE((SELECT CASE WHEN TRIM(tl.TE_TERM, ' ' || char(9) || char(10) || char(13)) <> '' "
                          "THEN tl.TE_TERM END FROM TERM AS tl WHERE tl.TE_ID = %1 AND tl.TE_LANGID = ?), "
                          "(SELECT tm.TE_TERM FROM TERM AS tm WHERE tm.TE_ID = %1 AND tm.TE_LANGID = 1), '')")
        .arg(idColumn);
}

void SetLookupObserver(LookupObserver observer)
{
    g_observer = std::move(observer);
}

Term LookUpTerm(cConn& conn, long langId, const QString& gui, int index)
{
    const QString source = QStringLiteral("qorTrans.GetTermValue([cConn],[long],[string],[integer])");
    const QString sql = QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_GUI = ? AND TE_LANGID = ? AND TE_INDEX = ? ");
    // The caller's connection is opened here if needed, so a lookup can be the first use of it.
    if (!conn.Connected())
        conn.StartConn();
    QVariant v;
    // On a failed read, the observer hears found=false, the error is logged, and an empty Term
    // returns: text "" and untranslated false.
    if (!readText(conn, sql, {gui, qlonglong(langId), index}, &v)) {
        if (g_observer)
            g_observer(gui, index, langId, false);
        qorErrors::LogError(conn.LastError(), source);
        return {};
    }
    if (g_observer)
        g_observer(gui, index, langId, !v.isNull());
    // A missing row gives a visible placeholder rather than "", e.g. language 3 gives "No entry
    // for <gui> in language 3".
    if (v.isNull())
        return {QStringLiteral("No entry for %1 in language %2").arg(gui).arg(langId)};
    const QString text = v.toString();
    // A non-blank text is final, and so is any text of language 1, which has nothing to fall back
    // on.
    if (!IsBlank(text) || langId == kMasterLangID)
        return {text};
    QVariant master;
    if (!readText(conn, sql, {gui, qlonglong(kMasterLangID), index}, &master)) {
        qorErrors::LogError(conn.LastError(), source);
        return {};
    }
    if (master.isNull()) {
        // Only the blank of a language made from a master row that has gone since.
        qorErrors::LogError(0, QStringLiteral("No master text for %1 (%2).").arg(gui).arg(index), source);
        return {};
    }
    // When the master text is blank too, the requested language's own blank text is returned,
    // without the untranslated mark.
    if (IsBlank(master.toString()))
        return {text};
    // Only this path sets untranslated, e.g. language 2 holding " " and language 1 holding "Save"
    // gives {"Save", true}.
    return {master.toString(), true};
}

QString GetTermValue(cConn& conn, long langId, const QString& gui, int index)
{
    const Term term = LookUpTerm(conn, langId, gui, index);
    // This function only raises the flag and never clears it.
    if (term.untranslated)
        qorModule::gUntranslated = 1;
    return term.text;
}

QString GetMessage(long id)
{
    const QString none = QStringLiteral("No message in the database.");
    const QString sql = QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_LANGID = ? AND TE_ID = ?");
    QVariant v;
    // The language is qorModule::gLangID at the time of the call, read through the shared gConn;
    // unlike LookUpTerm, this does not start the connection.
    if (!readText(gConn, sql, {qorModule::gLangID, qlonglong(id)}, &v)) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.GetMessage([string])"));
        return none;
    }
    if (v.isNull())
        return none;
    const QString text = v.toString();
    if (!IsBlank(text) || qorModule::gLangID == kMasterLangID)
        return text;
    // A language copied from the master one holds a blank for every message
    // until someone translates it; a blank box would tell the user nothing.
    QVariant master;
    // A failed second read, or a master row that is missing or blank, keeps the blank text without
    // logging anything.
    if (readText(gConn, sql, {qlonglong(kMasterLangID), qlonglong(id)}, &master) && !master.isNull() &&
        !IsBlank(master.toString()))
        return master.toString();
    return text;
}

void ShowMessage(long id, const QStringList& args, qorUI::Icon icon)
{
    ShowMessageTitled(id, QString(), args, icon);
}

void ShowMessageTitled(long id, const QString& title, const QStringList& args, qorUI::Icon icon)
{
    qorUI::MsgBox(modUtility::FillPlaceholders(GetMessage(id), args), title, icon);
}

bool AskMessage(long id, bool defaultYes, const QStringList& args)
{
    // The title is itself a message read in the current language, so it falls back to language 1
    // in the same way.
    return qorUI::AskYesNo(modUtility::FillPlaceholders(GetMessage(id), args), GetMessage(kQuestionTitleID),
                           defaultYes);
}

long GetLangID(const QString& name)
{
    QVariant v;
    if (!gConn.GetValue(QStringLiteral("SELECT la_id FROM lang WHERE la_name = ?"), v, {name})) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.GetLangID([string])"));
        // A return of 0 stands both for a failed read and for a name with no language.
        return 0;
    }
    return v.isNull() ? 0 : long(v.toLongLong());
}

QString GetLang(long id)
{
    QVariant v;
    if (!gConn.GetValue(QStringLiteral("SELECT la_name FROM lang WHERE la_id = ?"), v, {qlonglong(id)})) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.GetLang([long])"));
        return QString();
    }
    return v.isNull() ? QString() : v.toString();
}

bool TranslationExists(const QString& name)
{
    QVariant v;
    if (!gConn.GetValue(QStringLiteral("SELECT COUNT(te_id) AS num FROM term WHERE te_langid = "
                                       "(SELECT la_id FROM lang WHERE la_name = ?)"),
                        v, {name})) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.TranslationExists([string])"));
        return false;
    }
    // A name that matches no language makes the subquery NULL, so the count is 0 and the result is
    // false.
    return v.toLongLong() > 0;
}

bool TermExists(const QString& langId, const QString& index, const QString& gui)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM term WHERE te_langid = ? AND te_gui = ?");
    // The language id and the index arrive as text and are bound as numbers where they parse as
    // numbers.
    QVariantList binds{numberOrText(langId), gui};
    if (!index.isEmpty()) {
        sql += QStringLiteral(" AND te_index = ?");
        binds << numberOrText(index);
    }
    QVariant v;
    if (!gConn.GetValue(sql, v, binds)) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.TermExists([string],[string],[string])"));
        return false;
    }
    return v.toLongLong() > 0;
}

bool UpdateTerm(const QString& text, const QString& key)
{
    const QString source = QStringLiteral("qorTrans.UpdateTerm([string],[string])");
    // Example: "K12|3" gives bar 3, an id parsed from "12" and a language parsed from "3".
    // Requiring bar > 1 needs at least one character between K and the bar; a key without "|"
    // leaves langOk false.
    const int bar = key.indexOf(QLatin1Char('|'));
    bool idOk = false;
    bool langOk = false;
    const qlonglong id = bar > 1 && key.startsWith(QLatin1Char('K')) ? key.mid(1, bar - 1).toLongLong(&idOk) : 0;
    const qlonglong lang = bar > 0 ? key.mid(bar + 1).toLongLong(&langOk) : 0;
    if (!idOk || !langOk) {
        qorErrors::LogError(0, QStringLiteral("Not a term key: %1").arg(key), source);
        return false;
    }
    // Success means Execute reported exactly 1; any other result, including 0 for a key that names
    // no row, is logged with the connection's last error.
    if (gConn.Execute(QStringLiteral("UPDATE term SET te_term = ? WHERE te_id = ? AND te_langid = ?"),
                      {text, id, lang}) == 1)
        return true;
    qorErrors::LogError(gConn.LastError(), source);
    return false;
}

void InsertTermPlus(const QString& gui, const QString& text, const QString& index)
{
    const QString source = QStringLiteral("qorTrans.InsertTermPlus([string],[string],[string])");
    bool ok = false;
    // The index must parse as an int after trimming, e.g. " 4 " gives 4; otherwise nothing is
    // inserted.
    const int idx = index.trimmed().toInt(&ok);
    if (!ok) {
        qorErrors::LogError(0, QStringLiteral("Not an index: %1").arg(index), source);
        return;
    }
    if (!gTransConn.Connected())
        gTransConn.StartConn();
    // The next id is taken in the statement itself: largest plus 1.
    if (gTransConn.Execute(QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                                          "SELECT COALESCE(MAX(TE_ID), 0) + 1, 1, ?, ?, ?, 'GUI' FROM TERM"),
                           {gui, text.isEmpty() ? kUntranslated : text, idx}) != 1)
        qorErrors::LogError(gTransConn.LastError(), source);
}

// This is InsertTermPlus without TE_INDEX, so that column is left to the table's default.
void vInsertTerm(const QString& gui, const QString& text)
{
    if (!gTransConn.Connected())
        gTransConn.StartConn();
    if (gTransConn.Execute(QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_COMMENT) "
                                          "SELECT COALESCE(MAX(TE_ID), 0) + 1, 1, ?, ?, 'GUI' FROM TERM"),
                           {gui, text.isEmpty() ? kUntranslated : text}) != 1)
        qorErrors::LogError(gTransConn.LastError(), QStringLiteral("qorTrans.vInsertTerm([string],[string])"));
}

QString HelpFileFor(long langId)
{
    QString path =
        qorSettings::GetSetting(QLatin1String(qorSettings::kHelpPath), QLatin1String(qorSettings::kDefaultHelpPath));
    // Backslashes become forward slashes, and a trailing slash is added only to a non-empty path.
    // With an empty setting, language 2 gives "2/PriceWright2.html".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString id = QString::number(langId);
    return path + id + QLatin1Char('/') + QStringLiteral("PriceWright") + id + QStringLiteral(".html");
}

QString HelpFile()
{
    return g_helpFile;
}

void SetHelpFile(const QString& file)
{
    g_helpFile = file;
}

} // namespace qorTrans
