// The setting file on arbitrary bytes: Load Setting of a tool whose box has
// reported some channels, the record codec it is built on, and the mesh
// export of the command-line tool. Nothing may read or write out of bounds,
// and a whole record must decode to what encodes back to the same bytes.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "model/ChannelDefaults.h"
#include "tool/Tool.h"
#include "persistence/MeshExport.h"
#include "persistence/SettingFile.h"
#include "sim/SimulatorBackend.h"

using namespace zevir;

namespace {

// Created once per process: the tool (never connected) and the file's place.
Tool* tool = nullptr;
QTemporaryDir* directory = nullptr;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QCoreApplication(qtArgc, qtArgv);
    directory = new QTemporaryDir;
    Check(directory->isValid());
    tool = new Tool(std::make_unique<SimulatorBackend>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);

    // The record codec: a whole record reads back to its own bytes.
    for (int ch = 0; ch < ChannelCount; ++ch) {
        ChannelRecord record;
        const std::size_t present = ReadChannelRecord(file, ch, record);
        Check(present <= SettingRecordSize);
        if (present == SettingRecordSize) {
            const auto bytes = EncodeChannelRecord(record);
            Check(std::equal(bytes.begin(), bytes.end(),
                             file.begin() + static_cast<std::ptrdiff_t>(SettingHeaderSize +
                                                                        SettingRecordSize * ch)));
        }
        if (!ValidateChannelRecord(record)) {
            const MeshExportResult mesh = ComputeMeshForChannel(file, ch);
            Check(!mesh.ok() || mesh.bytes.size() == MeshExportSize);
        }
    }

    // Load Setting from the file. The header is never examined, so its first
    // byte also says which channels the box has reported.
    ToolState& state = tool->state();
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(state, ch);
    state.ActiveChannelMask = size > 0 ? data[0] & 0x0F : 0x0F;
    state.CurrentChannel = size > 1 ? data[1] & 0x03 : 0;
    const QString path = directory->filePath(QStringLiteral("setting.pxw"));
    {
        QFile out(path);
        Check(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const int before = state.CurrentChannel;
    tool->settings().LoadSetting(path);
    Check(state.CurrentChannel == before);
    return 0;
}
