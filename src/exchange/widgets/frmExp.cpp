#include "frmExp.h"
#include "ui_frmExp.h"

#include "exchangeMessages.h"
#include "qorExport.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorMainWindowPort.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSqlQuery>
#include <QStyledItemDelegate>

namespace {

const QString kFilter = QStringLiteral("Qor Files (*.qor)");

QString source(const char* procedure)
{
    return QStringLiteral("frmExp.") + QLatin1String(procedure);
}

// Shows an entry's Tab as one blank, so that the time stands in the column
// of the header's "Last Modified" (the name field is 36 characters wide).
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return QStyledItemDelegate::displayText(value, locale).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
};

} // namespace

frmExp::frmExp(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmExp)
{
    ui->setupUi(this);
    // Entries are a 36-character name field and a time: a fixed font keeps
    // them under the header's columns. The system's fixed font is asked for
    // as monospaced too, so that the font matching falls on a family whose
    // glyphs are all of one width even where the system's choice is not one
    // (or not flagged as one).
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    ui->lstExpSessionList->setFont(fixed);
    ui->lstExpSessionList->setItemDelegate(new EntryDelegate(ui->lstExpSessionList));
    ui->lblExpHeader->setFont(fixed);
    // The header reads light on dark, as a column header of the list.
    ui->lblExpHeader->setAutoFillBackground(true);
    QPalette pal = ui->lblExpHeader->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, QColor(0x3c, 0x4a, 0x5c));
    ui->lblExpHeader->setPalette(pal);
    ui->lblExpHeader->setContentsMargins(4, 2, 4, 2);

    connect(ui->cmdExpExp, &QPushButton::clicked, this, &frmExp::cmdExpExp_Click);
    connect(ui->cmdExpFile, &QPushButton::clicked, this, &frmExp::cmdExpFile_Click);
    connect(ui->cmdExpFX, &QPushButton::clicked, this, &frmExp::cmdExpFX_Click);
    connect(ui->cmdExpImp, &QPushButton::clicked, this, &frmExp::cmdExpImp_Click);
    connect(ui->cmdExpOK, &QPushButton::clicked, this, &frmExp::cmdExpOK_Click);
}

frmExp::~frmExp()
{
    delete ui;
}

void frmExp::Form_Activate()
{
    CenterForm();
    ui->cmdExpImp->setEnabled(false);
    ui->cmdExpFX->setEnabled(false);
    ui->cmdExpExp->setEnabled(true);
    ui->cmdExpFile->setEnabled(true);
    ui->txtExpFXFile->setEnabled(false);
    ui->txtExpFXDB->setEnabled(false);
    ClearFields();
    FillSessions();
}

void frmExp::ClearFields()
{
    ui->cmdExpFX->setEnabled(false);
    ui->cmdExpImp->setEnabled(false);
    for (QLineEdit* box : {ui->txtExpFXFile, ui->txtExpFXDB, ui->txtExpFile, ui->txtExpSess, ui->txtExpCountry,
                           ui->txtExpOper, ui->txtExpYear})
        box->clear();
    m_header.reset();
    m_countryKnown = false;
}

void frmExp::FillSessions()
{
    // RGB(255, 255, 239): the header's text colour.
    QPalette pal = ui->lblExpHeader->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, QColor(255, 255, 239));
    ui->lblExpHeader->setPalette(pal);

    QListWidget* list = ui->lstExpSessionList;
    list->clear();
    qorSession::SessionConnScope conn;
    // The sessions the user may see, as the Open list shows them; Export
    // only when there is one.
    ui->cmdExpExp->setEnabled(false);
    QSqlQuery rs;
    if (!gSessionConn.GetDataset(
            rs,
            QStringLiteral("SELECT SE_NAME, SE_TIMESTAMP, SE_ID from T_SESSION WHERE SE_ID <> 1 AND ") +
                qorSession::VisibleSessionSql() + QStringLiteral(" ORDER BY SE_TIMESTAMP DESC, SE_ID DESC"),
            {qlonglong(qorSession::gUserID)})) {
        qorErrors::LogError(gSessionConn.LastError(), source("FillSessions()"));
        return;
    }
    while (rs.next()) {
        auto* item = new QListWidgetItem(qorSession::SessionListText(
            rs.value(0).toString(), qorSession::SessionTimeText(rs.value(1).toString())));
        item->setData(kSessionIdRole, rs.value(2).toInt());
        list->addItem(item);
    }
    if (list->count() > 0) {
        list->setCurrentRow(0);
        ui->cmdExpExp->setEnabled(true);
    }
}

