#include "app/HelpDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ShortcutHelp.h"
#include "app/TMainForm.h"

namespace zevir {

HelpDialog::HelpDialog(TMainForm& form)
    : QDialog(&form)
    , form_(form)
{
    setObjectName(QStringLiteral("HelpDialog"));
    setWindowTitle(QStringLiteral("Zevir2 keys"));
    KeyList = new QTableWidget(0, 2, this);
    KeyList->setObjectName(QStringLiteral("KeyList"));
    KeyList->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Action")});
    KeyList->verticalHeader()->hide();
    KeyList->horizontalHeader()->setStretchLastSection(true);
    KeyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeyList->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(KeyList);
    layout->addWidget(buttons);
    resize(560, 520);
}

void HelpDialog::Refresh(const LanguageTables& words)
{
    KeyList->setRowCount(0);
    QString section;
    auto addRow = [this](const QString& keys, const QString& action) {
        const int row = KeyList->rowCount();
        KeyList->insertRow(row);
        KeyList->setItem(row, 0, new QTableWidgetItem(keys));
        KeyList->setItem(row, 1, new QTableWidgetItem(action));
        return row;
    };
    for (const ShortcutHelp::Row& r : ShortcutHelp::Rows(form_, words)) {
        if (r.section != section) {
            section = r.section;
            // A heading row across both columns.
            const int row = addRow(section, QString());
            KeyList->setSpan(row, 0, 1, 2);
            QFont bold = KeyList->font();
            bold.setBold(true);
            KeyList->item(row, 0)->setFont(bold);
        }
        addRow(QStringLiteral("    ") + ShortcutHelp::ListedKeys(r), r.action);
    }
    KeyList->resizeColumnToContents(0);
}

} // namespace zevir
