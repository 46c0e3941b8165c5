#pragma once

// What the system asks of a thread that plays sound, for as long as the object lives on it (on
// Windows the audio services are COM objects, so the thread joins COM's multithreaded apartment).
class TSoundThreadScope
{
public:
    TSoundThreadScope();
    ~TSoundThreadScope();
    TSoundThreadScope(const TSoundThreadScope &) = delete;
    TSoundThreadScope &operator=(const TSoundThreadScope &) = delete;

private:
    bool m_joined = false;
};
