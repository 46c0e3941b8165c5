#include "platform/desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

// Qt hands the address to the desktop's handler for its scheme (the shell on Windows, xdg-open or
// the desktop portal elsewhere) as one argument; no command line is ever built from it.
class TSystemDesktop : public IDesktop
{
public:
    bool OpenAddress(const QString &address) override
    {
        return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
    }
};

} // namespace

IDesktop &SystemDesktop()
{
    static TSystemDesktop desktop;
    return desktop;
}
