#pragma once
// The window of one report, registered under its launcher's name
// ("TrafficReport", ...). Shown modally, it launches the report (the names
// of the current language, the report table prepared anew) and, when the
// launch allows it, builds the layout with the texts and figures of this
// launch and previews it: Qt's toolbar (pages, zoom, orientation, page
// set-up, Print) and "Save as PDF...". When the launch refuses, it returns at
// once and shows nothing. It deletes itself on closing, so that the next
// showing makes a new one.

#include "ReportRenderer.h"

#include <QPrintPreviewDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QPrinter;

class ReportWindow : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit ReportWindow(const QString& launcher, QWidget* parent = nullptr);

    int exec() override;
    void setVisible(bool visible) override;

    // Launches the report and builds it; false when it may not be shown.
    // Runs once per window, at its first showing.
    bool Open();

    // The report shown (nullptr before Open() succeeded).
    const qorReport::Report* CurrentReport() const { return m_report ? &*m_report : nullptr; }
    // The pages of the last drawing.
    int PageCount() const { return m_pages; }

    // Why a print did not start, as the message that says so and its
    // values: for a print to `outputFile`, that file and why it cannot be
    // written (1235); else the printer named and what is known of the cause
    // (1176), or why none was named (1236). `printers` are the printers the
    // machine has.
    struct Refusal {
        long message = 0;
        QStringList values;
    };
    static Refusal WhyPrintDidNotStart(const QString& outputFile, const QString& printerName,
                                       const QStringList& printers);

public slots:
    // Writes the report as the user's PDF file, with the preview's page
    // set-up; message 1175 when it cannot be written.
    void cmdRepSavePdf_Click();

private:
    void paintPages(QPrinter* printer);

    QString m_launcher;
    std::optional<qorReport::Report> m_report;
    bool m_opened = false;
    int m_pages = 0;
    QAction* m_savePdf = nullptr;
};
