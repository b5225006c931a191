// Tells a page controller when one of its pages comes to the front. The
// window's own show and restore are spontaneous and change nothing.
#pragma once

#include <QObject>

namespace zevir {

class PageController;

class PageShowFilter : public QObject {
    Q_OBJECT
public:
    // Watches every page of `controller`; the filter lives as long as `parent`.
    static PageShowFilter* Install(PageController& controller, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageShowFilter(PageController& controller, QObject* parent);

    PageController& controller_;
};

}  // namespace zevir
