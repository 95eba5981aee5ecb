/*
 * Drives the ticket-analysis dialog: each button slot calls one qorTraffic routine with the
 * current session and turns its result into the log frame, a message or the next form. An import
 * fills the error log (fraTA2) only when it fails, and it remembers the file path, which later
 * decides where Save puts the log. One frame (fraTA11) serves both removing and copying a dataset;
 * showDatasetFrame chooses which controls it shows and refills the dataset list each time. OK
 * counts the tickets first and, only if that succeeded, opens the normalisation form in mode 1
 * before the dialog closes.
 */
#include "frmTA.h"
#include "ui_frmTA.h"

#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "qorUI.h"
#include "trafficMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The procedure name as the error log shows it: "LoadTickets" gives "frmTA.LoadTickets()".
QString source(const char* procedure)
{
    return QStringLiteral("frmTA.") + QLatin1String(procedure) + QStringLiteral("()");
}

// File-dialog filter shared by opening a ticket file and saving the log.
const QString kTextFiles = QStringLiteral("Text Files (*.txt)");

} // namespace

frmTA::frmTA(QWidget* parent)
    : TalvenForm(parent), ui(std::make_unique<Ui::frmTA>()), m_boxes(new qorFields::FieldBoxes(this))
{
    // Both frames start hidden. Copy stays disabled until a destination location is typed, and the
    // textChanged connection below keeps it in step with that text.
    ui->setupUi(this);
    ui->fraTA11->hide();
    ui->fraTA2->hide();
    ui->cmdTACopy->setEnabled(false);
    // The destination box is put under the form's field-box handling.
    m_boxes->Add(ui->txtTADest);

    connect(ui->cmdTAImport, &QPushButton::clicked, this, &frmTA::cmdTAImport_Click);
    connect(ui->cmdTAImpOth, &QPushButton::clicked, this, &frmTA::cmdTAImpOth_Click);
    connect(ui->cmdTASup, &QPushButton::clicked, this, &frmTA::cmdTASup_Click);
    connect(ui->cmdTALoca, &QPushButton::clicked, this, &frmTA::cmdTALoca_Click);
    connect(ui->cmdTAGenRep, &QPushButton::clicked, this, &frmTA::cmdTAGenRep_Click);
    connect(ui->cmdTAOK, &QPushButton::clicked, this, &frmTA::cmdTAOK_Click);
    connect(ui->cmdTACancel, &QPushButton::clicked, this, &frmTA::cmdTACancel_Click);
    connect(ui->cmdTACopy, &QPushButton::clicked, this, &frmTA::cmdTACopy_Click);
    connect(ui->cmdTADel, &QPushButton::clicked, this, &frmTA::cmdTADel_Click);
    connect(ui->cmdTACanc2, &QPushButton::clicked, this, &frmTA::cmdTACanc2_Click);
    // Close on the log frame only hides and empties the log.
    connect(ui->cmdTAClose, &QPushButton::clicked, this, &frmTA::HideLog);
    connect(ui->cmdTASave, &QPushButton::clicked, this, &frmTA::cmdTASave_Click);
    connect(ui->txtTADest, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui->cmdTACopy->setEnabled(!text.isEmpty()); });
}

frmTA::~frmTA() = default;

void frmTA::Form_Activate()
{
    CenterForm();
    qorModule::SetHelp(ui->wbTA, QString());
}

// --- Import ------------------------------------------------------------------------

