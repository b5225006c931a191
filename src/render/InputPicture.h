// The picture the renderer warps: a numbered grid, a checkerboard, or an
// image file the operator picked, always at the channel's output size.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace zevir {

class InputPicture {
  public:
    enum class Kind { Grid, Checker, Image };

    InputPicture() = default;

    Kind kind() const { return kind_; }
    // "grid", "checker" or the image file's name.
    QString name() const;

    // A pattern; a loaded image is forgotten.
    void SetPattern(Kind pattern);
    // Reads an image file. On failure `error` says why in one line and the
    // picture stays what it was.
    bool LoadImage(const QString& path, QString* error);

    // The picture at `size` (RGB32): patterns are drawn for that size, an
    // image of another size is scaled to it. Kept until the size or the
    // picture changes. A null image for an empty size.
    const QImage& At(QSize size);

    static QImage GridPattern(QSize size);
    static QImage Checkerboard(QSize size);

  private:
    Kind kind_ = Kind::Grid;
    QImage image_;
    QString imageName_;
    QImage cache_;
};

} // namespace zevir
