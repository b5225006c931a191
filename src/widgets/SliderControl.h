// The widget half of a slider row: the names and caption of its three
// controls, where the page keeps them, and how its value text reads. The
// value half (field, range, command) is the subsystem's row of the same code.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QScrollBar>
#include <QString>

#include <cstdint>

#include "widgets/FormBuilder.h"

namespace zevir {

enum class LabelFormat : std::uint8_t {
    Number, // the value as it is
    Tenths, // tenths with the user's decimal separator, no trailing zero
    Step,   // one more than the value: zoom and pan count from 1
};

// The value text of a value.
QString LabelText(LabelFormat format, int value);
// Tenths as the window shows them: "2.2" or "2,2", "3" for 30.
QString TenthsLabel(int tenths);

template <typename Page>
struct SliderControl {
    const char* labelName;
    const char* caption;
    int helpContext;
    const char* barName;
    const char* valueName;
    const char* startText;
    QLabel* Page::*label;
    QScrollBar* Page::*bar;
    QLabel* Page::*value;
    LabelFormat format;
    // Showing a channel writes the stored field into the text even where the
    // slider clamped it; otherwise the text follows the slider's position.
    bool showsField;

    // Lays the row out on `page` inside `parent` with the value half's range.
    void place(Page& page, QWidget* parent, QPoint at, int barWidth, int min, int max,
               int start) const
    {
        form::AddSliderRow(parent, at, barWidth,
                           {labelName, QString::fromLatin1(caption), helpContext, barName, min,
                            max, start, valueName, QString::fromLatin1(startText)},
                           page.*label, page.*bar, page.*value);
    }
};

// A laid-out slider as its handlers use it; Row is the value half.
template <typename Row>
struct BoundSlider {
    QScrollBar* bar = nullptr;
    QLabel* text = nullptr;
    LabelFormat format = LabelFormat::Number;
    bool showsField = false;
    const Row* row = nullptr;

    void show(int value) const
    {
        if (text != nullptr)
            text->setText(LabelText(format, value));
    }
};

template <typename Page, typename Row>
BoundSlider<Row> BindSlider(Page& page, const SliderControl<Page>& control, const Row& row)
{
    return {page.*control.bar, page.*control.value, control.format, control.showsField, &row};
}

// One row per code of `codes` from `origin` down, `pitch` apart: the
// controls' names from `controls[code]`, the range and start from `values[code]`.
template <typename Page, typename Codes, typename Controls, typename Values>
void PlaceSliders(Page& page, QWidget* parent, QPoint origin, int pitch, int barWidth,
                  const Codes& codes, const Controls& controls, const Values& values)
{
    int y = origin.y();
    for (const auto code : codes) {
        const auto& v = values[code];
        controls[code].place(page, parent, {origin.x(), y}, barWidth, v.min, v.max, v.start);
        y += pitch;
    }
}

} // namespace zevir
