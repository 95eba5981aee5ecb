/*
 * Implements the element 2 and 3 asset check the cost forms share: Check reads the box's figure,
 * the element's stored ACCELEMENTS value and, for a figure of 0, the session's traffic, and Decide
 * turns them into a verdict. Free and Lock reach the subject's lock callback; a non-quiet Refuse
 * puts the stored figure back, asks the analyst and returns false.
 */
#include "assetChecks.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QWidget>

namespace assetChecks {

Verdict Decide(std::optional<double> figure, std::optional<double> stored, double traffic)
{
    if (!figure)
        return Verdict::Go;
    // No stored row: figure 0 with traffic 1200 is refused; any other case goes, locking and
    // freeing nothing.
    if (!stored)
        return *figure == 0 && traffic != 0 ? Verdict::Refuse : Verdict::Go;
    if (*figure != 0)
        return Verdict::Free;
    // Stored row and figure 0: traffic 1200 refuses, traffic 0 locks.
    return traffic != 0 ? Verdict::Refuse : Verdict::Lock;
}

bool Traffic(int element, double& sum, const QString& source)
{
    // Zeroed first, so a failed read leaves 0.
    sum = 0;
    if (!gConn.Connected() && !gConn.StartConn())
        return false;
    const int session = qorSession::gSessionID;
    const int method = qorSession::gTrafficMethod;
    return element == 2 ? qorModule::InternationalTraffic(session, method, sum, source)
                        : qorModule::LongDistanceTraffic(session, method, sum, source);
}

long Question(int element)
{
    return element == 2 ? qorMsg::kNoInternationalAssets : qorMsg::kNoNationalTransmissionAssets;
}

bool Check(int element, const Subject& subject, const QString& source, Asking asking)
{
    if (element != 2 && element != 3)
        return false;
    // An empty box counts as 0, as the form check will make it; other text
    // that is no number has nothing to check yet.
    const std::optional<double> figure = boxNumbers::NumberOrEmpty(subject.box);
    if (!figure)
        return true;
    if (!gConn.Connected() && !gConn.StartConn())
        return false;
    QSqlQuery rs;
    if (!gConn.GetDataset(
            rs,
            QStringLiteral("SELECT ") + subject.column +
                QStringLiteral(" FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ?"),
            {qorSession::gSessionID, subject.accType, element})) {
        qorErrors::LogError(gConn.LastError(), source);
        return false;
    }
    // A row whose figure was never filled counts as a stored 0.
    const std::optional<double> stored = rs.next() ? std::optional<double>(rs.value(0).toDouble()) : std::nullopt;
    double traffic = 0;
    // Traffic is read only for a figure of 0, the one case Decide looks at it.
    if (*figure == 0 && !Traffic(element, traffic, source))
        return false;

    const Verdict verdict = Decide(figure, stored, traffic);
    if (verdict != Verdict::Refuse) {
        if (verdict != Verdict::Go && subject.lock)
            subject.lock(verdict == Verdict::Lock);
        return true;
    }
    // A quiet check neither puts back nor asks, and lets the caller go on.
    if (asking == Asking::Quiet)
        return true;
    if (stored && subject.shown) {
        // Putting the stored figure back is no new edit to check.
        std::optional<qorFields::FieldBoxes::BusyScope> quiet;
        // The busy scope exists only when the subject names its boxes.
        if (subject.boxes)
            quiet.emplace(*subject.boxes);
        subject.box->setText(subject.shown(*stored));
    }
    // A yes also hides the form and sends the main window back to the traffic; either answer
    // returns false.
    if (qorUI::AskYesNo(qorTrans::GetMessage(Question(element)), qorUI::AppTitle(), true)) {
        if (subject.form)
            subject.form->hide();
        qorUI::MainWindow().Return_to_traffic();
    }
    return false;
}

} // namespace assetChecks
