/*
 * Creates child widgets at fixed pixel rectangles and hands them back as plain pointers, which the
 * Qt parent owns. Most factories pass the new widget through Place for its name and geometry, and
 * several then go through Bind for the caption number. StaticText builds on Label, and
 * AddSliderRow combines both with ScrollBar. Caption numbers and tags live on the widgets as
 * dynamic properties, so no table is kept here. Start values are set before the caller gets the
 * pointer, so handlers connected later don't see them.
 */
#include "widgets/FormBuilder.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVariant>

#include "widgets/TBitBtnEZ.h"

namespace zevir::form {

namespace {

// Returns the same pointer with its concrete type kept, so a factory can create, name and position
// a widget in one expression. The rectangle is in the parent's coordinates.
template <typename W> W* Place(W* widget, const char* name, QRect place)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

// Fills a triangle inside a margin of 15 % of the size. With size 20 the margin is 3, so the down
// arrow has its corners at (3, 3), (17, 3) and (10, 17).
QPixmap ArrowPixmap(Qt::ArrowType arrow, int size, const QColor& colour)
{
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents; the transparent fill lets the button show
    // around the triangle.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size * 0.15;
    const qreal s = size;
    QPainterPath path;
    switch (arrow) {
    case Qt::UpArrow:
        path.moveTo(s / 2, m);
        path.lineTo(s - m, s - m);
        path.lineTo(m, s - m);
        break;
    case Qt::DownArrow:
        path.moveTo(m, m);
        path.lineTo(s - m, m);
        path.lineTo(s / 2, s - m);
        break;
    case Qt::LeftArrow:
        path.moveTo(m, s / 2);
        path.lineTo(s - m, m);
        path.lineTo(s - m, s - m);
        break;
    // Draws the right arrow, and also serves Qt::NoArrow.
    default:
        path.moveTo(m, m);
        path.lineTo(s - m, s / 2);
        path.lineTo(m, s - m);
        break;
    }
    path.closeSubpath();
    p.fillPath(path, colour);
    return pixmap;
}

} // namespace

void Bind(QWidget* widget, int helpContext)
{
    widget->setProperty(HelpContextProperty, helpContext);
}

int HelpContext(const QObject* object)
{
    // A property that was never set yields an invalid QVariant, which converts to 0 and so reads
    // as no caption.
    return object->property(HelpContextProperty).toInt();
}

void SetTag(QObject* object, int tag)
{
    object->setProperty(TagProperty, tag);
}

int Tag(const QObject* object)
{
    // An unset tag also reads as 0, so the two can't be told apart here.
    return object->property(TagProperty).toInt();
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect place, int helpContext)
{
    auto* label = Place(new QLabel(text, parent), name, place);
    Bind(label, helpContext);
    return label;
}

QLabel* StaticText(QWidget* parent, const char* name, const QString& text, QRect place,
                   int helpContext)
{
    auto* label = Label(parent, name, text, place, helpContext);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title, QRect place,
                 int helpContext)
{
    auto* group = Place(new QGroupBox(title, parent), name, place);
    Bind(group, helpContext);
    return group;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect place,
                    int helpContext)
{
    auto* button = Place(new QPushButton(text, parent), name, place);
    // Inside a dialog a push button is auto-default from the start, and Enter could then click it.
    button->setAutoDefault(false);
    Bind(button, helpContext);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& text, QRect place,
                    bool checked, int helpContext)
{
    auto* box = Place(new QCheckBox(text, parent), name, place);
    box->setChecked(checked);
    Bind(box, helpContext);
    return box;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, QRect place,
                    int helpContext)
{
    auto* radio = Place(new QRadioButton(text, parent), name, place);
    Bind(radio, helpContext);
    return radio;
}

// Sets no caption number, so HelpContext gives 0 until a caller binds one.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* button = Place(new QToolButton(parent), name, place);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

QScrollBar* ScrollBar(QWidget* parent, const char* name, int min, int max, int position,
                      QRect place)
{
    auto* bar = Place(new QScrollBar(Qt::Horizontal, parent), name, place);
    // The range must come before the value: a new bar spans 0 to 99, so a start position of 150
    // would be clamped to 99.
    bar->setRange(min, max);
    bar->setSingleStep(1);
    // The page step also determines the thumb's length relative to the range.
    bar->setPageStep(1);
    bar->setValue(position);
    // Operators move a focused slider with the arrow keys.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QSlider* TrackBar(QWidget* parent, const char* name, int min, int max, int position, int lineStep,
                  int pageStep, int tickInterval, QRect place)
{
    auto* slider = Place(new QSlider(Qt::Horizontal, parent), name, place);
    // Set before the value for the same reason as in ScrollBar.
    slider->setRange(min, max);
    slider->setSingleStep(lineStep);
    slider->setPageStep(pageStep);
    slider->setTickInterval(tickInterval);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(position);
    return slider;
}

// Overwrites the three pointers with the new controls. For a row at (10, 40) with a bar 200 wide,
// the label starts at y 40, the bar at y 57 and the value text at (218, 56). Bar and text are both
// centred on y 66, and the row takes 264 by 36 pixels.
void AddSliderRow(QWidget* parent, QPoint at, int barWidth, const SliderRow& row, QLabel*& label,
                  QScrollBar*& bar, QLabel*& value)
{
    label =
        Label(parent, row.labelName, row.caption, {at.x(), at.y(), barWidth, 16}, row.helpContext);
    bar = ScrollBar(parent, row.barName, row.min, row.max, row.position,
                    {at.x(), at.y() + 17, barWidth, 18});
    value = StaticText(parent, row.valueName, row.valueText,
                       {at.x() + barWidth + 8, at.y() + 16, 56, 20});
}

QFrame* Divider(QWidget* parent, QRect place)
{
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

TBitBtnEZ* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow, QRect place)
{
    auto* button = Place(new TBitBtnEZ(parent), name, place);
    // Half the shorter side, so a 40 by 24 button gets a glyph of 12. The icon size below must
    // match, or the style's default size would apply.
    const int glyph = qMin(place.width(), place.height()) / 2;
    button->setIcon(ArrowIcon(arrow, glyph));
    button->setIconSize(QSize(glyph, glyph));
    button->setAutoDefault(false);
    return button;
}

QIcon ArrowIcon(Qt::ArrowType arrow, int size)
{
    QIcon icon;
    icon.addPixmap(ArrowPixmap(arrow, size, QColor(0x20, 0x40, 0x80)), QIcon::Normal);
    // Supplying a disabled image keeps the style from deriving its own from the normal one.
    icon.addPixmap(ArrowPixmap(arrow, size, QColor(0xA0, 0xA0, 0xA0)), QIcon::Disabled);
    return icon;
}

} // namespace zevir::form
