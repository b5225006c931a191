// Small helpers that lay out the window's controls at fixed places, the way
// the window was designed: pixel positions, object names, ranges and the
// two numbers every control may carry (its Tag and its caption binding).
#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QToolButton;
class QWidget;

namespace zevir {

class TBitBtnEZ;

namespace form {

// Dynamic property: UiStringTable entry that captions the control (0 = none).
inline constexpr const char* HelpContextProperty = "helpContext";
// Dynamic property: the control's Tag (channel, slot, profile index...).
inline constexpr const char* TagProperty = "Tag";

void Bind(QWidget* widget, int helpContext);
int HelpContext(const QObject* object);
void SetTag(QObject* object, int tag);
int Tag(const QObject* object);

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect place,
              int helpContext = 0);
// A sunken static text; value read-outs are centred.
QLabel* StaticText(QWidget* parent, const char* name, const QString& text, QRect place,
                   int helpContext = 0);
QGroupBox* Group(QWidget* parent, const char* name, const QString& title, QRect place,
                 int helpContext = 0);
QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect place,
                    int helpContext = 0);
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& text, QRect place,
                    bool checked, int helpContext = 0);
QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, QRect place,
                    int helpContext = 0);
// A checkable flat button; the caller puts it into an exclusive group.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& text, QRect place);
// Horizontal scroll bar whose line and page steps both move by one.
QScrollBar* ScrollBar(QWidget* parent, const char* name, int min, int max, int position,
                      QRect place);
// Horizontal track bar with ticks below.
QSlider* TrackBar(QWidget* parent, const char* name, int min, int max, int position, int lineStep,
                  int pageStep, int tickInterval, QRect place);
// One slider row as every slider page lays it out: the label above, the
// scroll bar below it and the sunken value text right of the bar.
struct SliderRow {
    const char* labelName;
    QString caption;
    int helpContext;
    const char* barName;
    int min;
    int max;
    int position;
    const char* valueName;
    QString valueText;
};
void AddSliderRow(QWidget* parent, QPoint at, int barWidth, const SliderRow& row, QLabel*& label,
                  QScrollBar*& bar, QLabel*& value);

// A sunken horizontal divider.
QFrame* Divider(QWidget* parent, QRect place);
TBitBtnEZ* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow, QRect place);

// The arrow glyph of the arrow buttons, in a normal and a disabled image.
QIcon ArrowIcon(Qt::ArrowType arrow, int size);

} // namespace form
} // namespace zevir
