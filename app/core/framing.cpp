#include "core/framing.h"

namespace Framing {

QRect NextFrameRect(const QRect &frame, const QSize &stage, bool centre,
                    const std::optional<QSize> &natural)
{
    QRect next = frame;
    if (centre)
        next.moveTo((stage.width() - frame.width()) / 2, (stage.height() - frame.height()) / 2);
    if (natural)
        next.setSize(*natural);
    return next;
}

TDecodeRequest RequestFor(const QString &fileName, const QSize &natural, const QRect &frame,
                          const QSize &stage)
{
    TDecodeRequest request;
    request.fileName = fileName;
    if (natural.isEmpty() || frame.size().isEmpty())
        return request;
    request.drawSize = natural.scaled(frame.size(), Qt::KeepAspectRatio);
    const QRect onStage = QRect(QPoint(0, 0), stage).intersected(frame).translated(-frame.topLeft());
    request.visible = QRect(QPoint(0, 0), request.drawSize).intersected(onStage);
    return request;
}

} // namespace Framing
