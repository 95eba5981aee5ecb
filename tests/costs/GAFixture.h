/*
 * Tests build their data with these helpers, then open frmGA through a GA object. newSession
 * inserts session kSes and points the qorSession globals at it. storeDistribution and
 * storeElements fill that session's rows, with element numbers taken from list positions. GA's
 * readers look up its boxes by name and index, and read rows of whichever session
 * qorSession::gSessionID names at call time. GA's destructor unloads the forms, so each fixture
 * starts without one left over.
 */
#pragma once
// The general accountancy form's test fixture: a session of its own, its
// stored percentages and element rows, and the form opened as the main
// window opens it, with readers for its boxes and for what it stored.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "TestEnv.h"

#include "frmGA.h"
#include "jexTxtDbl.h"
#include "qorDB.h"
#include "qorModule_forms.h"
#include "qorSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <array>

namespace gaFixture {

// Session id written by newSession; nothing else in this file reads it.
constexpr int kSes = 3;

// A general-accountancy session of its own (traffic method 0), current.
void newSession(const TestEnv& env, int repart = 0)
{
    qorDB::FillConst();
    // The globals below are set only if this insert succeeds, because QVERIFY returns from the
    // function on failure.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_COUNTRYID, SE_TRAFFIC, "
                     "SE_ACCOUNTANCY, SE_REPART, SE_VALIDUC) VALUES (?, 'GA', 1, 2004, 0, 0, 2, ?, 0)",
                     {kSes, repart}));
    // The globals mirror the inserted row (traffic 0, accountancy 2, the given repartition, status
    // 1), so code reading either sees the same session.
    qorSession::gSessionID = kSes;
    qorSession::gTrafficMethod = 0;
    qorSession::gAccountancy = 2;
    qorSession::gRepartition = repart;
    qorSession::gStatus = 1;
}

void storeDistribution(const TestEnv& env, int session, const QList<double>& perc)
{
    // Clearing first makes a second call replace the distribution rather than add to it; an empty
    // list leaves the session with none.
    QVERIFY(env.exec("DELETE FROM NETWDISTRIB WHERE ND_SESID = ?", {session}));
    for (int e = 1; e <= perc.size(); ++e)
        QVERIFY(env.exec("INSERT INTO NETWDISTRIB (ND_SESID, ND_ELEMENTID, ND_PERC) VALUES (?,?,?)",
                         {session, e, perc.at(e - 1)}));
}

// Element rows of accountancy type 2: (amortisation, assets, period) each.
void storeElements(const TestEnv& env, int session, const QList<std::array<double, 3>>& rows)
{
    // Unlike storeDistribution nothing is deleted first; element e takes rows[e-1], and the
    // required period is always 99.
    for (int e = 1; e <= rows.size(); ++e)
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID, AE_ACCTYPE, AE_CELID, AE_AMORT, AE_NFA, AE_AMORTTIME, "
                         "AE_AMORTTIMEREQ) VALUES (?,2,?,?,?,?,?)",
                         {session, e, rows.at(e - 1)[0], rows.at(e - 1)[1], rows.at(e - 1)[2], 99}));
}

struct GA {
    TestEnv env;
    frmGA* form = nullptr;

    ~GA()
    {
        for (const char* name : {"frmGA", "frmDISC"})
            qorForms::Unload(QString::fromLatin1(name));
        // Flushing deferred deletes destroys the unloaded forms now, before the next fixture opens
        // them again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    frmGA* open(bool reload = true)
    {
        // Null if the opened form is not an frmGA; box, jex, chk and cmd all dereference form, so
        // open must come first.
        form = qobject_cast<frmGA*>(
            OpenForm(env.ui, QStringLiteral("frmGA"), QString(), {{QStringLiteral("Reload"), reload}}));
        return form;
    }
    QLineEdit* box(const char* name, int index = -1) const
    {
        return qorForms::ControlAs<QLineEdit>(form, QString::fromLatin1(name), index);
    }
    jexTxtDbl* jex(const char* name, int index = -1) const
    {
        return qorForms::ControlAs<jexTxtDbl>(form, QString::fromLatin1(name), index);
    }
    QCheckBox* chk(const char* name) const { return form->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    QPushButton* cmd(const char* name) const { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The column name is spliced into the text because a placeholder can bind only values; with no
    // matching row the invalid result converts to 0.0.
    double stored(const char* column, int element) const
    {
        return env
            .scalar(QStringLiteral("SELECT %1 FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = ?")
                        .arg(QLatin1String(column)),
                    {qorSession::gSessionID, element})
            .toDouble();
    }
    QList<double> storedColumn(const char* column) const
    {
        QList<double> out;
        // Always elements 1 to 6, whatever the session holds.
        for (int e = 1; e <= 6; ++e)
            out << stored(column, e);
        return out;
    }
    QList<double> distribution() const
    {
        QList<double> out;
        for (const auto& r : env.rows("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ? ORDER BY ND_ELEMENTID",
                                      {qorSession::gSessionID}))
            out << r.first().toDouble();
        return out;
    }
    // Reads boxes 1 to last of the indexed control; last defaults to 6.
    QStringList texts(const char* name, int last = 6) const
    {
        QStringList out;
        for (int e = 1; e <= last; ++e)
            out << box(name, e)->text();
        return out;
    }
    // Everything the form writes, to compare before and after a refused save.
    QList<QVariantList> snapshot() const
    {
        // All sessions, each table in a fixed order, so two snapshots compare equal only if no row
        // changed anywhere.
        auto all = env.rows("SELECT * FROM ACCELEMENTS ORDER BY AE_SESID, AE_ACCTYPE, AE_CELID");
        all << env.rows("SELECT * FROM COGEN ORDER BY CG_SESID");
        all << env.rows("SELECT * FROM NETWDISTRIB ORDER BY ND_SESID, ND_ELEMENTID");
        // Only the id and repartition of each session are compared.
        all << env.rows("SELECT SE_ID, SE_REPART FROM T_SESSION ORDER BY SE_ID");
        return all;
    }
};

} // namespace gaFixture

using namespace gaFixture;
