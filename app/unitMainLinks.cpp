// Version text, About box and the toolbar's web links.

#include "unitMain.h"

#include "about/unitAbout.h"
#include "buildinfo.h"
#include "core/versiontext.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/files.h"

// An executable without the record (or one that cannot be read) gives an empty text: the status
// bar then shows no number and the update page is asked with an empty version, rather than with a
// number the file never carried.
QString TfrmMain::GetVersionText(const QString &fileName) const
{
    return VersionTextOf(fileName);
}

// The hand-over's result is not looked at: when no handler takes the address, the desktop is the
// one to say so.
void TfrmMain::tbEmailClick()
{
    Services().desktop->OpenAddress(QStringLiteral("mailto:" TAVEL_MAKER_EMAIL));
}

void TfrmMain::tbHomePageClick()
{
    Services().desktop->OpenAddress(QStringLiteral(TAVEL_MAKER_SITE));
}

// Plain concatenation: the version text is digits and a full stop and needs no encoding.
void TfrmMain::tbUpdateClick()
{
    Services().desktop->OpenAddress(QStringLiteral(TAVEL_MAKER_SITE)
        + QStringLiteral("/update.php?name=tavelmira&version=") + Trim(G_strVersion)
        + QStringLiteral("&edition=Free"));
}

void TfrmMain::tbHelpClick()
{
    // Made at its first showing, it dies with this window; the unit variable goes with it.
    if (!frmAbout) {
        frmAbout = new TfrmAbout(this,
            { G_strSoftName, G_strVersion, G_strEmail, G_strHomePage, G_strCopyRight },
            Services().desktop);
        connect(frmAbout, &QObject::destroyed, [] { frmAbout = nullptr; });
    }
    Services().dialogs->ShowModal(frmAbout);
}
