#pragma once

// What the collector stand-in holds after a route was measured, for a test
// that stores it from the collector's window.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstring>

// A data image of one page of the collector: one velocity RMS of 12.5 mm/s
// measured 2026-03-04 05:06:07 at the route point of the given id.
inline QByteArray K8100DataImage(uint32_t pointId)
{
    QByteArray image(512, '\0');
    auto* page = reinterpret_cast<unsigned char*>(image.data());
    std::memcpy(page + 24, "VODARIDI", 8);
    page[6] = 2;
    std::array<unsigned char, 32> r{};
    r[0] = 0xFF;
    r[3] = 0x01;
    r[4] = 0x80;
    r[5] = 0x7D;
    r[12] = 7, r[13] = 6, r[14] = 5, r[16] = 4, r[17] = 3, r[18] = 26;
    r[19] = 0xA5;
    const QByteArray hex = QByteArray::number(pointId, 16).rightJustified(8, '0');
    std::memcpy(r.data() + 20, hex.constData(), 8);
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += r[size_t(i)];
    r[31] = static_cast<unsigned char>(sum);
    page[7] = 0x80;
    std::memcpy(page + 32, r.data(), 32);
    return image;
}
