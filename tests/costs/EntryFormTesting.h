#pragma once
// The cost-entry form tests show a registered form modelessly with
// properties, then type into its boxes (FieldTyping.h).

#include "FieldTyping.h"
#include "TalvenForm.h"

#include <QCoreApplication>
#include <QString>
#include <QVariantMap>

namespace entryTesting {

// Shows the registry's instance of `name` (modelessly, so that the test goes
// on) and returns it as T.
template <class T>
T* show(const QString& name, const QVariantMap& properties = {}, const QString& mode = QString())
{
    if (qorForms::Show(name, mode, false, properties) < 0)
        return nullptr;
    QCoreApplication::processEvents();
    return qobject_cast<T*>(qorForms::Form(name));
}

} // namespace entryTesting
