/*
 * Builds the Mask page: a hatched rectangle, eight radio buttons around it as handles, two scroll
 * bars with value labels and a reset button. The handle positions are computed from the rectangle,
 * so they follow if it is moved or resized.
 */
#include "ui/videowall/MaskPage.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "widgets/FormBuilder.h"

namespace zevir {

using namespace form;

namespace {

QPixmap HatchedShape(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::darkCyan, 2));
    p.setBrush(QBrush(Qt::darkCyan, Qt::DiagCrossPattern));
    // The outline is 2 pixels wide and centred on the rectangle's edge, so the inset keeps it
    // whole inside the pixmap.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -2, -2));
    return pixmap;
}

} // namespace

MaskPage::MaskPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Mask"));
    const QRect shape(60, 44, 240, 150);
    MaskShape = new QLabel(this);
    MaskShape->setObjectName(QStringLiteral("MaskShape"));
    MaskShape->setGeometry(shape);
    MaskShape->setPixmap(HatchedShape(shape.size()));

    const char* names[HandleCount] = {"RBMSKTL", "RBMSKT",  "RBMSKTR", "RBMSKL",
                                      "RBMSKR",  "RBMSKBL", "RBMSKB",  "RBMSKBR"};
    // QRect::right() is left + width - 1, here 299, so the columns are 36, 171 and 305; the rows
    // are likewise 20, 110 and 199.
    const int xs[3] = {shape.left() - 24, shape.center().x() - 8, shape.right() + 6};
    const int ys[3] = {shape.top() - 24, shape.center().y() - 8, shape.bottom() + 6};
    // Column and row of each handle, in the order of names; the centre {1, 1} is left out. RBMSKR
    // has {2, 1} and so lands at (305, 110).
    const int cells[HandleCount][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1},
                                       {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int i = 0; i < HandleCount; ++i) {
        MaskHandles[static_cast<std::size_t>(i)] =
            Radio(this, names[i], QString(), {xs[cells[i][0]], ys[cells[i][1]], 20, 20});
    }

    SBMSKLR = ScrollBar(this, "SBMSKLR", -300, 300, 0, {36, 250, 300, 18});
    LBMSKLR = Label(this, "LBMSKLR", QStringLiteral("0"), {344, 249, 56, 20});
    SBMSKUD = ScrollBar(this, "SBMSKUD", -300, 300, 0, {36, 282, 300, 18});
    LBMSKUD = Label(this, "LBMSKUD", QStringLiteral("0"), {344, 281, 56, 20});
    BtnMSKReset = Button(this, "BtnMSKReset", QStringLiteral("Reset"), {420, 260, 80, 30}, 73);
}

} // namespace zevir
