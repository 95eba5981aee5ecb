// The reading of one document of the server: what no reply holds found
// before the reader sees it, then every field checked as it streams.

#include "qorCommReply.h"

#include "qorErrors.h"
#include "qorExportFormat.h"

#include <cmath>
#include <vector>

namespace qorComm {

namespace {

QStringView baseNameOf(QStringView name)
{
    // Only the first colon splits, so "x:feedback" gives "feedback" and "a:b:c" gives "b:c"; a
    // name without a colon is returned whole.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.sliced(colon + 1);
}

bool isCode(QStringView text)
{
    // Only ASCII letters and digits count, so a letter outside ASCII or an empty attribute makes
    // no code.
    if (text.isEmpty() || text.size() > 8)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

// Stream readers of readers given back, for the next readers of the thread;
// at most the readers of a few searches are kept.
constexpr size_t kSpareStreams = 64;
std::vector<std::unique_ptr<QXmlStreamReader>>& spareStreams()
{
    // Kept per thread: a reader made on one thread takes only stream readers that thread gave
    // back, so the list needs no lock.
    static thread_local std::vector<std::unique_ptr<QXmlStreamReader>> streams;
    return streams;
}

// The kinds of price a costs reply carries, as shared texts.
const QString kAv = QStringLiteral("av");
const QString kBs = QStringLiteral("bs");
const QString kMi = QStringLiteral("mi");
const QString kMx = QStringLiteral("mx");

} // namespace

std::optional<qint64> ReadWholeNumber(QStringView input, qint64 max)
{
    const QStringView text = input.trimmed();
    // At most ten digits keeps the value below 10^10, so toLongLong below cannot overflow; a sign,
    // a "+" or a blank inside refuses it: " 443 " gives 443, while "4 43" and "-1" give nothing.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 v = text.toLongLong();
    if (v > max)
        return std::nullopt;
    return v;
}

// --- Markup guard --------------------------------------------------------------------

qsizetype MarkupGuard::Scan(QStringView text)
{
    static const QString kComment = QStringLiteral("!--");
    static const QString kCData = QStringLiteral("![CDATA[");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The state lives across calls, so markup cut between pieces reads as if whole: "<!-"
        // ending one piece and "-" beginning the next still open a comment.
        switch (m_state) {
        // Once refused, any later non-empty piece is refused at its first character, giving 0.
        case State::Refused:
            return i;
        case State::Text:
            if (c == QLatin1Char('<')) {
                m_state = State::Open;
                m_open.clear();
            }
            break;
        case State::Open:
            m_open += c;
            // m_open grows one character at a time until it is "!--" or "![CDATA[" or its first
            // character settles the kind; a prefix of either keeps waiting, so "<![CD" waits while
            // "<!DOCTYPE" is refused at its "D".
            if (m_open == kComment) {
                m_state = State::Comment;
            } else if (m_open == kCData) {
                m_state = State::CData;
            } else if (m_open.front() == QLatin1Char('?')) {
                m_state = State::Instruction;
            } else if (m_open.front() == QLatin1Char('!')) {
                if (!kComment.startsWith(m_open) && !kCData.startsWith(m_open)) {
                    m_why = QStringLiteral("a document type or declaration");
                    m_state = State::Refused;
                    return i;
                }
            } else {
                // Any other first character, the "/" of an end tag among them, makes a tag whose
                // attributes are counted by each "=" outside quotes.
                m_state = State::Tag; // a start or end tag
                m_attributes = 0;
            }
            // Cleared on every character read while opening, so a close is looked for only among
            // the characters after the opening: "<!-->" does not end the comment at its ">".
            m_last[0] = m_last[1] = QChar();
            break;
        case State::Tag:
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                m_quote = c;
                m_state = State::Quote;
            } else if (c == QLatin1Char('=') && ++m_attributes > kMaxAttributes) {
                m_why = QStringLiteral("an element of more than %1 attributes").arg(kMaxAttributes);
                m_state = State::Refused;
                return i;
            } else if (c == QLatin1Char('>')) {
                m_state = State::Text;
            }
            break;
        case State::Quote:
            if (c == m_quote)
                m_state = State::Tag;
            break;
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            // A comment ends on "-->", a CDATA section on "]]>" and an instruction on "?>", judged
            // by the two characters kept before the ">".
            const bool ends =
                c == QLatin1Char('>') &&
                (m_state == State::Comment ? m_last[0] == QLatin1Char('-') && m_last[1] == QLatin1Char('-')
                 : m_state == State::CData ? m_last[0] == QLatin1Char(']') && m_last[1] == QLatin1Char(']')
                                           : m_last[1] == QLatin1Char('?'));
            m_last[0] = m_last[1];
            m_last[1] = c;
            if (ends)
                m_state = State::Text;
            break;
        }
        }
    }
    return m_state == State::Refused ? text.size() : -1;
}

