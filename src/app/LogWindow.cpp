#include "app/LogWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zevir {

LogWindow::LogWindow(QPlainTextEdit* source, QWidget* parent)
    : QDialog(parent)
    , source_(source)
{
    setObjectName(QStringLiteral("LogWindow"));
    setWindowTitle(QStringLiteral("Zevir2 log"));
    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("LogText"));
    Text->setReadOnly(true);
    // Read-only still lets the operator select with mouse and keys and copy.
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy =
        buttons->addButton(QStringLiteral("Copy all"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("BtnCopyLog"));
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Text->toPlainText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    layout->addWidget(buttons);
    resize(520, 300);

    connect(source_, &QPlainTextEdit::textChanged, this, &LogWindow::Follow);
    Follow();
}

void LogWindow::Follow()
{
    // The memo only ever grows at its end: take over the lines not shown yet.
    const QString all = source_->toPlainText();
    const QString shown = Text->toPlainText();
    QScrollBar* bar = Text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    if (all.startsWith(shown) && !shown.isEmpty()) {
        const QString rest = all.mid(shown.size());
        if (rest.isEmpty())
            return;
        // appendPlainText starts a new line itself.
        Text->appendPlainText(rest.startsWith(QLatin1Char('\n')) ? rest.mid(1) : rest);
    } else {
        Text->setPlainText(all);
    }
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace zevir
