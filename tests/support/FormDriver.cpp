#include "FormDriver.h"

#include "TalvenForm.h"
#include "qorModule_forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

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

void DriveModalForm(RecordingUI& ui, const QString& name, const ModalScript& script)
{
    ui.formHandlers[name] = [name, script](const QString& mode, const QVariantMap& properties) -> int {
        if (!qorForms::IsRegistered(name)) {
            QTest::qFail(qPrintable(QStringLiteral("form not registered: ") + name), __FILE__, __LINE__);
            return -1;
        }
        QTimer::singleShot(0, [script] { script(QApplication::activeModalWidget()); });
        return qorForms::Show(name, mode, true, properties);
    };
}

void RegisterOffered()
{
    qorModule::RegisterOfferedForms();
}
