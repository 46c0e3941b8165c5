// The names list from any bytes taken for names.xlsx; a seed is a workbook. Beyond not crashing
// or hanging: the rows handed over are bounded in number, columns and text, numbered from 1; a
// workbook that cannot be used is one line and no rows; a usable one follows the names list's own
// promises (every photo kept has a name, holds no folder and finds its row again).

#include "core/nameslist.h"
#include "core/namesxlsx.h"
#include "fuzzcheck.h"

#include <QString>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A buffer of exactly the input's bytes, so that reading past them is caught.
    const std::vector<char> bytes(data, data + size);
    const QByteArray content = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));

    int rows = 0;
    const QString problem = NamesXlsx::ReadRows(content, [&rows](const TNamesRow &row) {
        ++rows;
        FUZZ_CHECK(row.line >= 1);
        FUZZ_CHECK(row.fault == TNamesRow::Fault::None);
        FUZZ_CHECK(!row.cells.isEmpty() && row.cells.size() <= NamesList::kMaxCells);
        for (const QString &cell : row.cells)
            FUZZ_CHECK(cell.size() <= NamesXlsx::kMaxCellLength);
    });
    FUZZ_CHECK(rows <= NamesXlsx::kMaxRows);
    FUZZ_CHECK(problem.isEmpty() || problem.startsWith(NamesList::kXlsxFileName));

    const TNamesList list = NamesList::ParseXlsx(content);
    FUZZ_CHECK(list.present);
    FUZZ_CHECK(list.encoding.isEmpty());
    if (!problem.isEmpty()) {
        FUZZ_CHECK(list.problems == QStringList { problem });
        FUZZ_CHECK(list.byPhoto.isEmpty());
    }
    // A hundred problems listed, and one line counting the rest.
    FUZZ_CHECK(list.problems.size() <= 101);
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty());
        FUZZ_CHECK(!it.key().contains(u'/') && !it.key().contains(u'\\'));
        FUZZ_CHECK(!it->name.isEmpty());
        for (const QString &group : it->groups)
            FUZZ_CHECK(!group.isEmpty() && group == group.trimmed());
        FUZZ_CHECK(list.Find(it.key()) == it.value());
    }
    return 0;
}
