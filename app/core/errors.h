#pragma once

#include <QString>

#include <stdexcept>

// The program's error: raised by an operation that cannot complete, caught by the window's one
// guard (TfrmMain::Guarded), which shows its text in the error box. One kind per source of
// failure: the settings files, the file system, a picture.
class EAppError : public std::runtime_error
{
public:
    explicit EAppError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// A settings file could not be written ("Unable to write to %s").
class EIniFileException : public EAppError
{
public:
    using EAppError::EAppError;
};

// A folder or file could not be read (listing a missing folder, for instance).
class EInOutError : public EAppError
{
public:
    using EAppError::EAppError;
};

// A picture file could not be loaded.
class EInvalidGraphic : public EAppError
{
public:
    using EAppError::EAppError;
};
