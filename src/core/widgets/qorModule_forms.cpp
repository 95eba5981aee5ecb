/*
 * Keeps the form factories offered by the build in one shared registry and registers them with
 * qorForms in a fixed order. AddFormFactory records each name and its factory.
 * RegisterOfferedForms first walks FormOrder, registering only the names that were offered, then
 * registers the remaining offered names in the order they were first offered. It registers only
 * what has been offered by the time it runs, so every offer must come before it.
 */
#include "qorModule_forms.h"

#include <QHash>

namespace qorModule {

namespace {

// order lists each offered name once, in first-offer order; factories maps each name to its latest
// factory.
struct Offered {
    QStringList order;
    QHash<QString, qorForms::Factory> factories;
};

// A function-local static is built on first use, so an offer made during another file's static
// initialisation still finds the registry ready.
Offered& offered()
{
    static Offered o;
    return o;
}

} // namespace

const QStringList& FormOrder()
{
    static const QStringList order{QStringLiteral("frmMain"),
                                   QStringLiteral("frmAA"),
                                   QStringLiteral("frmCD"),
                                   QStringLiteral("frmDISC"),
                                   QStringLiteral("frmERL"),
                                   QStringLiteral("frmGA"),
                                   QStringLiteral("frmNumInf"),
                                   QStringLiteral("frmAAT"),
                                   QStringLiteral("frmTA"),
                                   QStringLiteral("frmTAN"),
                                   QStringLiteral("frmTR"),
                                   QStringLiteral("frmCreateLogin"),
                                   QStringLiteral("frmLogin"),
                                   QStringLiteral("frmModLogin"),
                                   QStringLiteral("frmIPE"),
                                   QStringLiteral("frmGetSesName"),
                                   QStringLiteral("frmSaveAsSession"),
                                   QStringLiteral("frmOpenSession"),
                                   QStringLiteral("frmDeleteSession"),
                                   QStringLiteral("frmMatrix"),
                                   QStringLiteral("frmCurTar"),
                                   QStringLiteral("frmCat"),
                                   QStringLiteral("frmInef"),
                                   QStringLiteral("frmCL"),
                                   QStringLiteral("frmCI"),
                                   QStringLiteral("frmGCC"),
                                   QStringLiteral("frmAbout"),
                                   QStringLiteral("frmERO"),
                                   QStringLiteral("frmExp"),
                                   QStringLiteral("frmGSM")};
    return order;
}

void AddFormFactory(const QString& name, const qorForms::Factory& factory)
{
    Offered& o = offered();
    // A name offered again keeps its first place and only its factory is replaced: offering frmGA,
    // frmX, then frmGA again leaves the order frmGA, frmX.
    if (!o.factories.contains(name))
        o.order << name;
    o.factories.insert(name, factory);
}

bool IsOffered(const QString& name)
{
    return offered().factories.contains(name);
}

void RegisterOfferedForms()
{
    const Offered& o = offered();
    for (const QString& name : FormOrder())
        if (o.factories.contains(name))
            qorForms::Register(name, o.factories.value(name));
    // Skipping names of FormOrder keeps any form from being registered twice: offers of frmX then
    // frmMain register frmMain first, then frmX.
    for (const QString& name : o.order)
        if (!FormOrder().contains(name))
            qorForms::Register(name, o.factories.value(name));
}

} // namespace qorModule
