/*
 * The golden study's entries are kept as tables pairing each box with the value typed into it and
 * the column it is stored in. typeAccountancy and typeCostEvaluation walk those tables, and
 * per-element rows of kElements, into a shown form through typeInto. Index 1 of a kElements row
 * goes to the asset boxes, 2 to the periods, 0 to the amortisations and 3 to the required periods.
 * Figures typed from numbers go through typed, while the cost-evaluation texts are typed exactly
 * as listed.
 */
#pragma once
// The golden study's cost entry as the analyst types it: the general
// accountancy into frmGA (both repartitions known; costs and the share of
// other services first, then assets, periods, amortisations) and the cost
// evaluation into frmDISC (the 24 values, then the required periods).

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GoldenStudy.h"

#include "qorModule_forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QString>

namespace golden {

inline QString typed(double value)
{
    // Fixed C locale and no decimals: 4000000 becomes "4000000" whatever the system locale, and
    // any fraction is rounded off.
    return QLocale::c().toString(value, 'f', 0);
}

// Index -1 by default, handed to ControlAs unchanged.
inline QLineEdit* entryBox(const QWidget* form, const char* name, int index = -1)
{
    return qorForms::ControlAs<QLineEdit>(form, QString::fromLatin1(name), index);
}

// The general accountancy's costs as typed, with their COGEN columns.
struct TypedCost {
    const char* box;
    const char* column;
    double value;
};
inline const QList<TypedCost>& accountancyCosts()
{
    // Built once on first call; 7 costs, each typed from its value through typed.
    static const QList<TypedCost> costs{{"txtGAPur", "CG_STOCK", 4000000},       {"txtGATra", "CG_TRANS", 1000000},
                                        {"txtGAExtSer", "CG_EXTSERVR", 6000000}, {"txtGAPay", "CG_EXTSERVTT", 2000000},
                                        {"txtGATax", "CG_TAX", 1500000},         {"txtGAEmp", "CG_EMPL", 20000000},
                                        {"txtGAOthCos", "CG_OTH", 3000000}};
    return costs;
}
// Typed as "10" into jexGACPerOther.
inline constexpr double kPercentOtherServices = 10;

inline void typeAccountancy(QWidget* ga)
{
    // Both repartition boxes are checked before any figure is typed.
    ga->findChild<QCheckBox*>(QStringLiteral("chkGANFARep"))->setChecked(true);
    ga->findChild<QCheckBox*>(QStringLiteral("chkGADRep"))->setChecked(true);
    for (const TypedCost& c : accountancyCosts())
        typeInto(entryBox(ga, c.box), typed(c.value));
    typeInto(entryBox(ga, "jexGACPerOther"), typed(kPercentOtherServices));
    // Assets and amortisations go to all 6 elements, periods to elements 1 to 5 only.
    for (int e = 1; e <= 6; ++e)
        typeInto(entryBox(ga, "txtGANFA", e), typed(kElements[e - 1][1]));
    for (int e = 1; e <= 5; ++e)
        typeInto(entryBox(ga, "txtGADT", e), typed(kElements[e - 1][2]));
    for (int e = 1; e <= 6; ++e)
        typeInto(entryBox(ga, "txtGAD", e), typed(kElements[e - 1][0]));
}

// The 24 boxes of the cost evaluation in their order, with the study's values
// (the loan time and the beta are not part of the study) and their columns.
struct TypedValue {
    const char* box;
    QString text;
    const char* column;
    // The number the text should be stored as; "1.5" keeps its decimal here because the text is
    // not made by typed.
    double stored;
};
inline const QList<TypedValue>& costEvaluation()
{
    // 24 rows in typing order; a caller may pass an altered copy to typeCostEvaluation.
    static const QList<TypedValue> values{{"txtDINetFinDebt", "60000000", "CED_NFDEBT", 60000000},
                                          {"txtDILonMeaDeb", "20000000", "CED_LMTDEBT", 20000000},
                                          {"txtDIEquity", "100000000", "CED_EQUITY", 100000000},
                                          {"jexDICorTax", "30", "CED_CORPTAXRATE", 30},
                                          {"txtDICProCli", "300000", "CED_PROVCLIENT", 300000},
                                          {"txtDICProLoc", "200000", "CED_PROVLOCOP", 200000},
                                          {"txtDICProInt", "250000", "CED_PROVINTOP", 250000},
                                          {"txtDICCosLoc", "900000", "CED_COSTLOCOP", 900000},
                                          {"txtDICCosInt", "1100000", "CED_COSTINTOP", 1100000},
                                          {"txtDICIntSer", "400000", "CED_INTSERVREIC", 400000},
                                          {"txtDICIntFees", "350000", "CED_INTTRANSIT", 350000},
                                          {"txtDICIntAcCos", "150000", "CED_INTACCOUNT", 150000},
                                          {"txtDICProDes", "250000", "CED_PRODDES", 250000},
                                          {"txtDICComSho", "450000", "CED_COMSH", 450000},
                                          {"txtDICAdv", "800000", "CED_ADV", 800000},
                                          {"txtDICBilCos", "600000", "CED_BILLING", 600000},
                                          {"txtDICComInfSys", "150000", "CED_COMINFO", 150000},
                                          {"txtDICRaD", "1200000", "CED_RD", 1200000},
                                          {"txtDICOther", "700000", "CED_OTH", 700000},
                                          {"jexDIAvErRa", "3", "CED_AVEROSRATE", 3},
                                          {"txtDIAvLoTi", "8", "CED_AVLOANTIME", 8},
                                          {"jexDIAdReCa", "12", "CED_EXPRETURNADJ", 12},
                                          {"jexDIAdAvInRa", "6", "CED_AVINTRATEADJ", 6},
                                          {"mskBeta", "1.5", "CED_BETA", 1.5}};
    return values;
}

inline void typeCostEvaluation(QWidget* disc, const QList<TypedValue>& values = costEvaluation())
{
    for (const TypedValue& v : values)
        typeInto(entryBox(disc, v.box), v.text);
    // After the 24 values, the required periods of elements 1 to 5, from index 3 of their
    // kElements rows.
    for (int e = 1; e <= 5; ++e)
        typeInto(entryBox(disc, "txtDIDTR", e), typed(kElements[e - 1][3]));
}

} // namespace golden