// --- Reply reader --------------------------------------------------------------------

std::optional<double> ReadServerNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QByteArray latin = trimmed.toLatin1();
    if (latin.size() != trimmed.size())
        return std::nullopt;
    double v = 0;
    // A value ReadNumber reads as infinite or not a number is refused as well.
    if (!qorExport::ReadNumber(latin, v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

ReplyReader::ReplyReader() : ReplyReader(std::make_unique<QXmlStreamReader>())
{
}

ReplyReader::ReplyReader(std::unique_ptr<QXmlStreamReader> stream) : m_xml(std::move(stream))
{
    // A recycled stream reader keeps its old data and state until cleared, so this comes before
    // any text is added.
    m_xml->clear();
    // Names are read as written: a prefix the document does not declare is
    // no error, and the root's name is taken without it.
    m_xml->setNamespaceProcessing(false);
}

std::unique_ptr<ReplyReader> ReplyReader::Reuse()
{
    auto& spare = spareStreams();
    if (spare.empty())
        return std::make_unique<ReplyReader>();
    // The stream given back last is taken first.
    std::unique_ptr<QXmlStreamReader> stream = std::move(spare.back());
    spare.pop_back();
    return std::unique_ptr<ReplyReader>(new ReplyReader(std::move(stream)));
}

void ReplyReader::Recycle(std::unique_ptr<ReplyReader> reader)
{
    auto& spare = spareStreams();
    // A null reader or a full list of 64 lets the stream reader be destroyed with its reader.
    if (reader && spare.size() < kSpareStreams)
        spare.push_back(std::move(reader->m_xml));
}

void ReplyReader::Add(const QString& text)
{
    // The reader gets the text up to what no reply holds, and no further.
    if (m_badAt >= 0)
        return;
    const qsizetype bad = m_guard.Scan(text);
    if (bad >= 0) {
        // m_added counts every character handed in, so the place is from the start of all text:
        // pieces of 100 and 50 characters refused at 20 of the second give 120.
        m_badAt = m_added + bad;
        // The stream never gets the refused markup; it sees only a premature end there.
        m_xml->addData(text.first(bad));
    } else {
        m_xml->addData(text);
    }
    m_added += text.size();
}

ReplyReader::Status ReplyReader::ReadWhole(const QString& text, Reply& reply, QString* why)
{
    std::unique_ptr<ReplyReader> r = Reuse();
    r->Add(text);
    // The guard has seen the whole text, so any refusal is Broken without parsing; otherwise
    // read(true) requires the document to end within it.
    const Status status = r->m_badAt >= 0 ? r->broken(r->m_guard.Why()) : r->read(true);
    if (why)
        *why = r->m_why;
    // The reply is moved out first, since Recycle keeps only the stream reader.
    reply = std::move(r->m_reply);
    Recycle(std::move(r));
    return status;
}

ReplyReader::Status ReplyReader::Read()
{
    const Status status = read(false);
    // A document that ends before what no reply holds is read; one that
    // reaches it is not.
    if (status == Status::NeedMore && m_badAt >= 0)
        return broken(m_guard.Why());
    return status;
}

ReplyReader::Status ReplyReader::broken(const QString& why)
{
    m_why = why;
    m_reply.kind = Reply::Invalid;
    m_reply.problem = QStringLiteral("not a document of the server: %1").arg(why);
    return Status::Broken;
}

ReplyReader::Status ReplyReader::read(bool whole)
{
    for (;;) {
        switch (m_xml->readNext()) {
        case QXmlStreamReader::StartElement:
            // m_end is set only once the root has closed, so any later start tag is another root.
            if (m_end >= 0)
                return broken(QStringLiteral("a second root"));
            // Depth 3 is refused: a root and its elements, nothing inside them.
            if (++m_depth > kMaxReplyDepth)
                return broken(QStringLiteral("deeper than %1 levels").arg(kMaxReplyDepth));
            if (m_depth == 1)
                startRoot();
            else
                startChild();
            break;
        case QXmlStreamReader::EndElement:
            // Checked before the depth drops, so only the close of an element directly under the
            // root ends a child.
            if (m_depth == 2)
                endChild();
            if (--m_depth == 0) {
                // The offset just past the root's end tag, which End() gives a caller reading in
                // pieces.
                m_end = m_xml->characterOffset();
                m_rootText = false;
                if (m_reply.kind == Reply::Feedback)
                    m_reply.text = m_reply.text.trimmed();
                // A problem found on the way turns the reply Invalid only here, after the whole
                // root has been read.
                if (!m_reply.problem.isEmpty())
                    m_reply.kind = Reply::Invalid;
                if (!whole)
                    return Status::Done;
            }
            break;
        case QXmlStreamReader::Characters:
            // m_rootText stays set until the root closes, so a feedback's text takes in the text
            // of its child elements too.
            if (m_rootText)
                m_reply.text += m_xml->text();
            if (m_child != Child::None)
                m_childText += m_xml->text();
            break;
        case QXmlStreamReader::DTD:
            return broken(QStringLiteral("a document type"));
        case QXmlStreamReader::EntityReference:
            return broken(QStringLiteral("an entity it does not define"));
        case QXmlStreamReader::EndDocument:
            // Reached with no root only when the text held nothing but blanks, comments or a
            // declaration.
            return m_end >= 0 ? Status::Done : broken(QStringLiteral("no root"));
        case QXmlStreamReader::Invalid:
            if (m_xml->error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return whole ? broken(QStringLiteral("it ends within its document")) : Status::NeedMore;
            return broken(m_xml->errorString());
        default: // the declaration, comments, processing instructions
            break;
        }
    }
}

void ReplyReader::startRoot()
{
    Reply& r = m_reply;
    // The prefix is dropped, so "q:costs" reads as costs.
    r.root = baseNameOf(m_xml->qualifiedName()).toString();
    const QXmlStreamAttributes a = m_xml->attributes();
    if (r.root == QLatin1String("feedback")) {
        r.kind = Reply::Feedback;
        m_rootText = true;
        r.hasType = a.hasAttribute(QLatin1String("type"));
        r.type = a.value(QLatin1String("type")).toString();
        if (r.type == QLatin1String("ordinal"))
            r.qty = a.value(QLatin1String("qty")).toString();
        if (r.type == QLatin1String("redirect")) {
            const QStringView host = a.value(QLatin1String("host")).trimmed();
            // Host empty, host too long and a bad port are checked in that order, and the first
            // that fails is the problem told.
            const auto port = ReadWholeNumber(a.value(QLatin1String("port")), 65535);
            if (host.isEmpty())
                r.problem = QStringLiteral("a redirect without a host");
            else if (host.size() > kMaxHostLength)
                r.problem = QStringLiteral("a redirect to a host name longer than a host name can be: %1")
                                .arg(qorErrors::LogText(host));
            else if (!port || *port < 1)
                r.problem = QStringLiteral("a redirect without a valid port");
            else
                r.port = int(*port);
            // The host is kept only when every check passed, so a bad redirect leaves host empty
            // and port 0.
            if (r.problem.isEmpty())
                r.host = host.toString();
        }
    } else if (r.root == QLatin1String("assets")) {
        r.kind = Reply::Assets;
    } else if (r.root == QLatin1String("costs")) {
        r.kind = Reply::Costs;
    } else if (r.root == QLatin1String("syncSet")) {
        r.kind = Reply::SyncSet;
    } else {
        r.kind = Reply::Unknown;
    }
}

void ReplyReader::startChild()
{
    Reply& r = m_reply;
    // Cleared at every start, so an element not read here gathers no text and endChild passes it
    // over.
    m_child = Child::None;
    if (!r.problem.isEmpty())
        return; // the first problem is the one told
    // Children of feedback and unknown roots are not read.
    if (r.kind != Reply::Assets && r.kind != Reply::Costs && r.kind != Reply::SyncSet)
        return;
    const QStringView name = baseNameOf(m_xml->qualifiedName());
    const QXmlStreamAttributes a = m_xml->attributes();
    const QStringView sr = a.value(QLatin1String("sr"));
    if (r.kind == Reply::Assets && name == QLatin1String("as")) {
        const auto n = ReadWholeNumber(sr, 1000);
        // sr must be 17 to 22: sr="17" fills assets[0] and sr="22" assets[5].
        if (!n || *n < 17 || *n > 22) {
            r.problem = QStringLiteral("an asset of element %1").arg(qorErrors::LogText(sr));
            return;
        }
        m_child = Child::Asset;
        m_childSr = *n;
    } else if (r.kind == Reply::Costs) {
        // Pointing at the shared text lets m_childKind share its data rather than copy the name.
        const QString* kind = name == kAv   ? &kAv
                              : name == kBs ? &kBs
                              : name == kMi ? &kMi
                              : name == kMx ? &kMx
                                            : nullptr;
        // Other elements under a costs root are passed over without a problem.
        if (!kind)
            return;
        // Any service number up to a million is taken here; CheckServices later checks it against
        // the known services.
        const auto n = ReadWholeNumber(sr, 1000000);
        if (!n) {
            r.problem = QStringLiteral("a price of service %1").arg(qorErrors::LogText(sr));
            return;
        }
        m_child = Child::Cost;
        m_childSr = *n;
        m_childKind = *kind;
    } else if (r.kind == Reply::SyncSet && name == QLatin1String("country")) {
        const QStringView code = a.value(QLatin1String("cn_iso_code"));
        const QStringView currency = a.value(QLatin1String("cn_iso_ccy"));
        if (!isCode(code) || !isCode(currency)) {
            r.problem = QStringLiteral("a country %1 of currency %2")
                            .arg(qorErrors::LogText(code), qorErrors::LogText(currency));
            return;
        }
        // A country is read whole from its attributes, so no child text is gathered for it.
        r.countries << Reply::Country{code.toString(), currency.toString()};
        return;
    } else {
        return;
    }
    // Each asset or price gathers its text afresh.
    m_childText.clear();
}

void ReplyReader::endChild()
{
    Reply& r = m_reply;
    const Child child = m_child;
    // Reset first, so the next child starts with no kind left over even when this one fails.
    m_child = Child::None;
    if (child == Child::None || !r.problem.isEmpty())
        return;
    const auto value = ReadServerNumber(m_childText);
    if (child == Child::Asset) {
        if (!value) {
            r.problem = QStringLiteral("an asset that is not a number: %1").arg(qorErrors::LogText(m_childText));
            return;
        }
        // A repeated sr overwrites its slot and counts again: two assets of sr 17 give assetCount
        // 2 with one value set.
        r.assets[size_t(m_childSr - 17)] = *value;
        ++r.assetCount;
    } else {
        if (!value) {
            r.problem = QStringLiteral("a price that is not a number: %1").arg(qorErrors::LogText(m_childText));
            return;
        }
        // The service number is at most a million, so it fits an int.
        r.costs << Reply::Cost{m_childKind, int(m_childSr), *value};
    }
}

void CheckServices(Reply& reply, const QSet<int>& serviceIds)
{
    if (reply.kind != Reply::Costs)
        return;
    // The first price of a service not in the set makes the reply Invalid; with an empty set, any
    // price does.
    for (const Reply::Cost& c : std::as_const(reply.costs))
        if (!serviceIds.contains(c.service)) {
            reply.kind = Reply::Invalid;
            reply.problem = QStringLiteral("a price of service \"%1\"").arg(c.service);
            return;
        }
}

Reply ReadReply(const QString& xml, const QSet<int>& serviceIds)
{
    Reply r;
    // The status is not needed: a Broken reading has already made the reply Invalid with its
    // problem, and CheckServices leaves such a reply alone.
    ReplyReader::ReadWhole(xml, r);
    CheckServices(r, serviceIds);
    return r;
}

} // namespace qorComm
