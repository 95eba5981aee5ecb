#pragma once
// The program's version as every window shows it, built in one place from
// the build's numbers: "1.0" or, with the service pack, "1.0.SP2".

#include <QString>

namespace qorVersion {

inline QString Text(bool withServicePack = true)
{
    const QString base = QStringLiteral("%1.%2").arg(TALVEN_VERSION_MAJOR).arg(TALVEN_VERSION_MINOR);
    return withServicePack ? base + QStringLiteral(".SP%1").arg(TALVEN_SERVICE_PACK) : base;
}

} // namespace qorVersion
