/*
 * Builds the XML messages the central-server client sends and acts on the server's replies.
 * ConnectString, RequestForRepartition and CreateDataset read the current session, scramble its
 * identity fields and write through Document; a field that cannot be scrambled, or missing rows,
 * gives nothing. ServerResponse passes a decoded reply to respond, which drives the CommHost form:
 * an accepted login sends the next request, refusals show the server's message number, and data
 * replies go to SynchronizeDB, ReceiveAssets or ReceiveCosts. Each of those writes in one
 * cTransaction and reports a Stored value; a NotWritten outcome leaves its reason in g_notWritten
 * for NotWrittenReason.
 */
#include "qorComm.h"

#include "exchangeMessages.h"
#include "qorExportFormat.h"
#include "qorSecurity.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorMainWindowPort.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QSqlQuery>
#include <QXmlStreamWriter>

#include <cmath>

namespace qorComm {

namespace {

QString source(const char* procedure)
{
    // Gives the procedure name prefixed for the error log, for example "qorComm.ConnectString()".
    return QStringLiteral("qorComm.") + QLatin1String(procedure);
}

bool connected()
{
    // Reuses an open connection, else tries to start one; false when neither works.
    return gConn.Connected() || gConn.StartConn();
}

// A document as the server reads it: attributes in the order written, no
// declaration, no line end after the root.
class Document {
public:
    // The writer is bound to m_text, which is declared first so that it exists before the writer
    // is built. No writeStartDocument is called, so no XML declaration is written.
    Document() : m_writer(&m_text) {}
    QXmlStreamWriter& w() { return m_writer; }
    QString text()
    {
        // Ending the document closes any element still open. text() is therefore called once, when
        // the message is complete.
        m_writer.writeEndDocument();
        // Trailing line ends are stripped, so the text ends at the root's closing tag.
        while (m_text.endsWith(QLatin1Char('\n')))
            m_text.chop(1);
        return m_text;
    }

private:
    QString m_text;
    QXmlStreamWriter m_writer;
};

std::optional<QString> scrambled(const QString& text)
{
    // Nothing when the text cannot be scrambled; each builder below treats that as a field the
    // protocol cannot carry.
    return qorSecurity::ScrambleText(text);
}

QString number(double value, int decimals)
{
    return QString::fromLatin1(qorExport::NumberText(value, decimals));
}

// Rows of two columns of a bound query; false when the query failed (logged).
bool pairs(const QString& sql, const QVariantList& binds, QList<QPair<int, double>>& out, const char* procedure)
{
    QSqlQuery rs;
    if (!gConn.GetDataset(rs, sql, binds)) {
        qorErrors::LogError(gConn.LastError(), source(procedure));
        return false;
    }
    // out is cleared only after the query succeeds, so a failed query leaves it as it was. Column
    // 0 is read as an int id, column 1 as a double amount.
    out.clear();
    while (rs.next())
        out << qMakePair(rs.value(0).toInt(), rs.value(1).toDouble());
    return true;
}

} // namespace

// --- Messages to the server ----------------------------------------------------------

bool CanCarryIdentity(const QString& user, const QString& password, int sessionId)
{
    // Each of the four fields must scramble. The session is the one given, not the current session
    // that ConnectString reads.
    for (const QString& field :
         {user, password, qorSession::GetCountryCode(sessionId), qorSession::GetOpName(sessionId)})
        if (!scrambled(field))
            return false;
    return true;
}

std::optional<QString> ConnectString(const QString& user, const QString& password)
{
    const int session = qorSession::gSessionID;
    const auto u = scrambled(user);
    const auto p = scrambled(password);
    const auto c = scrambled(qorSession::GetCountryCode(session));
    const auto o = scrambled(qorSession::GetOpName(session));
    // The login is built only when all four fields scrambled; NetType goes as the session's
    // GetIsGSM value written as a number.
    if (!u || !p || !c || !o) {
        qorErrors::LogError(6, QStringLiteral("A field of the login cannot be scrambled."), source("ConnectString()"));
        return std::nullopt;
    }
    Document d;
    d.w().writeStartElement(QStringLiteral("login"));
    d.w().writeAttribute(QStringLiteral("user"), *u);
    d.w().writeAttribute(QStringLiteral("password"), *p);
    d.w().writeAttribute(QStringLiteral("country"), *c);
    d.w().writeAttribute(QStringLiteral("operator"), *o);
    d.w().writeAttribute(QStringLiteral("NetType"), QString::number(qorSession::GetIsGSM(session)));
    d.w().writeEndElement();
    return d.text();
}

std::optional<QString> RequestForRepartition(const QString& category)
{
    const int session = qorSession::gSessionID;
    // Only the country code is scrambled. The year and category go as plain attributes, and the
    // message is traced before it is returned.
    const auto c = scrambled(qorSession::GetCountryCode(session));
    if (!c) {
        qorErrors::LogError(6, QStringLiteral("The country code cannot be scrambled."),
                            source("RequestForRepartition()"));
        return std::nullopt;
    }
    Document d;
    d.w().writeStartElement(QStringLiteral("assets"));
    d.w().writeAttribute(QStringLiteral("year"), QString::number(qorSession::GetYear(session)));
    d.w().writeAttribute(QStringLiteral("country"), *c);
    d.w().writeAttribute(QStringLiteral("category"), category);
    d.w().writeAttribute(QStringLiteral("NetType"), QString::number(qorSession::GetIsGSM(session)));
    d.w().writeEndElement();
    const QString text = d.text();
    modUtility::DebugMessage(text);
    return text;
}

std::optional<double> SessionRate()
{
    const int session = qorSession::gSessionID;
    QVariant country;
    gConn.GetValue(QStringLiteral("SELECT SE_COUNTRYID FROM T_SESSION WHERE SE_ID = ?"), country, {session});
    const int year = qorSession::GetYear(session);
    // The rate is looked up by the country id read from the session row and by the session's year.
    const std::optional<double> rate = qorSession::FindFXRate(long(country.toLongLong()), year);
    // !(*rate > 0) also rejects a NaN rate. A missing, zero or negative rate shows 1165 with the
    // country's name and the year.
    if (!rate || !(*rate > 0)) {
        qorTrans::ShowMessage(exchangeMsg::kNoExchangeRate,
                              {qorSession::GetCountryName(long(country.toLongLong())), QString::number(year)},
                              qorUI::Icon::Warning);
        return std::nullopt;
    }
    return rate;
}

std::optional<QString> CreateDataset(const QString& category)
{
    using namespace qorSession;
    const int session = gSessionID;
    // Checks run in this order: valid unit costs (gValidUC == 1), a connection, a positive rate,
    // scrambled identity, then rows of unit costs, assets and traffic. The first that fails
    // returns nothing.
    if (gValidUC != 1) {
        qorTrans::ShowMessage(exchangeMsg::kUnitCostsNotValid);
        return std::nullopt;
    }
    if (!connected())
        return std::nullopt;
    const std::optional<double> rate = SessionRate();
    if (!rate)
        return std::nullopt;
    const auto c = scrambled(GetCountryCode(session));
    const auto o = scrambled(GetOpName(session));
    if (!c || !o) {
        qorErrors::LogError(6, QStringLiteral("A field of the dataset cannot be scrambled."),
                            source("CreateDataset()"));
        return std::nullopt;
    }
    QList<QPair<int, double>> unitCosts, assets, traffic;
    if (!pairs(QStringLiteral("SELECT UC_SERVID, UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? order by UC_SERVID"),
               {session}, unitCosts, "CreateDataset()"))
        return std::nullopt;
    if (unitCosts.isEmpty()) {
        qorTrans::ShowMessage(exchangeMsg::kNoUnitCosts);
        return std::nullopt;
    }
    // With gRepartition equal to 1 no asset rows are read, so the dataset carries no "as" elements
    // and 1038 is never shown.
    const bool sendAssets = gRepartition != 1;
    if (sendAssets) {
        if (!pairs(QStringLiteral("SELECT AE_CELID + 16, AE_NFA FROM ACCELEMENTS WHERE AE_CELID < 7 AND AE_SESID = ? "
                                  "AND AE_ACCTYPE = ? ORDER BY AE_CELID"),
                   {session, gAccountancy}, assets, "CreateDataset()"))
            return std::nullopt;
        if (assets.isEmpty()) {
            qorTrans::ShowMessage(exchangeMsg::kNoAssets);
            return std::nullopt;
        }
    }
    if (!pairs(QStringLiteral("Select TV_SERVID,TV_AMOUNT from TRAFFICVOLUME where TV_SESID=? and TV_METHOD=? "
                              "order by TV_SERVID"),
               {session, gTrafficMethod}, traffic, "CreateDataset()"))
        return std::nullopt;
    if (traffic.isEmpty()) {
        qorTrans::ShowMessage(exchangeMsg::kNoTraffic);
        return std::nullopt;
    }

    Document d;
    QXmlStreamWriter& w = d.w();
    w.writeStartElement(QStringLiteral("dataset"));
    w.writeAttribute(QStringLiteral("year"), QString::number(GetYear(session)));
    w.writeAttribute(QStringLiteral("country"), *c);
    w.writeAttribute(QStringLiteral("category"), category);
    w.writeAttribute(QStringLiteral("operator"), *o);
    w.writeAttribute(QStringLiteral("NetType"), QString::number(GetIsGSM(session)));
    // Each figure becomes a child <name sr="id">text</name>, written in the order its query sorted
    // them.
    auto element = [&w](const char* name, int sr, const QString& text) {
        w.writeStartElement(QLatin1String(name));
        w.writeAttribute(QStringLiteral("sr"), QString::number(sr));
        w.writeCharacters(text);
        w.writeEndElement();
    };
    // Amounts leave in DTS: divided by the rate; traffic is not an amount.
    for (const auto& [sr, amount] : std::as_const(unitCosts))
        element("cs", sr, number(amount / *rate, 8));
    for (const auto& [sr, nfa] : std::as_const(assets))
        element("as", sr, number(nfa / *rate, 4));
    for (const auto& [sr, amount] : std::as_const(traffic))
        element("tr", sr, number(amount, 0));
    w.writeEndElement();
    return d.text();
}

// --- Replies ---------------------------------------------------------------------------

QSet<int> ServiceIds()
{
    QSet<int> out;
    QSqlQuery rs;
    // Gives an empty set when there is no connection or the query fails.
    if (connected() && gConn.GetDataset(rs, QStringLiteral("SELECT SR_ID FROM SERVICE")))
        while (rs.next())
            out.insert(rs.value(0).toInt());
    return out;
}

namespace {

// A refusal of the server names the message to show by its number.
std::optional<long> messageNumber(const QString& text)
{
    bool isNumber = false;
    // Example: " 1037 " gives 1037; "ok", "0" and "-3" give nothing.
    const long id = text.trimmed().toLong(&isNumber);
    if (!isNumber || id <= 0)
        return std::nullopt;
    return id;
}

// Acts on one reply (ServerResponse).
void respond(Reply r, const QString& xml, CommHost& host)
{
    // A document of megabytes traced whole would hold the window for minutes.
    if (qorModule::IsDebug())
        modUtility::DebugMessage(qorErrors::LogText(xml, u"server response:", u""));
    // Every reply, whatever its kind, is first passed to CheckServices with the service ids the
    // database holds.
    CheckServices(r, ServiceIds());
    // Logs the reason, makes the form forget the reply being received and shows 1036.
    auto unreadable = [&host](const QString& why) {
        qorErrors::LogError(5, why, source("ServerResponse([string])"));
        host.ResetReception();
        qorTrans::ShowMessage(exchangeMsg::kReplyUnreadable, {}, qorUI::Icon::Warning);
    };
    // Invalid and Failed are shown as unreadable, and NotWritten as 1167 with the database's
    // reason. NoRate and Refused show nothing here, since SessionRate and the percentage utility
    // have already shown theirs. Only Done lets the caller go on.
    auto stored = [&](Stored result) {
        if (result == Stored::Invalid || result == Stored::Failed)
            unreadable(QStringLiteral("The reply \"%1\" could not be stored.").arg(r.root));
        if (result == Stored::NotWritten) {
            // The reply was good: the database could not write it.
            host.ResetReception();
            qorTrans::ShowMessage(exchangeMsg::kReplyNotStored, {NotWrittenReason()}, qorUI::Icon::Critical);
        }
        return result == Stored::Done;
    };

    switch (r.kind) {
    case Reply::Feedback:
        // The text 1055 is tested before the type, so it closes the form whatever feedback type
        // carries it.
        if (r.text == QLatin1String("1055")) {
            qorUI::MsgBox(QStringLiteral("invalid command"));
            host.CloseForm();
            return;
        }
        if (!r.hasType) {
            unreadable(QStringLiteral("A feedback without a type."));
            return;
        }
        if (r.type == QLatin1String("login")) {
            // An accepted login sends the follow-up the form's mode asks for. Any other mode ends
            // here and leaves the form open.
            if (r.text == QLatin1String("ok")) {
                std::optional<QString> request;
                if (host.Mode() == QLatin1String("DATASET"))
                    request = CreateDataset(host.Category());
                else if (host.Mode() == QLatin1String("REQUEST"))
                    request = RequestForRepartition(host.Category());
                else
                    return;
                if (!request) {
                    host.CloseForm(); // its message has been shown
                    return;
                }
                modUtility::DebugMessage(*request + QStringLiteral(" stan socketu:") +
                                         QString::number(host.SocketState()));
                host.Queue(*request);
                return;
            }
        }
        // A login whose text is not "ok" falls through to here, as do asset and dataset feedback.
        // Their text must be a positive message number.
        if (r.type == QLatin1String("login") || r.type == QLatin1String("asset") ||
            r.type == QLatin1String("dataset")) {
            // A refusal names the message to show; any other text is not a
            // reply the client can read.
            const std::optional<long> refusal = messageNumber(r.text);
            if (!refusal) {
                unreadable(
                    QStringLiteral("The %1 reply %2 is not a message number.").arg(r.type, qorErrors::LogText(r.text)));
                return;
            }
            // A refused login names the user who logged in.
            qorTrans::ShowMessage(*refusal,
                                  r.type == QLatin1String("login") ? QStringList{host.LoginUser()} : QStringList());
            host.CloseForm();
            return;
        }
        // Any other feedback type is ignored.
        if (r.type == QLatin1String("redirect"))
            host.Redirect(r.host, r.port);
        return;
    case Reply::Assets:
        // Once the assets are stored, the accountancy form is told before the form closes.
        if (stored(ReceiveAssets(r))) {
            host.RepartitionReceived();
            host.CloseForm();
        }
        return;
    case Reply::Costs:
        // The form closes and the main window reloads its unit costs only when every cost was
        // stored.
        if (stored(ReceiveCosts(r))) {
            host.CloseForm();
            qorUI::MainWindow().PopulateUnitCosts();
        }
        return;
    case Reply::SyncSet:
        // A synchronization leaves the form open whatever the outcome.
        stored(SynchronizeDB(r));
        return;
    case Reply::Unknown:
        qorTrans::ShowMessage(exchangeMsg::kUnknownReply, {}, qorUI::Icon::Warning);
        host.CloseForm();
        return;
    case Reply::Invalid:
        unreadable(r.problem);
        return;
    }
}

} // namespace

QString ReceivedTrace(QByteArrayView bytes)
{
    return qorErrors::LogText(bytes, u"decryptXML pdata:", u"|");
}

void ServerResponse(const FrameDecoder::Result& received, CommHost& host)
{
    // The raw bytes are traced first; the reply itself was already decoded by the FrameDecoder.
    if (qorModule::IsDebug())
        modUtility::DebugMessage(ReceivedTrace(received.bytes));
    respond(received.reply, received.xml, host);
}

void ServerResponse(const QString& xml, CommHost& host)
{
    Reply reply;
    // The status ReadWhole returns is not used: respond goes by the kind left in reply.
    ReplyReader::ReadWhole(xml, reply);
    respond(std::move(reply), xml, host);
}

namespace {

// Set only by writeFailed for a NotWritten outcome; it keeps the last such reason until the next
// one.
QString g_notWritten;

// A write of a reply that failed, logged: refused for the reply's values
// (Failed), or not made for a cause of the database's own (NotWritten).
Stored writeFailed(const ErrInfo& err, const QString& src)
{
    qorErrors::LogError(err, src);
    // A refusal of the data counts as Failed. Any other error is the database's own, and its
    // description is kept for message 1167.
    if (qorErrors::IsDataRefusal(err.number))
        return Stored::Failed;
    g_notWritten = err.description;
    return Stored::NotWritten;
}

// The failure of a transaction's start or commit, else of the last statement.
ErrInfo lastFailure(const cTransaction& tx)
{
    // When the connection's last call failed, its error is used; otherwise the transaction's own
    // error text, with number -1.
    if (gConn.LastFailed())
        return gConn.LastError();
    return ErrInfo{-1, tx.LastError()};
}

} // namespace

QString NotWrittenReason()
{
    return g_notWritten;
}

Stored SynchronizeDB(const Reply& reply)
{
    const QString src = source("SynchronizeDB([IXMLDOMNodeList])");
    // Only a SyncSet reply is stored; any other kind is Invalid and leaves the database untouched.
    if (reply.kind != Reply::SyncSet)
        return Stored::Invalid;
    if (!connected())
        return Stored::Failed;
    cTransaction tx;
    cQuietScope quiet(gConn);
    auto failed = [&]() { return writeFailed(lastFailure(tx), src); };
    // Each country is matched by ISO code, ignoring case. A known one gets its currency updated.
    // An unknown one gets a new TERM row (language 1, GUI key "cntr" plus the code, term "NEW
    // COUNTRY " plus the code) and then a COUNTRY row that points at it.
    for (const Reply::Country& c : reply.countries) {
        QVariant id;
        if (!gConn.GetValue(QStringLiteral("SELECT CO_ID FROM COUNTRY WHERE CO_ISOID = ? COLLATE NOCASE"), id,
                            {c.code}))
            return failed();
        if (id.isNull()) {
            const QString termId = modUtility::NextID(gConn, QStringLiteral("TERM"), QStringLiteral("TE_ID"));
            // Each statement must report exactly one row. The first that does not returns the
            // logged failure before the commit.
            if (gConn.Execute(QStringLiteral("INSERT INTO TERM (TE_ID,TE_LANGID,TE_GUI,TE_TERM,TE_COMMENT) "
                                             "VALUES (?,1,?,?,'COUNTRY')"),
                              {termId.toLongLong(), QStringLiteral("cntr") + c.code,
                               QStringLiteral("NEW COUNTRY ") + c.code}) != 1 ||
                gConn.Execute(QStringLiteral("INSERT INTO COUNTRY (CO_ISOID, CO_NAMEID, CO_CCYISO) VALUES (?,?,?)"),
                              {c.code, termId.toLongLong(), c.currency}) != 1)
                return failed();
        } else if (gConn.Execute(QStringLiteral("UPDATE COUNTRY SET CO_CCYISO = ? WHERE CO_ID = ?"),
                                 {c.currency, id}) != 1) {
            return failed();
        }
    }
    // Done only when every country was written and the commit succeeded.
    return tx.Commit() ? Stored::Done : failed();
}

Stored ReceiveAssets(const Reply& reply)
{
    const QString src = source("ReceiveAssets([string])");
    if (reply.kind != Reply::Assets)
        return Stored::Invalid;
    QList<double> values(reply.assets.begin(), reply.assets.end());
    bool any = false;
    double sum = 0;
    for (double v : values) {
        any = any || v != 0;
        sum += v;
    }
    // No asset, or only zeros, would spread the assets over nothing; values
    // whose sum is past the largest number have no shares.
    if (reply.assetCount == 0 || !any || !std::isfinite(sum))
        return Stored::Invalid;
    // Six shares are expected, one for each element id 1 to 6 written below.
    const QList<double> percentages = modUtility::ArrayDoubleToPercentage(values, 8);
    if (percentages.size() != 6)
        return Stored::Refused; // a negative asset: the utility has said so
    if (!connected())
        return Stored::Failed;
    const int session = qorSession::gSessionID;
    cTransaction tx;
    cQuietScope quiet(gConn);
    // The session's old shares are deleted and the six new ones inserted with element ids 1 to 6,
    // each rounded half-even to eight decimals. The loop stops at the first statement that does
    // not report one row.
    bool ok = gConn.Execute(QStringLiteral("DELETE FROM NETWDISTRIB WHERE ND_SESID = ?"), {session}) == 1;
    for (int k = 0; ok && k < 6; ++k)
        ok = gConn.Execute(QStringLiteral("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,?,?)"),
                           {session, k + 1, modUtility::RoundHalfEven(percentages.at(k), 8)}) == 1;
    // A failed statement or commit is classed by writeFailed as Failed or NotWritten.
    if (!ok || !tx.Commit())
        return writeFailed(lastFailure(tx), src);
    return Stored::Done;
}

Stored ReceiveCosts(const Reply& reply)
{
    const QString src = source("ReceiveCosts([string])");
    if (reply.kind != Reply::Costs)
        return Stored::Invalid;
    if (!connected())
        return Stored::Failed;
    // The rate first: nothing is written without it.
    const std::optional<double> rate = SessionRate();
    if (!rate)
        return Stored::NoRate;
    // A price that the rate turns into no number is not stored.
    for (const Reply::Cost& c : reply.costs)
        if (!std::isfinite(c.value * *rate))
            return Stored::Invalid;
    const int session = qorSession::gSessionID;
    cTransaction tx;
    cQuietScope quiet(gConn);
    // ok starts false when the transaction did not begin. Every write is then skipped and the
    // reply ends in writeFailed.
    bool ok = tx.IsActive();
    QSet<int> replaced;
    // Only "av" costs create rows. Each service's old row is deleted and replaced by the value
    // times the rate, rounded half-even to eight places; for example, 2 at rate 1.5 stores 3.
    for (const Reply::Cost& c : reply.costs) {
        if (!ok || c.kind != QLatin1String("av"))
            continue;
        const double price = modUtility::RoundHalfEven(c.value * *rate, 8);
        ok = gConn.Execute(QStringLiteral("DELETE FROM COSTSRECEIVED WHERE UCR_SESID = ? AND UCR_SERVID = ?"),
                           {session, c.service}) == 1 &&
             gConn.Execute(
                 QStringLiteral("INSERT INTO COSTSRECEIVED (UCR_SESID,UCR_SERVID,UCR_MEANPRICE) VALUES (?,?,?)"),
                 {session, c.service, price}) == 1;
        replaced.insert(c.service);
    }
    // The other figures belong to the row the reply's mean price made.
    const struct {
        const char* kind;
        const char* column;
    } updates[] = {{"bs", "UCR_MEAN10BEST"}, {"mi", "UCR_MIN10BEST"}, {"mx", "UCR_MAX10BEST"}};
    for (const auto& u : updates)
        for (const Reply::Cost& c : reply.costs) {
            // Each of bs, mi and mx takes its own pass over all costs. A column is updated only
            // for services given a row above, so such a figure for a service with no "av" entry is
            // dropped.
            if (!ok || c.kind != QLatin1String(u.kind) || !replaced.contains(c.service))
                continue;
            ok = gConn.Execute(QStringLiteral("UPDATE COSTSRECEIVED SET %1 = ? WHERE UCR_SESID = ? AND UCR_SERVID = ?")
                                   .arg(QLatin1String(u.column)),
                               {modUtility::RoundHalfEven(c.value * *rate, 8), session, c.service}) == 1;
        }
    if (!ok || !tx.Commit())
        return writeFailed(lastFailure(tx), src);
    return Stored::Done;
}

} // namespace qorComm
