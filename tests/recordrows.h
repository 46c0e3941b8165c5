#pragma once

#include <QDateTime>
#include <QTimeZone>

#include "core/winnersrecord.h"

// Row n of the crash test: recordwriter appends these, tst_recordcrash expects them. The number
// leads the name; the rest varies with it (lengths, quotes, commas, a guarded formula, a count of
// several digits), so that a row cut anywhere cannot pass for a whole one.
inline TWinnerRow NumberedRow(qint64 n)
{
    TWinnerRow row;
    const QDateTime start(QDate(2026, 12, 17), QTime(19, 0), QTimeZone(8 * 3600));
    row.time = WinnersCsv::TimeText(start.addSecs(n));
    row.prize = n % 4 == 0 ? QString() : QStringLiteral("%1 等奖").arg(n % 4);
    row.name = QString::number(n) + u'-' + QString(int(n % 7) * 6, QChar(0x5F20));
    row.department = QStringLiteral("研发部, \"平台\"组");
    row.photo = (n % 2 == 0 ? u'=' : u'-') + QString::number(n) + QStringLiteral(".jpg");
    row.folder = QStringLiteral("/srv/年会照片");
    row.status = n % 5 == 0 ? kAbsent : kWon;
    row.poolSize = int(100 + n % 100000);
    return row;
}
