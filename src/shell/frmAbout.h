#pragma once
// frmAbout: the about box, with the program's title and version and a button
// that shows what the system says about itself.

#include "TalvenForm.h"

#include <memory>

#include <functional>

namespace Ui {
class frmAbout;
}

class frmAbout : public TalvenForm {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    void Form_Activate() override;

    // Shows the system information, or the note that there is none.
    void StartSysInfo();

    // "Version X.Y.SP2" of this build.
    static QString VersionText();

    // What the system says about itself, as lines of text; empty when
    // nothing can be learned. Tests replace it; nullptr restores the system's.
    using SystemInfoSource = std::function<QString()>;
    static void SetSystemInfoSource(const SystemInfoSource& source);
    static QString SystemInformation();

private:
    std::unique_ptr<Ui::frmAbout> ui;
};
