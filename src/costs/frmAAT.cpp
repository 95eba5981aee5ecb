/*
 * Builds one figure of the analytical accountancy form from four asset groups and sends it back.
 * Form_Activate lays the tool out by DetailType (ShowFields), then fills it from the AADETAILED
 * row of session, Element and DetailType (PopulateData). OK replaces that row (SaveData) and
 * writes the sums into frmAA's boxes, found through the form registry (ComputeValues). It then
 * clears frmAA's Reload so frmAA's next activation does not reload those boxes from the database.
 * Each step first checks Element and DetailType with validFigure, and the group arrays use indices
 * 1 to 4 with slot 0 left null.
 */
#include "frmAAT.h"
#include "ui_frmAAT.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "costFormSupport.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "qorUI.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace qorModel;

namespace {

// Column lefts of the two layouts (pixels).
struct Layout {
    // Left edge of the four value boxes; each label ends 4 pixels short of it.
    int value;
    // The first row's label starts further left than the labels of rows 2 to 4.
    int firstLabel;
    int otherLabels;
};
// The value column sits at 112 when rate and period are shown and at 173 when they are hidden, so
// a first label gets 112 - 8 - 4 = 100 pixels for an amortisation and 173 - 61 - 4 = 108 for a
// maintenance detail.
constexpr Layout kAmortisationLayout{112, 8, 24};
constexpr Layout kMaintenanceLayout{173, 61, 77};

// Fail is called with 91 when the registry has no frmAA; otherwise the form is returned as found.
QWidget* accountancyForm()
{
    QWidget* aa = qorForms::Form(QStringLiteral("frmAA"));
    if (!aa)
        Fail(91, QStringLiteral("Object variable not set: no form frmAA"));
    return aa;
}

// Element `element` of the control array `name` on frmAA, as T; a null result calls Fail with 340
// and names the array and index.
template <class T>
T* accountancyBox(QWidget* aa, const char* name, int element)
{
    T* box = qorForms::ControlAs<T>(aa, QString::fromLatin1(name), element);
    if (!box)
        Fail(340, QStringLiteral("Control array element does not exist: %1(%2)").arg(QLatin1String(name)).arg(element));
    return box;
}

// A row label wraps between words; a word longer than the room left of the
// value boxes (a long name, a translation) gets a smaller font instead of
// being cut.
void fitLabel(QLabel* label)
{
    // Starts from the parent's font, not the label's own, so a label shrunk for an earlier element
    // can grow back for the next one.
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    const QStringList words = label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont& f) {
        const QFontMetrics fm(f);
        int w = 0;
        for (const QString& word : words)
            w = std::max(w, fm.horizontalAdvance(word));
        return w;
    };
    // Half a point per step while the widest word is wider than the label: a 9-point font that
    // fits at 7.5 points takes three steps. At 6 points the loop stops, whether or not the word
    // fits.
    while (widest(font) > label->width() && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

} // namespace

frmAAT::frmAAT(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmAAT), m_boxes(this)
{
    ui->setupUi(this);
    // Slot 0 of each array stays null so that index i is asset group i.
    m_value = {nullptr, ui->txtAATValue_1, ui->txtAATValue_2, ui->txtAATValue_3, ui->txtAATValue_4};
    m_gr = {nullptr, ui->jexAATGR_1, ui->jexAATGR_2, ui->jexAATGR_3, ui->jexAATGR_4};
    m_period = {nullptr, ui->txtAATPeriod_1, ui->txtAATPeriod_2, ui->txtAATPeriod_3, ui->txtAATPeriod_4};
    m_label = {nullptr, ui->lblAATAmoTE, ui->lblAATAmoEE, ui->lblAATAmoB, ui->lblAATAmoOI};
    m_perc = {nullptr, ui->labelPerc_0, ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3};
    // Registered as control arrays so code holding only the form can reach a box by name and
    // index; labelPerc gets an extra 0, matching its _0 to _3 names.
    qorForms::MakeArray(QStringLiteral("txtAATValue"), {m_value.begin() + 1, m_value.end()});
    qorForms::MakeArray(QStringLiteral("jexAATGR"), {m_gr.begin() + 1, m_gr.end()});
    qorForms::MakeArray(QStringLiteral("txtAATPeriod"), {m_period.begin() + 1, m_period.end()});
    qorForms::MakeArray(QStringLiteral("labelPerc"), {m_perc.begin() + 1, m_perc.end()}, 0);

    // Value and period boxes get the number check; the jexTxtDbl rate boxes are not added. Values
    // are also refused when negative.
    const auto check = qorFields::CheckNumberBox;
    for (int i = 1; i <= 4; ++i) {
        m_boxes.Add(m_value.at(i), check);
        m_boxes.Add(m_period.at(i), check);
        qorFields::RefuseNegative(m_value.at(i), qorMsg::kNegativeAmortisation);
    }
    connect(ui->cmdAATOK, &QPushButton::clicked, this, &frmAAT::cmdAATOK_Click);
    connect(ui->cmdAATCancel, &QPushButton::clicked, this, &frmAAT::cmdAATCancel_Click);
}

frmAAT::~frmAAT()
{
    delete ui;
}

bool frmAAT::validFigure(const QString& source) const
{
    // Element 6 passes too: frmAA has an amortisation box for it, though no rate or period box.
    const bool valid = m_element >= 1 && m_element <= 6 && (m_detailType == 1 || m_detailType == 2);
    if (!valid)
        qorErrors::LogError(5,
                            QStringLiteral("Invalid procedure call or argument: Element %1, DetailType %2")
                                .arg(m_element)
                                .arg(m_detailType),
                            source);
    return valid;
}

void frmAAT::Form_Activate()
{
    CenterForm();
    ShowFields();
    PopulateData();
}

void frmAAT::ShowFields()
{
    // An invalid figure gets an empty caption and keeps whatever layout the boxes had.
    if (!validFigure(QStringLiteral("frmAAT.ShowFields()"))) {
        qorTrans::ShowCaption(ui->fraAAT, QString(), false);
        return;
    }
    // The frame says what is detailed, for which element: marked when
    // either text is not yet translated.
    const long lang = qorModule::gLangID;
    const qorTrans::Term what = qorTrans::LookUpTerm(
        gConn, lang, Amortisation() ? QStringLiteral("lblAAAmo") : QStringLiteral("lblAARunMai"), 0);
    const qorTrans::Term element =
        qorTrans::LookUpTerm(gConn, lang, QStringLiteral("grdCostDistrib%1_0").arg(m_element), 0);
    qorTrans::ShowCaption(ui->fraAAT, what.text + QStringLiteral(" - ") + element.text,
                          what.untranslated || element.untranslated);

    const Layout& at = Amortisation() ? kAmortisationLayout : kMaintenanceLayout;
    const int e = m_element;
    for (int i = 1; i <= 4; ++i) {
        m_value.at(i)->move(at.value, m_value.at(i)->y());
        QLabel* label = m_label.at(i);
        const int left = i == 1 ? at.firstLabel : at.otherLabels;
        // The label ends 4 pixels before the value box: for an amortisation, rows 2 to 4 get 112 -
        // 24 - 4 = 84 pixels, then fitLabel shrinks the font if a word is wider.
        label->setGeometry(left, label->y(), at.value - left - 4, label->height());
        fitLabel(label);
        m_gr.at(i)->setVisible(Amortisation());
        m_period.at(i)->setVisible(Amortisation());
        m_perc.at(i)->setVisible(Amortisation());
        // Kept for the context help of the boxes.
        m_value.at(i)->setProperty("HelpContextID", (Amortisation() ? 6000 : 6060) + 10 * e);
        if (Amortisation()) {
            m_gr.at(i)->setProperty("HelpContextID", 6160 + 10 * e);
            m_period.at(i)->setProperty("HelpContextID", 6110 + 10 * e);
        }
    }
    ui->lblAATGR->setVisible(Amortisation());
    ui->lblAATAmoTime->setVisible(Amortisation());
}

void frmAAT::PopulateData()
{
    const bool valid = validFigure(QStringLiteral("frmAAT.PopulateData()"));
    if (!valid) {
        // Nothing to show for a figure that does not exist.
        for (int i = 1; i <= 4; ++i) {
            m_value.at(i)->clear();
            m_gr.at(i)->clear();
            m_period.at(i)->clear();
        }
        return;
    }
    Guarded(QStringLiteral("frmAAT.PopulateData()"), [&] {
        const auto row = SelectRow(
            QStringLiteral("SELECT AD_TEQ,AD_TEQCAGR,AD_TEQPER,AD_EEQ,AD_EEQCAGR,AD_EEQPER,AD_BUIL,AD_BUILCAGR,"
                           "AD_BUILPER,AD_OI,AD_OICAGR,AD_OIPER FROM AADETAILED "
                           "WHERE AD_SESID = ? AND AD_CELID = ? AND AD_TYPE = ?"),
            {qorSession::gSessionID, m_element, m_detailType});
        // A missing row or a NULL column reads as 0.
        const auto field = [&](int k) { return row && !row->at(k).isNull() ? row->at(k).toDouble() : 0.0; };
        for (int i = 1; i <= 4; ++i) {
            // Columns come in threes per group (value, rate, period): group 3 reads columns 6, 7
            // and 8, the AD_BUIL ones.
            const int k = 3 * (i - 1);
            m_value.at(i)->setText(modUtility::FormatNumber(field(k), 0));
            m_gr.at(i)->setRawValue(field(k + 1));
            m_period.at(i)->setText(modUtility::FormatNumber(field(k + 2), 0));
        }
        return true;
    });
}

bool frmAAT::SaveData()
{
    return Guarded(QStringLiteral("frmAAT.SaveData()"), [&] {
        if (!validFigure(QStringLiteral("frmAAT.SaveData()")))
            return false;
        const int session = qorSession::gSessionID;
        // Fifteen binds in the insert's column order: the three key values, then value, rate and
        // period of each group.
        QVariantList values{session, m_element, m_detailType};
        for (int i = 1; i <= 4; ++i) {
            values << boxNumbers::Stored(m_value.at(i), 0);
            // A maintenance detail has no rate nor period.
            if (Amortisation())
                values << boxNumbers::DbNumber(m_gr.at(i)) << boxNumbers::Stored(m_period.at(i), 0);
            else
                values << 0 << 0;
        }
        // Delete and insert run inside one Transaction that is committed only after both
        // statements ran.
        Transaction tx;
        Exec(QStringLiteral("DELETE FROM AADETAILED WHERE AD_SESID = ? AND AD_CELID = ? AND AD_TYPE = ?"),
             {session, m_element, m_detailType});
        Exec(QStringLiteral("INSERT INTO AADETAILED(AD_SESID,AD_CELID,AD_TYPE,AD_TEQ,AD_TEQCAGR,AD_TEQPER,AD_EEQ,"
                            "AD_EEQCAGR,AD_EEQPER,AD_BUIL,AD_BUILCAGR,AD_BUILPER,AD_OI,AD_OICAGR,AD_OIPER) "
                            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             values);
        tx.Commit();
        return true;
    });
}

void frmAAT::ComputeValues()
{
    Guarded(QStringLiteral("frmAAT.ComputeValues()"), [&] {
        if (!validFigure(QStringLiteral("frmAAT.ComputeValues()")))
            return false;
        // Hidden boxes are read too.
        double v = 0, g = 0, w = 0;
        for (int i = 1; i <= 4; ++i) {
            const double value = boxNumbers::Number(m_value.at(i));
            v = Finite(v + value);
            g = Finite(g + value * m_gr.at(i)->RawValue());
            w = Finite(w + value * boxNumbers::Number(m_period.at(i)));
        }
        const int e = m_element;
        QWidget* aa = accountancyForm();
        if (!Amortisation()) {
            accountancyBox<QLineEdit>(aa, "txtAAMaint", e)->setText(modUtility::FormatNumber(v, 0));
            return true;
        }
        // Writing the total raises the accountancy form's asset check, as
        // typing it would: a 0 for the international switch or the national
        // transmission is questioned there, against the session's traffic.
        const bool shown = aa->isVisible();
        accountancyBox<QLineEdit>(aa, "txtAAAmm", e)->setText(modUtility::FormatNumber(v, 0));
        // The analyst chose to go back to the traffic: nothing more is written.
        if (shown && !aa->isVisible())
            return true;
        // frmAA has rate and period boxes for elements 1 to 5 only. Both are value-weighted means:
        // values 100 and 300 with periods 10 and 20 give w = 7000 and a period of 7000 / 400 =
        // 17.50. A zero total writes 0 instead of dividing.
        if (e < 6) {
            accountancyBox<jexTxtDbl>(aa, "jexAAGR", e)->setRawValue(v == 0 ? 0.0 : Div(g, v));
            accountancyBox<QLineEdit>(aa, "txtAAPeriod", e)
                ->setText(modUtility::FormatNumber(v == 0 ? 0.0 : Div(w, v), 2));
        }
        return true;
    });
}

void frmAAT::cmdAATOK_Click()
{
    // Nothing is stored nor written back while a box holds no number.
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    // A failed save still writes the totals back.
    SaveData();
    ComputeValues();
    // Cleared so frmAA's next activation keeps the totals just written instead of reloading its
    // boxes from the database.
    qorForms::SetProperty(qorForms::Form(QStringLiteral("frmAA")), "Reload", false);
    hide();
}

void frmAAT::cmdAATCancel_Click()
{
    // Reload is cleared only when qorForms::Existing returns frmAA.
    if (QWidget* aa = qorForms::Existing(QStringLiteral("frmAA")))
        qorForms::SetProperty(aa, "Reload", false);
    hide();
}

void frmAAT::reject()
{
    // Escape and closing therefore also clear frmAA's Reload.
    cmdAATCancel_Click();
}
