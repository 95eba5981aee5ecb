#include "frmERL.h"
#include "ui_frmERL.h"

#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule_help.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "trafficFields.h"
#include "trafficMessages.h"

#include <QMap>

using namespace qorModel;
using qorTraffic::ErlangField;
using qorTraffic::kErlangFields;

namespace {

QString source(const char* procedure)
{
    return QStringLiteral("frmERL.") + QLatin1String(procedure) + QStringLiteral("()");
}

// The columns of the row in index order, as one list for SQL.
QString columnList()
{
    QStringList columns;
    for (int i = 1; i <= kErlangFields; ++i)
        columns << QLatin1String(ErlangField(i).column);
    return columns.join(QLatin1Char(','));
}

} // namespace

frmERL::frmERL(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmERL>())
{
    ui->setupUi(this);
    auto* boxes = new qorFields::FieldBoxes(this);
    for (int i = 1; i <= kErlangFields; ++i) {
        if (ErlangField(i).percentage)
            continue;
        boxes->Add(box(i), qorFields::CheckNumberBox);
    }
    // Enter in a box takes the box, then presses OK.
    ui->cmdERLOK->setDefault(true);
    connect(ui->cmdERLOK, &QPushButton::clicked, this, &frmERL::cmdERLOK_Click);
    connect(ui->cmdERLCancel, &QPushButton::clicked, this, &frmERL::cmdERLCancel_Click);
}

frmERL::~frmERL() = default;

QLineEdit* frmERL::box(int index) const
{
    return findChild<QLineEdit*>(QLatin1String(ErlangField(index).control));
}

void frmERL::Form_Activate()
{
    CenterForm();
    PopulateErlangs();
    qorModule::SetHelp(ui->wbERL, QString());
}

void frmERL::PopulateErlangs()
{
    Guarded(source("PopulateErlangs"), [&] {
        const auto row = SelectRow(QStringLiteral("SELECT ") + columnList() +
                                       QStringLiteral(" FROM TRAFFICERLANGS WHERE TEL_SESID = ?"),
                                   {qorSession::gSessionID});
        for (int i = 1; i <= kErlangFields; ++i)
            FillErlang(i, row ? row->at(i - 1).toDouble() : 0.0);
        return true;
    });
}

void frmERL::FillErlang(int index, double value)
{
    QLineEdit* b = box(index);
    if (!b)
        return;
    if (auto* numeric = qobject_cast<jexTxtDbl*>(b))
        numeric->setRawValue(value);
    else
        b->setText(modUtility::FormatNumber(value, 0));
}

double frmERL::FieldValue(int index) const
{
    QLineEdit* b = box(index);
    if (auto* numeric = qobject_cast<jexTxtDbl*>(b))
        return numeric->RawValue();
    // A measure is a whole number of erlangs, as the box shows it.
    return trafficFields::WholeNumber(b);
}

bool frmERL::SaveErlangs()
{
    return Guarded(source("SaveErlangs"), [&] {
        QVariantList values{qorSession::gSessionID};
        QStringList marks{QStringLiteral("?")};
        for (int i = 1; i <= kErlangFields; ++i) {
            values << Finite(FieldValue(i));
            marks << QStringLiteral("?");
        }
        // The old row goes only together with the new one.
        Transaction tx;
        Exec(QStringLiteral("DELETE FROM TRAFFICERLANGS WHERE TEL_SESID = ?"), {qorSession::gSessionID});
        Exec(QStringLiteral("INSERT INTO TRAFFICERLANGS (TEL_SESID,") + columnList() + QStringLiteral(") VALUES (") +
                 marks.join(QLatin1Char(',')) + QLatin1Char(')'),
             values);
        tx.Commit();
        return true;
    });
}

bool frmERL::CountErlTraffic()
{
    const int sid = qorSession::gSessionID;
    bool noRow = false;
    const bool done = Guarded(source("CountErlTraffic"), [&] {
        // Read from the stored row, by column name.
        const Rows rows = Select(QStringLiteral("SELECT ") + columnList() +
                                     QStringLiteral(" FROM TRAFFICERLANGS WHERE TEL_SESID = ?"),
                                 {sid});
        if (rows.isEmpty()) {
            noRow = true;
            return false;
        }
        qorTraffic::ErlangInputs in{};
        for (int i = 1; i <= kErlangFields; ++i)
            in[size_t(i)] = Num(rows.first().at(i - 1));
        const std::array<double, 17> volumes = qorTraffic::ErlangVolumes(in);
        QMap<int, double> amounts;
        for (int s = 1; s <= 16; ++s)
            amounts.insert(s, modUtility::RoundHalfEven(Finite(volumes[size_t(s)]), 4));
        Transaction tx;
        qorTraffic::ReplaceTrafficVolumes(sid, 2, amounts, true);
        tx.Commit();
        return true;
    });
    if (noRow) {
        qorTrans::ShowMessage(trafficMsg::kNoErlangRow);
        return false;
    }
    if (!done)
        return false;
    if (qorSession::gTrafficMethod == 2)
        qorSession::setValidUC(0);
    return true;
}

void frmERL::cmdERLOK_Click()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    {
        // The row and the volumes derived from it land together or not at
        // all: a refused row never costs the old volumes.
        cTransaction tx;
        if (!tx.IsActive() || !SaveErlangs() || !CountErlTraffic())
            return;
        if (!tx.Commit()) {
            // The writes reach the file here: a full disk shows now.
            qorErrors::LogError(qorModel::kErrTransaction, tx.LastError(), source("cmdERLOK_Click"));
            qorUI::MsgBox(QStringLiteral("Execute: ") + tx.LastError(), QString(), qorUI::Icon::Critical);
            return;
        }
    }
    // The volumes are in erlangs until normalised; the main window shows them
    // whatever the normalisation answered.
    qorUI::ShowForm(QStringLiteral("frmTAN"), QStringLiteral("2"));
    qorUI::MainWindow().PopulateTraffic(2);
    accept();
}

void frmERL::cmdERLCancel_Click()
{
    reject();
}
