#pragma once

#include <QString>

// Hands an address (mailto:, http:) to the desktop's default handler.
class IDesktop
{
public:
    virtual ~IDesktop() = default;
    // true when a handler took it; nothing is reported otherwise.
    virtual bool OpenAddress(const QString &address) = 0;
};

IDesktop &SystemDesktop();
