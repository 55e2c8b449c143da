#pragma once

// Shared by the fuzz targets: a check that stops the run with the property
// that failed (libFuzzer then keeps the input that broke it), and a reader
// that cuts the fuzzer's bytes into the pieces a target needs.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "property does not hold: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (0)

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_rest(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }

    // One byte, 0 when none is left.
    uchar takeByte()
    {
        if (m_rest.isEmpty())
            return 0;
        const uchar byte = uchar(m_rest.front());
        m_rest = m_rest.sliced(1);
        return byte;
    }

    // The bytes up to the next `separator` (which is dropped), or all the
    // rest when there is none.
    QByteArray takeUntil(char separator)
    {
        const qsizetype at = m_rest.indexOf(separator);
        const QByteArrayView piece = at < 0 ? m_rest : m_rest.first(at);
        m_rest = at < 0 ? QByteArrayView() : m_rest.sliced(at + 1);
        return piece.toByteArray();
    }

    QByteArray takeRest()
    {
        const QByteArray rest = m_rest.toByteArray();
        m_rest = QByteArrayView();
        return rest;
    }

private:
    QByteArrayView m_rest;
};
