/*
 * Turns a page's Show event into a PageShown call, with one filter object serving all of a
 * controller's pages.
 */
#include "widgets/PageShowFilter.h"

#include <QEvent>
#include <QWidget>

#include "widgets/PageController.h"

namespace zevir {

PageShowFilter::PageShowFilter(PageController& controller, QObject* parent)
    : QObject(parent), controller_(controller)
{
}

// Pages the controller adds later are not watched. The controller is held by reference and must
// outlive the filter.
PageShowFilter* PageShowFilter::Install(PageController& controller, QObject* parent)
{
    auto* filter = new PageShowFilter(controller, parent);
    for (QWidget* page : controller.pages())
        if (page != nullptr)
            page->installEventFilter(filter);
    return filter;
}

bool PageShowFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !event->spontaneous())
        for (QWidget* page : controller_.pages())
            if (page == watched)
                controller_.PageShown(page);
    return QObject::eventFilter(watched, event);
}

}  // namespace zevir
