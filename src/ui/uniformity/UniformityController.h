// The handlers of the Uniformity page: the two sliders only show their
// values; the cursor arrows, Update, Reset and the two switches act on the
// current channel's grid.
#pragma once

#include <QObject>
#include <QString>

#include "uniformity/Uniformity.h"
#include "widgets/PageController.h"

class QComboBox;

namespace zevir {

class Tool;
class UniformityPage;
struct Context;

class UniformityController : public QObject, public PageController {
    Q_OBJECT
  public:
    UniformityController(Tool& tool, UniformityPage& page, QComboBox* patternSel,
                         QObject* parent = nullptr);

    // The gain factor (position + 1) / 8192 with six decimals and a point.
    static QString GainFactorText(int position);

    void UniGainValueChange(int position);
    void UniOffsetValueChange(int position);
    void BtnUniformityUpdateClick();
    void BtnUniCurLeftClick();
    void BtnUniCurCurUpClick();
    void BtnUniCurRightClick();
    void BtnUniCurDownClick();
    void CBUniformityEnableClick(bool checked);
    void CBUniformityAutoUpdateClick(bool checked);
    void BtnResetUniformityClick();
    void TabUniformityShow();

    // PageController
    std::vector<QWidget*> pages() const override;
    void PageShown(QWidget* page) override;
    // The point under the uniformity cursor, then the two switches.
    void ShowChannel() override;

  private:
    void MoveCursor(Uniformity::Move move);
    // Offset slider first, then gain: the order the page has always loaded them.
    void ShowPoint(int gain, int offset);

    Context& ctx_;
    Uniformity& uni_;
    UniformityPage& page_;
    QComboBox* patternSel_;
};

} // namespace zevir
