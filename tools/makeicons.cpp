// Writes the program's icon into an icon theme folder, one PNG a size, painted by the same code
// that paints the window's icon:
//   <folder>/<size>x<size>/apps/tavelmira.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "widgets/icons.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicons <icon theme folder>\n");
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int size : AppIconSizes()) {
        const QString folder = theme.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = folder + QStringLiteral("/tavelmira.png");
        if (!QDir().mkpath(folder) || !AppIconPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(file));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