bool frmTA::LoadTickets(const QString& path)
{
    using qorTraffic::ImportResult;
    // The error frame speaks of the last import only.
    HideLog();
    // Set before the import, so that even a refused file decides where its log is saved.
    m_ticketPath = path;
    // ImportTickets reads and stores the whole file; only its outcome is handled here.
    const ImportResult r = qorTraffic::ImportTickets(path, qorSession::gSessionID);
    switch (r.outcome) {
    case ImportResult::Imported:
        return true;
    case ImportResult::Cancelled:
        // The user asked for it: nothing to report.
        return false;
    case ImportResult::Empty:
        ui->txtTALog->setPlainText(qorTrans::GetMessage(trafficMsg::kTicketFileEmpty));
        ui->fraTA2->show();
        return false;
    case ImportResult::BadLine:
    case ImportResult::RowRefused: {
        // Both reading faults share one log entry: the line number, the line as read and the
        // statement. Only a refused row carries a statement, so for a bad line the entry ends with
        // an empty line.
        qorErrors::LogError(5, r.reason, source("LoadTickets"));
        const QString entry = QString::number(r.lineNumber) + QLatin1Char(' ') + r.line + QLatin1Char('\n') +
                              r.statement + QLatin1Char('\n');
        // Appended to whatever the log holds; HideLog at the top has emptied it, so it holds this
        // one entry.
        ui->txtTALog->setPlainText(ui->txtTALog->toPlainText() + entry);
        ui->fraTA2->show();
        // A refused row was read well: the database's reason, not 1035.
        if (r.outcome == ImportResult::RowRefused)
            qorTrans::ShowMessage(trafficMsg::kTicketRowRefused,
                                  {QDir::toNativeSeparators(path), QString::number(r.lineNumber), r.refusal});
        else
            qorTrans::ShowMessage(trafficMsg::kTicketLineBad,
                                  {QDir::toNativeSeparators(path), QString::number(r.lineNumber)});
        return false;
    }
    case ImportResult::FileError:
        // The file could not be opened or read: its path and the system's reason are logged and
        // shown.
        qorErrors::LogError(75, QDir::toNativeSeparators(path) + QStringLiteral(": ") + r.reason,
                            source("LoadTickets"));
        qorTrans::ShowMessage(trafficMsg::kFileUnusable, {QDir::toNativeSeparators(path), r.reason},
                              qorUI::Icon::Critical);
        return false;
    case ImportResult::DatabaseError:
        // The database could not write (disk full, read-only, locked): its
        // reason, and no line of the file, which is not at fault.
        qorErrors::LogError(-1, QDir::toNativeSeparators(path) + QStringLiteral(": ") + r.reason,
                            source("LoadTickets"));
        qorTrans::ShowMessage(trafficMsg::kTicketsNotStored, {QDir::toNativeSeparators(path), r.reason},
                              qorUI::Icon::Critical);
        return false;
    }
    return false;
}

void frmTA::cmdTAImport_Click()
{
    // The chooser is given the settings key of the last ticket folder.
    const QString path =
        qorUI::ChooseFileToOpen(QStringLiteral("Open"), kTextFiles, QLatin1String(qorSettings::kLastFolderTickets));
    // A cancelled dialog gives an empty path; a path that no longer exists is dropped without a
    // message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The new pairs are given their services next.
    if (LoadTickets(path))
        qorUI::ShowForm(QStringLiteral("frmNumInf"));
}

void frmTA::HideLog()
{
    ui->fraTA2->hide();
    ui->txtTALog->clear();
}

void frmTA::cmdTASave_Click()
{
    // The log goes next to the ticket file it speaks of; before any import,
    // into the user's documents.
    QString folder = m_ticketPath.isEmpty() ? QString() : QFileInfo(m_ticketPath).absolutePath();
    // Example: after importing /data/jan.txt the proposal is /data/Log.txt; with no import and no
    // documents folder, it is Log.txt in the home folder.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = qorUI::UI().GetSaveFileName(QStringLiteral("Save Log"),
                                                     QDir(folder).filePath(QStringLiteral("Log.txt")), kTextFiles);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any older log intact.
    QSaveFile file(path);
    // A final line end is appended, and the text is written as UTF-8.
    const QByteArray text = (ui->txtTALog->toPlainText() + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qorErrors::LogError(75, file.errorString(), source("cmdTASave_Click"));
        qorTrans::ShowMessage(trafficMsg::kFileUnusable, {QDir::toNativeSeparators(path), file.errorString()},
                              qorUI::Icon::Critical);
    }
}

// --- Datasets ----------------------------------------------------------------------

