#pragma once
// frmExp: the export and import of sessions. The upper frame lists every
// session but the base one and writes the chosen one to a session exchange
// file; the lower frame shows the header of a chosen file, lets the user adopt
// the file's exchange rate and name the new session, and imports it. The
// dialog is hidden after an export or an import attempt and starts afresh at
// each showing.

#include "TalvenForm.h"
#include "qorExportFormat.h"

#include <optional>

namespace Ui {
class frmExp;
}

class frmExp : public TalvenForm {
    Q_OBJECT
public:
    explicit frmExp(QWidget* parent = nullptr);
    ~frmExp() override;

    void Form_Activate() override;

    void cmdExpExp_Click();
    void cmdExpFile_Click();
    void cmdExpFX_Click();
    void cmdExpImp_Click();
    void cmdExpOK_Click();

    // Fills the import boxes from the header of `fileName`; false (message
    // 1100 with the reason, Validate stays disabled) when it cannot be read.
    bool ReadSession(const QString& fileName);
    // Empties the import boxes; Change and Validate disabled.
    void ClearFields();
    // Lists every session but session 1, newest first.
    void FillSessions();

    // The session id of a list entry.
    static constexpr int kSessionIdRole = Qt::UserRole;

private:
    Ui::frmExp* ui;
    // The header of the file read last.
    std::optional<qorExport::FileHeader> m_header;
    bool m_countryKnown = false;
};
