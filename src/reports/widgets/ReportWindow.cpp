#include "ReportWindow.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorReport.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "qorUI.h"
#include "reportsMessages.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QPaintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

ReportWindow::ReportWindow(const QString& launcher, QWidget* parent) : QPrintPreviewDialog(parent), m_launcher(launcher)
{
    setObjectName(launcher);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window sets its title and its button's text at every launch.
    setProperty(qorTrans::kOwnTranslationProperty, true);
    // Room for a whole portrait page, within the screen, frame included.
    QSize size(900, 960);
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 0.9);
    resize(size);
    if (QToolBar* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        m_savePdf = bar->addAction(QStringLiteral("Save as PDF..."));
    } else {
        m_savePdf = new QAction(QStringLiteral("Save as PDF..."), this);
        addAction(m_savePdf);
    }
    m_savePdf->setObjectName(QStringLiteral("cmdRepSavePdf"));
    connect(m_savePdf, &QAction::triggered, this, &ReportWindow::cmdRepSavePdf_Click);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportWindow::paintPages);
}

bool ReportWindow::Open()
{
    if (m_opened)
        return m_report.has_value();
    m_opened = true;
    if (!qorReport::Launch(m_launcher))
        return false;
    m_report = qorReport::BuildReport(qorReport::LayoutFor(m_launcher));
    setWindowTitle(m_report->layout.caption);
    m_savePdf->setText(qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("repSavePdf"), 0));
    printer()->setPageLayout(m_report->pageLayout);
    return true;
}

int ReportWindow::exec()
{
    if (!Open()) {
        deleteLater();
        return QDialog::Rejected;
    }
    return QPrintPreviewDialog::exec();
}

void ReportWindow::setVisible(bool visible)
{
    if (visible && !Open()) {
        deleteLater();
        return;
    }
    QPrintPreviewDialog::setVisible(visible);
}

void ReportWindow::paintPages(QPrinter* printer)
{
    if (!m_report)
        return;
    QPainter painter;
    if (!painter.begin(printer)) {
        // The printer (or the file it prints to) refused the job: nothing was
        // printed, and the user must know it and why.
        const Refusal why = WhyPrintDidNotStart(printer->outputFileName(), printer->printerName(),
                                                QPrinterInfo::availablePrinterNames());
        qorTrans::ShowMessage(why.message, why.values, qorUI::Icon::Critical);
        return;
    }
    // The preview records the pages as pictures; a print goes to a printer.
    const bool preview = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    const qorReport::DrawResult result = qorReport::DrawReport(*m_report, painter, *printer, &m_pages);
    if (result == qorReport::DrawResult::Cancelled) {
        // A cancelled print is aborted, a cancelled preview closes: nothing
        // of the drawing is printed or kept. (A printer that cannot abort,
        // as Qt's PDF and CUPS printers, prints the pages drawn before the
        // cancel.)
        if (!preview)
            printer->abort();
        painter.end();
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    painter.end();
}

ReportWindow::Refusal ReportWindow::WhyPrintDidNotStart(const QString& outputFile, const QString& printerName,
                                                        const QStringList& printers)
{
    if (!outputFile.isEmpty()) {
        QString why = modUtility::WhyNotWritable(outputFile);
        if (why.isEmpty())
            why = QStringLiteral("it could not be opened for writing");
        return {reportsMsg::kPrintToFileNotStarted, {QDir::toNativeSeparators(outputFile), why}};
    }
    if (printerName.isEmpty())
        return {reportsMsg::kNoPrinter,
                {printers.isEmpty() ? QStringLiteral("no printer is set up on this computer")
                                    : QStringLiteral("no printer was chosen")}};
    if (!printers.contains(printerName))
        return {reportsMsg::kPrintNotStarted, {printerName, QStringLiteral("no printer of this name is set up on this "
                                                                           "computer")}};
    // The job is first written to a file of the temporary folder.
    const QString spool = modUtility::WhyNotWritable(QDir::tempPath() + QStringLiteral("/talven-print"));
    if (!spool.isEmpty())
        return {reportsMsg::kPrintNotStarted, {printerName, spool}};
    return {reportsMsg::kPrintNotStarted, {printerName, QStringLiteral("the printing system refused the job")}};
}

void ReportWindow::cmdRepSavePdf_Click()
{
    if (!m_report)
        return;
    QString title = m_savePdf->text();
    title.remove(QLatin1Char('&'));
    while (title.endsWith(QLatin1Char('.')))
        title.chop(1);
    const QString path = qorUI::UI().GetSaveFileName(title, m_report->layout.caption + QStringLiteral(".pdf"),
                                                     QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!qorReport::WritePdf(*m_report, path, printer()->pageLayout(), &error) && !error.isEmpty())
        qorTrans::ShowMessage(reportsMsg::kPdfNotSaved, {QDir::toNativeSeparators(path), error}, qorUI::Icon::Critical);
}
