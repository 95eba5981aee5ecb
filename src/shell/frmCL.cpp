/*
 * Lets the user pick the interface language from the languages in use, and defines
 * qorModule::SwitchLanguage, which OK calls. Each activation refills the combo box and selects the
 * entry whose language id equals gLangID. OK switches only when the named language has texts, and
 * otherwise shows a message. Both buttons hide the form.
 */
#include "frmCL.h"
#include "ui_frmCL.h"

#include "cConn.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorMainWindowPort.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

namespace qorModule {

void SwitchLanguage(long langId)
{
    gLangID = int(langId);
    qorTrans::TranslateAll();
    qorUI::MainWindow().RefreshLanguage();
}

} // namespace qorModule

frmCL::frmCL(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmCL>())
{
    ui->setupUi(this);
    connect(ui->cmdCLOK, &QPushButton::clicked, this, &frmCL::cmdCLOK_Click);
    connect(ui->cmdCLCancel, &QPushButton::clicked, this, &frmCL::cmdCLCancel_Click);
    // A typed name is looked up as it stands, never added to the list.
    ui->cboCLLang->setInsertPolicy(QComboBox::NoInsert);
}

frmCL::~frmCL() = default;

void frmCL::Form_Activate()
{
    CenterForm();
    // Without the current language in the list, the text stays what it was.
    const QString before = ui->cboCLLang->currentText();
    modUtility::FillList(ui->cboCLLang, gConn, qorDB::sqlLangsInUse, QStringLiteral("name"));
    // The selection is cleared first, so that no entry stays selected when none has the current
    // id; the earlier text is then put back.
    ui->cboCLLang->setCurrentIndex(-1);
    for (int i = 0; i < ui->cboCLLang->count(); ++i) {
        if (qorTrans::GetLangID(ui->cboCLLang->itemText(i)) == qorModule::gLangID) {
            ui->cboCLLang->setCurrentIndex(i);
            return;
        }
    }
    ui->cboCLLang->setEditText(before);
}

void frmCL::cmdCLOK_Click()
{
    const QString name = ui->cboCLLang->currentText();
    if (qorTrans::TranslationExists(name))
        qorModule::SwitchLanguage(qorTrans::GetLangID(name));
    else
        qorTrans::ShowMessage(loginMsg::kLanguageWithoutTexts, {name}, qorUI::Icon::None);
    // The form hides after the message too, so a language without texts ends the dialog with
    // nothing changed.
    hide();
}

void frmCL::cmdCLCancel_Click()
{
    hide();
}
