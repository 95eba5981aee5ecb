// Reading the reference files: the tab-separated text of a data file, the
// columns and keys of its rows, the fingerprint of all of them, and the texts
// read straight from them, without a database (a message while the database
// cannot be read, a superseded text).

#include "qorReferenceData_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace qorReferenceData {

namespace detail {

QString where(const TsvFile& f, int row)
{
    return QStringLiteral("%1:%2: ").arg(f.name).arg(f.lines.value(row));
}

// Writes the message only when the caller asked for one and always returns false, so callers can
// `return fail(...)` in one step.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Returns -1 for a missing column after setting the error, so every caller must test for a
// negative index.
int column(const TsvFile& f, const QString& name, QString* error)
{
    const int i = f.header.indexOf(name);
    if (i < 0)
        fail(error, QStringLiteral("%1: the header has no column \"%2\".").arg(f.name, name));
    return i;
}

// The relative path becomes the file's name, so later errors read like "messages/x.tsv:12: ".
// Files are decoded as UTF-8.
bool readFile(const QString& root, const QString& relative, TsvFile* out, QString* error)
{
    QFile file(QDir(root).filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(relative, file.errorString()));
    QTextStream ts(&file);
    ts.setEncoding(QStringConverter::Utf8);
    return ParseTsv(relative, ts.readAll(), out, error);
}

// Only .tsv files directly in `folder` are listed, without subfolders. They are sorted as
// "folder/file" so callers see the same order whatever order the directory yields.
QStringList filesIn(const QString& root, const QString& folder)
{
    QStringList out;
    QDirIterator it(QDir(root).filePath(folder), {QStringLiteral("*.tsv")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        out << folder + QLatin1Char('/') + it.fileName();
    }
    out.sort();
    return out;
}

// An empty or non-numeric text leaves `ok` false, so it fails rather than reading as 0.
bool toInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// All three lookups run even after one fails, so `error` holds the message of the last missing
// column.
bool keyColumns(const TsvFile& f, KeyColumns* c, QString* error)
{
    c->gui = column(f, QStringLiteral("gui"), error);
    c->index = column(f, QStringLiteral("index"), error);
    c->text = column(f, QStringLiteral("text"), error);
    return c->gui >= 0 && c->index >= 0 && c->text >= 0;
}

// An empty index reads as 0 and " 7 " as 7, while "-1" or "x" are rejected.
bool rowKey(const TsvFile& f, int r, const KeyColumns& c, QString* gui, int* index, QString* error)
{
    *gui = f.rows[r].value(c.gui).trimmed();
    *index = 0;
    const QString indexText = f.rows[r].value(c.index).trimmed();
    if (gui->isEmpty() || (!indexText.isEmpty() && (!toInt(indexText, index) || *index < 0)))
        return fail(error, where(f, r) + QStringLiteral("a row needs a key and an index of 0 or more."));
    return true;
}

} // namespace detail

using namespace detail;

namespace {

// Every file under `root` (relative path, in name order): what the
// fingerprint covers.
QStringList allFiles(const QString& root)
{
    // Walks subfolders too. The sort keeps the digest independent of the order in which the
    // directory yields files.
    QStringList out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

// Without a backslash the field comes back unchanged. Unknown escapes and a final lone backslash
// are kept as they are. Pairs are read left to right, so backslash, backslash, n gives a backslash
// followed by the letter n, not a line feed.
QString Unescape(const QString& field)
{
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(i + 1);
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Line numbers count every line of `text` from 1, comments and blanks included, so errors point
// into the file. A line is a comment only when "#" is its very first character. Header fields are
// trimmed, row fields are not: callers trim what they need.
bool ParseTsv(const QString& name, const QString& text, TsvFile* out, QString* error)
{
    *out = TsvFile{};
    out->name = name;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveHeader = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Removes the carriage return of files saved with CRLF line ends.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (!haveHeader) {
            for (const QString& h : fields)
                out->header << h.trimmed();
            haveHeader = true;
            continue;
        }
        if (fields.size() > out->header.size())
            return fail(error, QStringLiteral("%1:%2: %3 fields, the header has %4.")
                                   .arg(name)
                                   .arg(i + 1)
                                   .arg(fields.size())
                                   .arg(out->header.size()));
        out->rows << fields;
        out->lines << i + 1;
    }
    // Empty text, or text holding only comments and blank lines, counts as a file without a
    // header.
    if (!haveHeader)
        return fail(error, QStringLiteral("%1: the file has no header.").arg(name));
    return true;
}

QString Fingerprint(const QString& root)
{
    // The compiled-in files cannot change while the program runs.
    static QHash<QString, QString> cache;
    // Only compiled-in roots (starting with ":") are cached. A folder on disk is hashed again on
    // every call.
    const bool resource = root.startsWith(QLatin1Char(':'));
    if (resource) {
        const auto it = cache.constFind(root);
        if (it != cache.constEnd())
            return *it;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : allFiles(root)) {
        QFile f(QDir(root).filePath(name));
        // A file that cannot be opened is left out of the digest without an error.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = f.readAll();
        // Each file is hashed as its name, a NUL, its length, a NUL and then its bytes. Shifting
        // bytes between name and content or between neighbouring files therefore changes the
        // digest.
        hash.addData(name.toUtf8());
        hash.addData(QByteArray(1, '\0'));
        hash.addData(QByteArray::number(content.size()));
        hash.addData(QByteArray(1, '\0'));
        hash.addData(content);
    }
    const QString value = QString::fromLatin1(hash.result().toHex());
    if (resource)
        cache.insert(root, value);
    return value;
}

QString ShippedMessage(long id, const QString& root)
{
    for (const QString& name : filesIn(root, QStringLiteral("messages"))) {
        TsvFile f;
        QString ignored;
        if (!readFile(root, name, &f, &ignored))
            continue;
        const int cId = f.header.indexOf(QStringLiteral("id"));
        const int cText = f.header.indexOf(QStringLiteral("text"));
        if (cId < 0 || cText < 0)
            continue;
        for (const QStringList& row : std::as_const(f.rows))
            if (row.value(cId).trimmed() == QString::number(id))
                return Unescape(row.value(cText));
    }
    return QString();
}

// Any failure to read superseded.tsv or find its columns answers false, and rows with a bad key
// are skipped. The key's gui matches without regard to case, while the text must match exactly
// after unescaping, untrimmed.
bool IsSupersededText(const QString& gui, int index, const QString& text, const QString& root)
{
    TsvFile f;
    KeyColumns c;
    QString ignored;
    if (!readFile(root, QStringLiteral("superseded.tsv"), &f, &ignored) || !keyColumns(f, &c, &ignored))
        return false;
    for (int r = 0; r < f.rows.size(); ++r) {
        QString rowGui;
        int rowIndex = 0;
        if (rowKey(f, r, c, &rowGui, &rowIndex, &ignored) && rowIndex == index &&
            rowGui.compare(gui, Qt::CaseInsensitive) == 0 && Unescape(f.rows[r].value(c.text)) == text)
            return true;
    }
    return false;
}

} // namespace qorReferenceData
