#include "render/InputPicture.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace zevir {

namespace {

// Cells of the numbered grid: 16 x 16, on the same lattice as the warp grid.
constexpr int GridCells = 16;

int Lattice(int k, int extent)
{
    return k * extent / GridCells;
}

} // namespace

QString InputPicture::name() const
{
    switch (kind_) {
    case Kind::Grid:
        return QStringLiteral("grid");
    case Kind::Checker:
        return QStringLiteral("checker");
    case Kind::Image:
        return imageName_;
    }
    return {};
}

void InputPicture::SetPattern(Kind pattern)
{
    if (pattern == Kind::Image)
        return;
    kind_ = pattern;
    image_ = QImage();
    imageName_.clear();
    cache_ = QImage();
}

bool InputPicture::LoadImage(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("cannot read image %1: %2")
                         .arg(QFileInfo(path).fileName(), reader.errorString());
        return false;
    }
    kind_ = Kind::Image;
    image_ = image.convertToFormat(QImage::Format_RGB32);
    imageName_ = QFileInfo(path).fileName();
    cache_ = QImage();
    return true;
}

const QImage& InputPicture::At(QSize size)
{
    if (cache_.size() == size && !cache_.isNull())
        return cache_;
    if (size.isEmpty()) {
        cache_ = QImage();
        return cache_;
    }
    switch (kind_) {
    case Kind::Grid:
        cache_ = GridPattern(size);
        break;
    case Kind::Checker:
        cache_ = Checkerboard(size);
        break;
    case Kind::Image:
        cache_ = image_.size() == size
                     ? image_
                     : image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
        break;
    }
    return cache_;
}

QImage InputPicture::GridPattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int w = size.width(), h = size.height();
    image.fill(QColor(24, 28, 36));
    QPainter p(&image);

    // Half-cell lines faint, lattice lines bright, the picture's border brightest.
    p.setPen(QPen(QColor(70, 78, 92), 1));
    for (int k = 0; k < GridCells; ++k) {
        const int x = (Lattice(k, w) + Lattice(k + 1, w)) / 2;
        const int y = (Lattice(k, h) + Lattice(k + 1, h)) / 2;
        p.drawLine(x, 0, x, h - 1);
        p.drawLine(0, y, w - 1, y);
    }
    p.setPen(QPen(QColor(200, 206, 216), 2));
    for (int k = 1; k < GridCells; ++k) {
        p.drawLine(Lattice(k, w), 0, Lattice(k, w), h - 1);
        p.drawLine(0, Lattice(k, h), w - 1, Lattice(k, h));
    }
    p.setPen(QPen(QColor(255, 255, 255), 4));
    p.drawRect(QRectF(2, 2, w - 4, h - 4));

    // A circle shows whether the warp keeps the picture's proportions.
    const int radius = std::min(w, h) * 3 / 8;
    p.setPen(QPen(QColor(240, 190, 60), 3));
    p.drawEllipse(QPoint(w / 2, h / 2), radius, radius);

    // Every cell numbered, row by row from the top left.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(8, std::min(w, h) / 40));
    p.setFont(font);
    p.setPen(QColor(150, 220, 255));
    for (int r = 0; r < GridCells; ++r) {
        for (int c = 0; c < GridCells; ++c) {
            const QRect cell(QPoint(Lattice(c, w), Lattice(r, h)),
                             QPoint(Lattice(c + 1, w) - 1, Lattice(r + 1, h) - 1));
            p.drawText(cell, Qt::AlignCenter, QString::number(r * GridCells + c + 1));
        }
    }
    return image;
}

QImage InputPicture::Checkerboard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int square = std::max(8, size.width() / 32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = ((x / square + y / square) % 2) ? qRgb(235, 235, 235) : qRgb(40, 40, 40);
    }
    return image;
}

} // namespace zevir
