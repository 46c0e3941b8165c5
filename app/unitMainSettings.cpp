// The options written by the reset, and the photo frame's placement kept in the feature file.

#include "unitMain.h"

namespace
{
const QString kPhoto = QStringLiteral("Photo");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
} // namespace

bool TfrmMain::ReadBool(Options::TOption option) const
{
    return m_options && m_options->Bool(option);
}

void TfrmMain::WriteDefaultOptions()
{
    m_options->WriteDefaults(m_installation);
}

void TfrmMain::WriteDefaultFeature()
{
    iniFeature->WriteInteger(kPhoto, kTop, 200);
    iniFeature->WriteInteger(kPhoto, kLeft, 200);
    iniFeature->WriteInteger(kPhoto, kWidth, 800);
    iniFeature->WriteInteger(kPhoto, kHeight, 600);
}

void TfrmMain::LoadPhotoFeature(const QString &fileName)
{
    // A settings object of its own, released when this returns (also on an error).
    const TIniFile feature(fileName);
    const int left = feature.ReadInteger(kPhoto, kLeft, 0);
    pnlPhoto->move(left, pnlPhoto->y());
    const int top = feature.ReadInteger(kPhoto, kTop, 0);
    pnlPhoto->move(pnlPhoto->x(), top);
    // A widget cannot be narrower than nothing: a negative size in the file shows as empty (and
    // is saved as the usable default at close).
    const int width = feature.ReadInteger(kPhoto, kWidth, 800);
    pnlPhoto->resize(std::max(0, width), pnlPhoto->height());
    const int height = feature.ReadInteger(kPhoto, kHeight, 600);
    pnlPhoto->resize(pnlPhoto->width(), std::max(0, height));
    m_designedFrame = pnlPhoto->geometry();
}

void TfrmMain::SavePhotoFeature()
{
    if (pnlPhoto->width() < 10)
        pnlPhoto->resize(800, pnlPhoto->height());
    if (pnlPhoto->height() < 10)
        pnlPhoto->resize(pnlPhoto->width(), 600);
    iniFeature->WriteInteger(kPhoto, kTop, pnlPhoto->y());
    iniFeature->WriteInteger(kPhoto, kLeft, pnlPhoto->x());
    iniFeature->WriteInteger(kPhoto, kWidth, pnlPhoto->width());
    iniFeature->WriteInteger(kPhoto, kHeight, pnlPhoto->height());
}
