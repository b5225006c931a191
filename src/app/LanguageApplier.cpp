#include "app/LanguageApplier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include "widgets/FormBuilder.h"
#include "app/lang/LanguageTables.h"

namespace zevir {

namespace {

// A combo box shows eight consecutive entries from its own.
constexpr int ComboEntries = 8;

void SetFamily(QWidget* widget, const QString& family)
{
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

template <typename T> bool IsExactly(const QWidget* widget)
{
    return widget->metaObject() == &T::staticMetaObject;
}

// The tab widget whose page this widget is, with the page's index.
QTabWidget* TabOf(QWidget* widget, int& index)
{
    auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(widget) : -1;
    return index >= 0 ? tabs : nullptr;
}

} // namespace

void LanguageApplier::ApplyLanguage(QWidget* window, const LanguageTables& tables)
{
    const QString& family = tables.LanguageFont();
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const int n = form::HelpContext(widget);
        if (n <= 0 || n > LanguageTables::StringCount)
            continue;
        const QString text = tables.String(n);
        int page = -1;
        if (IsExactly<QComboBox>(widget)) {
            auto* combo = static_cast<QComboBox*>(widget);
            SetFamily(combo, family);
            // Re-filling is not a choice of the operator: no change handler runs.
            const QSignalBlocker blocker(combo);
            const int selected = combo->currentIndex();
            combo->clear();
            for (int i = 0; i < ComboEntries; ++i)
                combo->addItem(tables.String(n + i));
            combo->setCurrentIndex(selected);
        } else if (QTabWidget* tabs = TabOf(widget, page)) {
            tabs->setTabText(page, text);
            SetFamily(widget, family);
        } else if (IsExactly<QPushButton>(widget)) {
            static_cast<QPushButton*>(widget)->setText(text);
            SetFamily(widget, family);
        } else if (IsExactly<QRadioButton>(widget)) {
            static_cast<QRadioButton*>(widget)->setText(text);
            SetFamily(widget, family);
        } else if (IsExactly<QGroupBox>(widget)) {
            static_cast<QGroupBox*>(widget)->setTitle(text);
            SetFamily(widget, family);
        } else if (IsExactly<QLabel>(widget)) {
            static_cast<QLabel*>(widget)->setText(text);
            SetFamily(widget, family);
        } else if (IsExactly<QCheckBox>(widget)) {
            static_cast<QCheckBox*>(widget)->setText(text);
            SetFamily(widget, family);
        }
    }
}

} // namespace zevir
