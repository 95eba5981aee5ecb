#pragma once
// frmTA: the ticket analysis of traffic method 1. It imports call-ticket
// files as datasets of the session (with a log of the first bad line), copies
// a dataset under another location or removes one, opens the location
// information to give location pairs their services and, on OK, counts the
// tickets into yearly minutes per service and has them normalised.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmTA;
}
namespace qorFields {
class FieldBoxes;
}

class frmTA : public TalvenForm {
    Q_OBJECT
public:
    explicit frmTA(QWidget* parent = nullptr);
    ~frmTA() override;

    void Form_Activate() override;

    // Imports the file as a new dataset of the session. False when the file
    // was empty, unreadable, held a bad line or the user cancelled; nothing of
    // it is stored then.
    bool LoadTickets(const QString& path);
    // Hides the log frame and empties the log.
    void HideLog();
    // Counts the tickets into the session's method-1 traffic. False (the old
    // rows kept) when the count failed.
    bool CountTraffic();

    void cmdTAImport_Click();
    void cmdTASave_Click();
    void cmdTASup_Click();
    void cmdTAImpOth_Click();
    void cmdTACopy_Click();
    void cmdTADel_Click();
    void cmdTACanc2_Click();
    void cmdTALoca_Click();
    void cmdTAGenRep_Click();
    void cmdTAOK_Click();
    void cmdTACancel_Click();

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    void showDatasetFrame(bool copying);
    void closeDatasetFrame();

    std::unique_ptr<Ui::frmTA> ui;
    qorFields::FieldBoxes* m_boxes;
    // The ticket file last imported (refused or not): where its log is saved.
    QString m_ticketPath;
};
