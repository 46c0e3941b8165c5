// The options written by the reset, and the photo frame's placement kept in the feature file.

#include "unitMain.h"

namespace {
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
} // namespace

bool TfrmMain::ReadBool(const QString &key) const
{
    return IniFile && IniFile->ReadString(Keys::General, key, QString()) == QLatin1String("True");
}

void TfrmMain::WriteDefaultOptions()
{
    const std::pair<const char *, QString> defaults[] = {
        {"bolSlowResultPhoto", QStringLiteral("False")},
        {"strPhotosPath", G_strDefaultPhotosPath},
        {"strBackgroundPath", G_strDefaultBackground},
        {"strPhotoShowTimer", QStringLiteral("50")},
        {"bolPhotoCenter", QStringLiteral("True")},
        {"bolEndMusic", QStringLiteral("True")},
        {"bolBkMusic", QStringLiteral("True")},
        {"bolPhotoDefaultSize", QStringLiteral("True")},
        {"bolAutoSaveFeature", QStringLiteral("True")},
    };
    for (const auto &[key, value] : defaults)
        IniFile->WriteString(Keys::General, QLatin1String(key), value);
}

void TfrmMain::WriteDefaultFeature()
{
    iniFeature->WriteInteger(Keys::Photo, kTop, 200);
    iniFeature->WriteInteger(Keys::Photo, kLeft, 200);
    iniFeature->WriteInteger(Keys::Photo, kWidth, 800);
    iniFeature->WriteInteger(Keys::Photo, kHeight, 600);
}

void TfrmMain::LoadPhotoFeature(const QString &fileName)
{
    // A settings object of its own, released when this returns (also on an error).
    const TIniFile feature(fileName);
    const int left = feature.ReadInteger(Keys::Photo, kLeft, 0);
    pnlPhoto->move(left, pnlPhoto->y());
    const int top = feature.ReadInteger(Keys::Photo, kTop, 0);
    pnlPhoto->move(pnlPhoto->x(), top);
    // A widget cannot be narrower than nothing: a negative size in the file shows as empty (and
    // is saved as the usable default at close).
    const int width = feature.ReadInteger(Keys::Photo, kWidth, 800);
    pnlPhoto->resize(std::max(0, width), pnlPhoto->height());
    const int height = feature.ReadInteger(Keys::Photo, kHeight, 600);
    pnlPhoto->resize(pnlPhoto->width(), std::max(0, height));
}

void TfrmMain::SavePhotoFeature()
{
    if (pnlPhoto->width() < 10)
        pnlPhoto->resize(800, pnlPhoto->height());
    if (pnlPhoto->height() < 10)
        pnlPhoto->resize(pnlPhoto->width(), 600);
    iniFeature->WriteInteger(Keys::Photo, kTop, pnlPhoto->y());
    iniFeature->WriteInteger(Keys::Photo, kLeft, pnlPhoto->x());
    iniFeature->WriteInteger(Keys::Photo, kWidth, pnlPhoto->width());
    iniFeature->WriteInteger(Keys::Photo, kHeight, pnlPhoto->height());
}
