#include "core/namesxlsx.h"

#include <QCoreApplication>

// The build without minizip (the Windows build, whose libxlsxwriter carries a copy of its own): a
// workbook is named in the report, and the operator saves it as CSV instead.
namespace NamesXlsx
{

bool Supported()
{
    return false;
}

QString ReadRows(const QByteArray &, const std::function<void(const TNamesRow &)> &)
{
    return QCoreApplication::translate("NamesList", "此版本不能读取 %1，请另存为 %2")
        .arg(NamesList::kXlsxFileName, NamesList::kFileName);
}

} // namespace NamesXlsx
