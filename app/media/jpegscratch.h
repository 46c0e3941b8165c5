#pragma once

// Internal to app/media: scratch memory of the decoder and the resampler, one per thread.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>

// Scratch buffers up to this size stay with their thread for the next picture; first touching
// fresh memory costs far more than the decoding on these machines.
constexpr size_t kKeptScratchBytes = size_t(64) << 20;

class TScratch
{
public:
    // Uninitialised memory of at least `bytes`, or null when there is not enough memory.
    uchar *Get(size_t bytes)
    {
        if (bytes > m_size) {
            m_data.reset(); // the old buffer goes first, so the two are never held at once
            m_data.reset(new (std::nothrow) uchar[bytes]);
            m_size = m_data ? bytes : 0;
        }
        return m_data.get();
    }
    // Gives a buffer back once it is larger than what a thread keeps.
    void Trim()
    {
        if (m_size > kKeptScratchBytes) {
            m_data.reset();
            m_size = 0;
        }
    }

private:
    std::unique_ptr<uchar[]> m_data;
    size_t m_size = 0;
};
