// What the window needs of the controller of one or more pages: which pages
// it drives, what it does when one of them comes to the front, and how it
// shows the current channel on them. The window keeps its controllers in one
// list and walks it for both.
#pragma once

#include <vector>

class QWidget;

namespace zevir {

class PageController {
public:
    virtual ~PageController() = default;

    virtual std::vector<QWidget*> pages() const = 0;
    // `page`, one of pages(), came to the front of the page control.
    virtual void PageShown(QWidget* page) { (void)page; }
    // Pushes the current channel's values into the controls. Moving a slider
    // or a box to another value runs its handler, as an operator's change does.
    virtual void ShowChannel() {}
};

}  // namespace zevir
