#pragma once

#include <QString>

#include <optional>

#include "platform/versionrecord.h"

// The version as the status bar and the update link show it: "%d.%d%d" of major, minor and
// release (2.0.0.0 reads "2.00").
QString FormatVersionText(const TFileVersion &version);

// The version text of the executable fileName; empty when it carries no record (or cannot be
// read), so that nothing shows a number the file never carried.
QString VersionTextOf(const QString &fileName);
