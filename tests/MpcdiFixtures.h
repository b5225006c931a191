// Small MPCDI archives built in the tests: literal mpcdi.xml text, PFM
// bytes written here sample by sample, alpha maps drawn here pixel by pixel,
// and members packed with libzip.
#pragma once

#include <QBuffer>
#include <QImage>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/ZipArchive.h"

namespace zevir::testing {

inline std::vector<std::uint8_t> Text(const std::string& s)
{
    return {s.begin(), s.end()};
}

// A PFM of w x h samples; uv(i, j) gives sample (i, j) with j counted from
// the top. Written bottom row first, little-endian, as the format stores it.
inline std::vector<std::uint8_t>
PfmBytes(int w, int h, const std::function<std::pair<float, float>(int, int)>& uv,
         const std::string& scale = "-1.0")
{
    std::vector<std::uint8_t> out =
        Text("PF\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + scale + "\n");
    auto put = [&](float f) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    };
    for (int j = h - 1; j >= 0; --j) {
        for (int i = 0; i < w; ++i) {
            const auto [u, v] = uv(i, j);
            put(u);
            put(v);
            put(0.0f);
        }
    }
    return out;
}

// The identity warp of a w x h output on the tool's 16-pixel layout.
inline std::vector<std::uint8_t> IdentityPfm(int w, int h)
{
    const int cols = (w - 1) / 16 + 2, rows = (h - 1) / 16 + 2;
    return PfmBytes(cols, rows, [&](int i, int j) {
        return std::pair<float, float>(16.0f * i / w, 16.0f * j / h);
    });
}

// The picture moved `shift` output pixels to the left on a w x h output in
// the tool's 16-pixel layout: output x shows picture x + shift.
inline std::vector<std::uint8_t> ShiftedPfm(int w, int h, int shift)
{
    const int cols = (w - 1) / 16 + 2, rows = (h - 1) / 16 + 2;
    return PfmBytes(cols, rows, [=](int i, int j) {
        return std::pair<float, float>((16.0f * i + static_cast<float>(shift)) / w, 16.0f * j / h);
    });
}

// A 16-bit grey alpha map of w x h, full light but for a ramp over the last
// `ramp` columns (pixel k from the right edge has (k + 0.5) / ramp), as PNG.
inline std::vector<std::uint8_t> RightRampPng(int w, int h, int ramp)
{
    QImage map(w, h, QImage::Format_Grayscale16);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint16*>(map.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int k = w - 1 - x;
            line[x] = k >= ramp ? 65535 : static_cast<quint16>((k + 0.5) / ramp * 65535.0 + 0.5);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    map.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// mpcdi.xml with one region per id, each w x h with warp file "<id>.pfm".
inline std::string MpcdiXml(const std::vector<std::string>& ids, int w, int h, bool withWarp = true,
                            const std::string& extra = "")
{
    const std::string size =
        " xResolution=\"" + std::to_string(w) + "\" yResolution=\"" + std::to_string(h) + "\"";
    std::string xml = "<?xml version=\"1.0\"?>\n<MPCDI profile=\"2d\" geometry=\"1\" "
                      "version=\"2.0\">\n<display><buffer id=\"b\"" +
                      size + ">\n";
    for (const std::string& id : ids)
        xml += "<region id=\"" + id + "\" x=\"0\" y=\"0\" xSize=\"1\" ySize=\"1\"" + size + "/>\n";
    xml += "</buffer></display>\n<files>\n";
    for (const std::string& id : ids) {
        xml += "<fileset region=\"" + id + "\">";
        if (withWarp)
            xml += "<geometryWarpFile><path>" + id + ".pfm</path></geometryWarpFile>";
        xml += extra + "</fileset>\n";
    }
    return xml + "</files>\n</MPCDI>\n";
}

inline std::vector<std::uint8_t> Zip(const std::vector<ZipMember>& members)
{
    std::string error;
    auto bytes = WriteZip(members, error);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

} // namespace zevir::testing