void frmExp::cmdExpExp_Click()
{
    QListWidgetItem* item = ui->lstExpSessionList->currentItem();
    if (!item)
        return;
    // The dialog adds ".qor" to a name typed without an extension and asks
    // before it replaces the file that will be written.
    QString fileName =
        qorUI::ChooseFileToSave(QStringLiteral("Export"), kFilter, QLatin1String(qorSettings::kLastFolderSessions));
    if (fileName.isEmpty())
        return;
    // A dialog that added no extension: the file would not be offered for
    // import without it, and the dialog asked about another name.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += fileName.endsWith(QLatin1Char('.')) ? QStringLiteral("qor") : QStringLiteral(".qor");
        if (QFileInfo::exists(fileName) &&
            !qorTrans::AskMessage(exchangeMsg::kReplaceFile, false, {QDir::toNativeSeparators(fileName)}))
            return;
    }
    ui->cmdExpFile->setEnabled(false);
    const int session = item->data(kSessionIdRole).toInt();
    if (qorExport::ExportSession(fileName, session)) {
        const QString written = QDir::toNativeSeparators(fileName);
        // The file does not carry that choice: whoever imports it must make it again.
        if (qorExport::CountsInterurbanInDeficit(session))
            qorTrans::ShowMessage(exchangeMsg::kExportDoneWithoutDeficit,
                                  {written, qorTrans::GetTermValue(gTransConn, qorModule::gLangID,
                                                                   QStringLiteral("lblCTIntUrbInDeficit"), 0)});
        else
            qorTrans::ShowMessage(exchangeMsg::kExportDone, {written});
    }
    hide();
}

void frmExp::cmdExpFile_Click()
{
    const QString fileName =
        qorUI::ChooseFileToOpen(QStringLiteral("Import"), kFilter, QLatin1String(qorSettings::kLastFolderSessions));
    if (fileName.isEmpty())
        return;
    // Each file choice needs a fresh showing of the dialog.
    ui->cmdExpExp->setEnabled(false);
    ui->cmdExpFile->setEnabled(false);
    if (!QFileInfo(fileName).isFile())
        return;
    if (!ReadSession(fileName))
        return;
    ui->cmdExpImp->setEnabled(true);
    ui->txtExpFXFile->setEnabled(true);
    ui->txtExpFXDB->setEnabled(true);
}

bool frmExp::ReadSession(const QString& fileName)
{
    ui->txtExpFile->setText(fileName);
    m_header.reset();
    m_countryKnown = false;
    ui->cmdExpFX->setEnabled(false);

    QString unread;
    QList<QByteArray> lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        unread = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
    else
        qorExport::ReadHeaderLines(file, lines, unread);
    // A header value refused is quoted short in the message, longer in the log.
    qorErrors::Reason reason = unread;
    qorExport::FileHeader h;
    if (!reason.isEmpty() || !qorExport::ParseHeader(lines, h, reason)) {
        qorErrors::LogError(5, reason.log, source("ReadSession()"));
        qorTrans::ShowMessage(exchangeMsg::kImportFailed, {reason.message}, qorUI::Icon::Warning);
        return false;
    }

    ui->txtExpSess->setText(h.sessionName);
    const QString country = qorSession::GetCountryName(long(h.countryId));
    m_countryKnown = !country.isEmpty();
    ui->txtExpCountry->setText(m_countryKnown ? country : h.countryName);
    ui->txtExpOper->setText(h.operatorName);
    ui->txtExpYear->setText(QString::number(h.year));
    QString fileRate = h.fxRateText;
    fileRate.replace(QLatin1Char('.'), qorModule::gDecimalSep);
    ui->txtExpFXFile->setText(fileRate);
    const double stored = qorSession::GetFXRate(long(h.countryId), h.year);
    ui->txtExpFXDB->setText(modUtility::FormatNumber(stored, 8));
    // The file's rate can be adopted only for a country of this database,
    // and only a positive one.
    const bool differs = modUtility::RoundHalfEven(h.fxRate, 8) != modUtility::RoundHalfEven(stored, 8);
    ui->cmdExpFX->setEnabled(m_countryKnown && h.fxRate > 0 && differs);
    m_header = h;
    return true;
}

void frmExp::cmdExpFX_Click()
{
    if (!m_header || !m_countryKnown)
        return;
    if (!qorTrans::AskMessage(exchangeMsg::kRateQuestion, false))
        return;
    if (!qorSession::UpdateFXRateInDB(1, m_header->fxRate, long(m_header->countryId), m_header->year))
        return;
    qorUI::MainWindow().FillSessInfo();
    ui->txtExpFXDB->setText(ui->txtExpFXFile->text());
    ui->cmdExpFX->setEnabled(false);
}

void frmExp::cmdExpImp_Click()
{
    const QString name = qorSession::SessionNameOf(ui->txtExpSess->text());
    if (name != ui->txtExpSess->text())
        ui->txtExpSess->setText(name);
    if (!qorSession::checkSessionName(name))
        return;
    qorExport::ImportFile(ui->txtExpFile->text(), name);
    hide();
}

void frmExp::cmdExpOK_Click()
{
    hide();
}
