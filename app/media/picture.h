#pragma once

#include <QImage>
#include <QString>

// Loads a picture file, its format chosen by the file name's extension (content sniffing as a
// fallback). Throws EInvalidGraphic with a readable text when the file is missing or unreadable.
QImage LoadPictureFile(const QString &fileName);
