#include "FormDriver.h"

#include "TalvenForm.h"
#include "qorModule_forms.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

void DriveForm(RecordingUI& ui, const QString& name, const FormScript& script)
{
    ui.formHandlers[name] = [name, script](const QString& mode, const QVariantMap& properties) -> int {
        if (qorForms::Show(name, mode, false, properties) < 0) {
            QTest::qFail(qPrintable(QStringLiteral("form not registered: ") + name), __FILE__, __LINE__);
            return -1;
        }
        QPointer<QWidget> form = qorForms::Form(name);
        QCoreApplication::processEvents();
        const int result = script ? script(form) : 0;
        QCoreApplication::processEvents();
        return result;
    };
}

void RegisterOffered()
{
    qorModule::RegisterOfferedForms();
}
