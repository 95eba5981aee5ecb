/*
 * Records every term lookup made while some work runs in language 1, then filters that record: the
 * missing keys, all keys, or the missing keys of a form's own translate-and-refresh pass. record
 * switches gLangID to 1 and installs a lookup observer for the length of the work, then removes
 * the observer and restores the saved language. All three list checks go through record.
 * CaptionsNotFromTerms does not record lookups: it compares each widget's caption with the
 * language-1 term for its name.
 */
#include "TermCheck.h"

#include "cConn.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace TermCheck {

namespace {

// One key as first met; found starts true, turns false if any lookup of that key missed, and never
// turns back.
struct Seen {
    QString key;
    bool found = true;
};

QList<Seen> record(const std::function<void()>& work)
{
    QList<Seen> seen;
    QHash<QString, qsizetype> at;
    const int savedLang = qorModule::gLangID;
    qorModule::gLangID = 1;
    // Lookups in other languages are ignored. at maps the lowercased key to its index in seen, so
    // keys differing only in case count once, keeping the first spelling: "frmLogin (3)" found,
    // then "FRMLOGIN (3)" missing, gives one entry marked missing.
    qorTrans::SetLookupObserver([&](const QString& gui, int index, long langId, bool found) {
        if (langId != 1)
            return;
        const QString key = QStringLiteral("%1 (%2)").arg(gui).arg(index);
        const auto it = at.constFind(key.toLower());
        if (it == at.constEnd()) {
            at.insert(key.toLower(), seen.size());
            seen << Seen{key, found};
        } else if (!found) {
            seen[*it].found = false;
        }
    });
    work();
    qorTrans::SetLookupObserver(nullptr);
    qorModule::gLangID = savedLang;
    return seen;
}

} // namespace

QStringList MissingTermKeys(const std::function<void()>& work)
{
    QStringList out;
    for (const Seen& s : record(work))
        if (!s.found)
            out << s.key;
    return out;
}

QStringList LookedUpKeys(const std::function<void()>& work)
{
    QStringList out;
    for (const Seen& s : record(work))
        out << s.key;
    return out;
}

QStringList MissingFormTermKeys(QWidget* form, const std::function<void()>& extra)
{
    if (!form)
        return {QStringLiteral("(no form)")};
    return MissingTermKeys([&] {
        qorTrans::TranslateForm(form);
        qorTrans::RefreshForm(form->objectName(), form);
        if (extra)
            extra();
    });
}

QStringList CaptionsNotFromTerms(const QWidget* form)
{
    QStringList wrong;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        QString caption;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && name.startsWith(QLatin1String("lbl")))
            caption = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w);
                 b && (name.startsWith(QLatin1String("cmd")) || name.startsWith(QLatin1String("chk"))))
            caption = b->text();
        else
            continue;
        if (caption != qorTrans::GetTermValue(gTransConn, 1, name, 0))
            wrong << name;
    }
    return wrong;
}

} // namespace TermCheck
