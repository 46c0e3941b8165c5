#include "core/framing.h"

namespace Framing
{

QSize NaturalFrameSize(const QSize &natural, const QSize &stage)
{
    if (stage.isEmpty() || (natural.width() <= stage.width() && natural.height() <= stage.height()))
        return natural;
    // Fitted twice: the second fit is the size the picture takes inside the first, so the frame
    // and its picture agree to the pixel.
    return natural.scaled(natural.scaled(stage, Qt::KeepAspectRatio), Qt::KeepAspectRatio);
}

QRect NextFrameRect(
    const QRect &frame, const QSize &stage, bool centre, const std::optional<QSize> &natural)
{
    QRect next = frame;
    if (natural)
        next.setSize(NaturalFrameSize(*natural, stage));
    // Centred for the size it has now: the photo on show, the winner above all, stands in the
    // middle, not where the photo before it would have.
    if (centre)
        next.moveTo((stage.width() - next.width()) / 2, (stage.height() - next.height()) / 2);
    return next;
}

QPoint PictureOffset(const QSize &box, const QSize &drawn)
{
    return QPoint((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2);
}

TDecodeRequest RequestFor(
    const QString &fileName, const QSize &natural, const QRect &frame, const QSize &stage)
{
    TDecodeRequest request;
    request.fileName = fileName;
    if (natural.isEmpty() || frame.size().isEmpty())
        return request;
    request.drawSize = natural.scaled(frame.size(), Qt::KeepAspectRatio);
    const QPoint picture = frame.topLeft() + PictureOffset(frame.size(), request.drawSize);
    const QRect onStage = QRect(QPoint(0, 0), stage).translated(-picture);
    request.visible = QRect(QPoint(0, 0), request.drawSize).intersected(onStage);
    return request;
}

} // namespace Framing