void frmTA::showDatasetFrame(bool copying)
{
    // Delete mode shows only the delete button; copy mode shows Copy with the destination box and
    // its label.
    ui->cmdTADel->setVisible(!copying);
    ui->cmdTACopy->setVisible(copying);
    ui->txtTADest->setVisible(copying);
    ui->lblTALoc->setVisible(copying);
    ui->cboTAFrom->clear();
    ui->cboTAFrom->addItems(qorTraffic::DatasetList(qorSession::gSessionID));
    // The first dataset is preselected. With none, index -1 leaves the text empty, which
    // DatasetNumber rejects.
    ui->cboTAFrom->setCurrentIndex(ui->cboTAFrom->count() > 0 ? 0 : -1);
    // Copy's enabled state follows any destination text left over from before.
    ui->cmdTACopy->setEnabled(!ui->txtTADest->text().isEmpty());
    ui->fraTA11->show();
}

void frmTA::closeDatasetFrame()
{
    ui->cmdTACopy->setEnabled(false);
    ui->fraTA11->hide();
}

void frmTA::cmdTASup_Click()
{
    showDatasetFrame(false);
}

void frmTA::cmdTAImpOth_Click()
{
    showDatasetFrame(true);
}

void frmTA::cmdTACopy_Click()
{
    // The number is read from the front of the "id - location" entry.
    const auto number = qorTraffic::DatasetNumber(ui->cboTAFrom->currentText());
    if (!number) {
        qorTrans::ShowMessage(trafficMsg::kNoDatasetChosen);
        return;
    }
    // An empty result from CopyDataset stops here, and the frame stays open with its choices.
    if (!qorTraffic::CopyDataset(qorSession::gSessionID, *number, ui->txtTADest->text(), source("cmdTACopy_Click")))
        return;
    // The destination is cleared so that the next opening of the frame starts with Copy disabled.
    ui->txtTADest->clear();
    closeDatasetFrame();
    // The copy's pairs start unassigned.
    qorUI::ShowForm(QStringLiteral("frmNumInf"));
}

void frmTA::cmdTADel_Click()
{
    const auto number = qorTraffic::DatasetNumber(ui->cboTAFrom->currentText());
    if (!number) {
        qorTrans::ShowMessage(trafficMsg::kNoDatasetChosen);
        return;
    }
    // On failure the frame stays open with the same choice.
    if (!qorTraffic::DeleteDataset(qorSession::gSessionID, *number, source("cmdTADel_Click")))
        return;
    closeDatasetFrame();
}

void frmTA::cmdTACanc2_Click()
{
    ui->txtTADest->clear();
    closeDatasetFrame();
}

// --- The form's own buttons -----------------------------------------------------------

void frmTA::cmdTALoca_Click()
{
    qorUI::ShowForm(QStringLiteral("frmNumInf"));
}

void frmTA::cmdTAGenRep_Click()
{
    qorUI::ShowForm(QStringLiteral("TicketReport"));
}

bool frmTA::CountTraffic()
{
    using qorTraffic::CountResult;
    const CountResult r = qorTraffic::CountTraffic(qorSession::gSessionID);
    switch (r.outcome) {
    case CountResult::Counted:
        return true;
    case CountResult::BadDuration:
        qorErrors::LogError(11, r.reason, source("CountTraffic"));
        qorTrans::ShowMessage(trafficMsg::kDatasetWithoutDays, {qorErrors::MessageText(r.dataset, u"", u"")});
        return false;
    case CountResult::DatabaseError:
        // Logged where it failed.
        return false;
    }
    return false;
}

void frmTA::cmdTAOK_Click()
{
    HideLog();
    ui->fraTA11->hide();
    // A failed count leaves the dialog open, so the analyst can mend the datasets and try again.
    if (!CountTraffic())
        return;
    // The form closes once the counted traffic has been normalised; after
    // Cancel there the analyst may count again.
    if (qorUI::ShowForm(QStringLiteral("frmTAN"), QStringLiteral("1")) == 1) {
        // Mode "1" is the ticket method. After normalisation the main window redraws method 1's
        // traffic and the dialog closes as accepted.
        qorUI::MainWindow().PopulateTraffic(1);
        QDialog::accept();
    }
}

void frmTA::cmdTACancel_Click()
{
    reject();
}

void frmTA::reject()
{
    // Every way of closing leaves both frames hidden for the next opening.
    HideLog();
    ui->fraTA11->hide();
    QDialog::reject();
}
