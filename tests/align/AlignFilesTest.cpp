// zevir2-cli align with the user's files: an input that is a device, a FIFO
// or a link to one; an output that is one of the inputs or not a regular
// file; a folder whose names lead elsewhere.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "AlignCliRun.h"
#include "persistence/ProjectFile.h"

namespace zevir {
namespace {

using test::Cli;
using test::CliRun;

class AlignFilesTest : public ::testing::Test {
  protected:
    // The 2x2 rig photographed once for all of these tests; none changes it.
    static void SetUpTestSuite()
    {
        shoot_ = std::make_unique<QTemporaryDir>();
        const QString dir = shoot_->filePath("shoot");
        const CliRun r = Cli({"align", "patterns", "--out", dir, "--input", "640x360"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        rig::VirtualRig rig(test::Rig2x2());
        test::Photograph(rig, dir);
        screen_ = test::ScreenArgument(rig);
    }
    static void TearDownTestSuite() { shoot_.reset(); }

    static QString Shoot() { return shoot_->filePath("shoot"); }

    // A copy of the shoot in this test's folder, for a test that names its files.
    QString CopyOfShoot()
    {
        const QString copy = Path("shoot");
        EXPECT_TRUE(QDir().mkpath(copy + "/captures"));
        const QDir from(Shoot());
        for (const QString& name : from.entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(from.filePath(name), copy + "/" + name));
        const QDir captures(Shoot() + "/captures");
        for (const QString& name : captures.entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(captures.filePath(name), copy + "/captures/" + name));
        return copy;
    }

    // A folder as align patterns writes it for CH 1 alone, nothing photographed.
    QString Patterns()
    {
        const QString shoot = Path("patterns");
        const CliRun r =
            Cli({"align", "patterns", "--out", shoot, "--input", "320x180", "--channels", "0"});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return shoot;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void ExpectOneLine(const CliRun& r, const char* what)
    {
        EXPECT_TRUE(r.err.startsWith("zevir2-cli: ")) << what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << what << ": " << r.out.toStdString();
    }

    static inline std::unique_ptr<QTemporaryDir> shoot_;
    static inline QStringList screen_;
    QTemporaryDir dir;
};

TEST_F(AlignFilesTest, AnInputThatIsNotARegularFileIsRefusedInOneLine)
{
    const QString shoot = Patterns();
    const QString manifest = shoot + "/manifest.json";
    const QString capture = shoot + "/captures/ch1-00-white.png";
    const QByteArray written = Read(manifest);
    ASSERT_FALSE(written.isEmpty());
    const auto fifo = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const auto zero = [](const QString& at) { return QFile::link("/dev/zero", at); };
    const struct {
        const char* what;
        QString path;
        std::function<bool(const QString&)> make;
        const char* named;
    } cases[] = {
        // Read until memory ran out, past every size limit.
        {"manifest leading to /dev/zero", manifest, zero, "manifest.json"},
        {"capture leading to /dev/zero", capture, zero, "captures/ch1-00-white.png"},
        // Waited for a writer that never came.
        {"manifest a FIFO", manifest, fifo, "manifest.json"},
        {"capture a FIFO", capture, fifo, "captures/ch1-00-white.png"},
    };
    for (const auto& c : cases) {
        QFile::remove(manifest);
        QFile::remove(capture);
        ASSERT_TRUE(c.make(c.path)) << c.what;
        if (c.path != manifest) {
            QFile out(manifest);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(written);
        }
        const CliRun r =
            Cli({"align", "solve", shoot, "--out", Path("aligned.zevir2")}, {}, {}, 60);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err.toStdString();
        ExpectOneLine(r, c.what);
        EXPECT_TRUE(r.err.contains(c.named)) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("not a regular file")) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("aligned.zevir2"))) << c.what;
    }
}

TEST_F(AlignFilesTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    const QString shoot = CopyOfShoot();
    // Another name for the manifest: the file is the same, the string is not.
    ASSERT_EQ(::link(QFile::encodeName(shoot + "/manifest.json").constData(),
                     QFile::encodeName(Path("other-name.json")).constData()),
              0);
    const struct {
        const char* what;
        QString out;
        QString input;
    } cases[] = {
        {"the manifest", shoot + "/manifest.json", shoot + "/manifest.json"},
        {"the manifest by another name", Path("other-name.json"), shoot + "/manifest.json"},
        {"a capture of CH 3", shoot + "/captures/ch3-04-x1.png", shoot + "/captures/ch3-04-x1.png"},
    };
    for (const auto& c : cases) {
        const QByteArray before = Read(c.input);
        ASSERT_FALSE(before.isEmpty()) << c.what;
        const CliRun r = Cli(QStringList{"align", "solve", shoot, "--out", c.out} + screen_);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("is the input file")) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(Read(c.input), before) << c.what;
    }
}

TEST_F(AlignFilesTest, AnOutputThatIsNotARegularFileIsWrittenInPlace)
{
    const QByteArray fifo = QFile::encodeName(Path("project.fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opened for reading first so that the program's open for writing does
    // not wait; read while it runs, for a project outgrows the pipe.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QByteArray got;
    const auto drain = [&] {
        char piece[65536];
        ssize_t n;
        while ((n = ::read(reader, piece, sizeof piece)) > 0)
            got.append(piece, n);
    };
    const CliRun r =
        Cli(QStringList{"align", "solve", Shoot(), "--out", Path("project.fifo")} + screen_, {},
            [&](QProcess& p) {
                while (!p.waitForFinished(50))
                    drain();
            });
    drain();
    ::close(reader);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    struct stat node {};
    ASSERT_EQ(::lstat(fifo.constData(), &node), 0);
    EXPECT_TRUE(S_ISFIFO(node.st_mode)) << "the FIFO was replaced";
    const ProjectReadResult read = DecodeProject(got);
    ASSERT_TRUE(read.project) << read.error.message();
    EXPECT_EQ(read.project->channels[3].warp.OutputWidth, 640);
    EXPECT_EQ(read.project->channels[3].warp.OutputHeight, 360);

    // A device node of our own (only root may make one): written, not replaced.
    if (::geteuid() == 0) {
        const QByteArray null = QFile::encodeName(Path("null"));
        ASSERT_EQ(::mknod(null.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        const CliRun device =
            Cli(QStringList{"align", "solve", Shoot(), "--out", Path("null")} + screen_);
        EXPECT_EQ(device.status, 0) << device.err.toStdString();
        ASSERT_EQ(::lstat(null.constData(), &node), 0);
        EXPECT_TRUE(S_ISCHR(node.st_mode)) << "the device node was replaced";
    }
}

TEST_F(AlignFilesTest, PatternsNeverWriteThroughALinkOutOfTheFolder)
{
    const QString shoot = Path("links");
    ASSERT_TRUE(QDir().mkpath(shoot));
    const QByteArray outside = "the user's own file, not a manifest\n";
    for (const char* name : {"outside.json", "outside.png"}) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(outside);
    }
    ASSERT_TRUE(QFile::link(Path("outside.json"), shoot + "/manifest.json"));
    ASSERT_TRUE(QFile::link(Path("outside.png"), shoot + "/ch1-00-white.png"));
    const CliRun r =
        Cli({"align", "patterns", "--out", shoot, "--input", "320x180", "--channels", "0"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Read(Path("outside.json")), outside);
    EXPECT_EQ(Read(Path("outside.png")), outside);
    // The folder holds the manifest and the pattern themselves.
    for (const char* name : {"/manifest.json", "/ch1-00-white.png"}) {
        const QFileInfo written(shoot + name);
        EXPECT_FALSE(written.isSymLink()) << name;
        EXPECT_TRUE(written.isFile()) << name;
    }
    EXPECT_TRUE(Read(shoot + "/manifest.json").contains("zevir2-align-patterns"));
}

TEST_F(AlignFilesTest, AScreenTooSmallOrAFitTooFarOffEndsWithoutAProject)
{
    const struct {
        const char* what;
        QStringList args;
        const char* says;
    } cases[] = {
        // Refused before as corners that do not go clockwise.
        {"a screen of one camera pixel",
         {"--screen", "640,360,641,360,641,361,640,361"},
         "camera pixels"},
        // Written before, with residuals of hundreds of pixels.
        {"a screen of a few camera pixels",
         {"--screen", "600,300,606,300,606,305,600,305"},
         "camera pixels"},
        {"a fit held closer than it comes", screen_ + QStringList{"--max-error", "0.01"},
         "--max-error 0.01"},
    };
    for (const auto& c : cases) {
        const CliRun r =
            Cli(QStringList{"align", "solve", Shoot(), "--out", Path("aligned.zevir2")} + c.args);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err.toStdString();
        ExpectOneLine(r, c.what);
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("aligned.zevir2"))) << c.what;
    }
}

TEST_F(AlignFilesTest, NumbersOutOfRangeAreUsageErrors)
{
    const struct {
        const char* what;
        QStringList args;
    } cases[] = {
        // 2^32 + 640 wrapped to 640.
        {"a width past 32 bits", {"--input", "4294967936x360"}},
        {"a height past 32 bits", {"--input", "640x4294967656"}},
        {"a signed width", {"--input", "+640x360"}},
        // Wrote a manifest without frames.
        {"no channel", {"--channels", ""}},
    };
    for (const auto& c : cases) {
        const QString shoot = Path("shoot");
        const CliRun r = Cli(QStringList{"align", "patterns", "--out", shoot} + c.args);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(shoot + "/manifest.json")) << c.what;
    }
}

TEST_F(AlignFilesTest, MessagesShowTheUsersTextWhole)
{
    const QString shoot = Patterns();
    const QByteArray manifest = Read(shoot + "/manifest.json");
    const QByteArray digits(180, '7');
    const struct {
        const char* what;
        QByteArray file; // as the manifest's JSON text gives it
        QByteArray shown;
    } names[] = {
        {"a NUL inside", "ch1-00\\u0000-evil.png", "-evil.png"},
        {"a long number", digits + ".png", digits + ".png"},
    };
    for (const auto& c : names) {
        QByteArray edited = manifest;
        edited.replace("\"ch1-00-white.png\"", "\"" + c.file + "\"");
        QFile f(shoot + "/manifest.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(edited);
        f.close();
        const CliRun r = Cli({"align", "solve", shoot, "--out", Path("aligned.zevir2")});
        EXPECT_EQ(r.status, 1) << c.what;
        ExpectOneLine(r, c.what);
        EXPECT_TRUE(r.err.contains(c.shown)) << c.what << ": " << r.err.toStdString();
    }

    // A corner far outside the camera image, given with every digit.
    const QString x = QString::fromLatin1(digits);
    const CliRun r = Cli({"align", "solve", Shoot(), "--out", Path("aligned.zevir2"), "--screen",
                          x + ",10,600,10,600,300,10,300"});
    EXPECT_EQ(r.status, 1);
    ExpectOneLine(r, "a long corner");
    // Written as the number it is read as, whole, and the line after it.
    EXPECT_TRUE(r.err.contains("screen corner 1 (" + digits.left(15))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(".0, 10.0) lies outside the 1280x720 camera image"))
        << r.err.toStdString();
}

// PNG's CRC-32 of a chunk's type and data.
quint32 ChunkCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header says `width` x `height`; its pixels are a small image's.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage small(64, 48, QImage::Format_Grayscale8);
    small.fill(128);
    small.save(&buffer, "PNG");
    // Signature (8), IHDR length (4) and type (4), then width and height.
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<char>(width >> (24 - 8 * k));
        png[20 + k] = static_cast<char>(height >> (24 - 8 * k));
    }
    const quint32 crc = ChunkCrc(png.mid(12, 17));
    for (int k = 0; k < 4; ++k)
        png[29 + k] = static_cast<char>(crc >> (24 - 8 * k));
    return png;
}

TEST_F(AlignFilesTest, CapturesAreDecodedUpToTheStatedLimitOnly)
{
    const QString shoot = Patterns();
    const QString first = shoot + "/captures/ch1-00-white.png";
    const QString second = shoot + "/captures/ch1-01-black.png";
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QImage camera(6000, 6000, QImage::Format_Grayscale8);
    camera.fill(40);
    ASSERT_TRUE(camera.save(first));
    camera = QImage();
    // Within the limit (36 megapixels of 40): read, and the next capture is missing.
    CliRun r = Cli({"align", "solve", shoot, "--out", Path("aligned.zevir2")});
    EXPECT_EQ(r.status, 1);
    ExpectOneLine(r, "6000x6000");
    EXPECT_TRUE(r.err.contains("captures/ch1-01-black.png is missing")) << r.err.toStdString();

    const struct {
        const char* what;
        QByteArray first, second;
        const char* says;
    } cases[] = {
        {"a header past the limit", PngClaiming(8000, 8000), {}, "40 megapixels"},
        {"a header past 32 bits", PngClaiming(0x7FFFFFFF, 0x7FFFFFFF), {}, "ch1-00-white.png"},
        {"a capture of another size than the one before", PngClaiming(64, 48), PngClaiming(80, 48),
         "80x48 where the captures before it are 64x48"},
        {"a broken PNG",
         QByteArray("\x89PNG\r\n\x1a\n truncated", 18),
         {},
         "ch1-00-white.png is not a readable image"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write(first, c.first)) << c.what;
        QFile::remove(second);
        if (!c.second.isEmpty()) {
            ASSERT_TRUE(write(second, c.second)) << c.what;
        }
        r = Cli({"align", "solve", shoot, "--out", Path("aligned.zevir2")});
        EXPECT_EQ(r.status, 1) << c.what;
        ExpectOneLine(r, c.what);
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
    }
}

} // namespace
} // namespace zevir
