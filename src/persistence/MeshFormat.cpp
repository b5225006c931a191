#include "persistence/MeshFormat.h"

#include <bit>
#include <charconv>

namespace zevir {

namespace {

// Table entries are sixteenths of a pixel.
constexpr double SubPixels = 16.0;

void AppendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc())
        out.append(buffer, end);
}

void AppendFloat(std::vector<std::uint8_t>& out, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
}

} // namespace

std::string MeshCsv(const MeshExportResult& mesh)
{
    std::string out = "column,row,x,y\n";
    for (int row = 0; row <= mesh.lastRow; ++row) {
        for (int col = 0; col <= mesh.lastCol; ++col) {
            out += std::to_string(col) + ',' + std::to_string(row) + ',';
            AppendNumber(out, DecodeMeshWord(mesh.meshX.at(col, row)) / SubPixels);
            out += ',';
            AppendNumber(out, DecodeMeshWord(mesh.meshY.at(col, row)) / SubPixels);
            out += '\n';
        }
    }
    return out;
}

std::vector<std::uint8_t> MeshPfm(const MeshExportResult& mesh)
{
    const int width = mesh.lastCol + 1;
    const int height = mesh.lastRow + 1;
    const std::string header =
        "PF\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n-1.0\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(out.size() + static_cast<std::size_t>(width) * height * 12);
    const double w = mesh.outputWidth > 0 ? mesh.outputWidth : 1;
    const double h = mesh.outputHeight > 0 ? mesh.outputHeight : 1;
    for (int row = mesh.lastRow; row >= 0; --row) {
        for (int col = 0; col <= mesh.lastCol; ++col) {
            AppendFloat(out, static_cast<float>(DecodeMeshWord(mesh.meshX.at(col, row)) / SubPixels / w));
            AppendFloat(out, static_cast<float>(DecodeMeshWord(mesh.meshY.at(col, row)) / SubPixels / h));
            AppendFloat(out, 0.0f);
        }
    }
    return out;
}

} // namespace zevir
