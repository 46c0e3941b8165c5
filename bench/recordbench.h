#pragma once

#include <QList>
#include <QString>

// A party's record of each size in sizes: how long a window takes to open on it (the record read,
// the pool and the winners page built) and how long the tick that ends a draw takes (the winner
// written, the pool and the page refreshed). Returns a Markdown table.
QString RunRecordBench(const QList<int> &sizes);
